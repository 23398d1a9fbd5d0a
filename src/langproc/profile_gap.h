// Stand-in for the settings area's TLangProcProfile until it lands.
#pragma once

#include "foundation/strings.h"

class TLangProcProfile {
public:
    virtual ~TLangProcProfile() = default;
    virtual __tnstrW GetProgramPath() = 0;
    virtual __tnstrW GetIrregDicPath(bool force_working) = 0;
    virtual __tnstrW GetIrregDicPath2(bool force_working) = 0;
    virtual __tnstrW GetCzechWordListPath(bool force_working) = 0;
    virtual int GetTextFileCode() = 0;
    virtual bool GetTextFileBOM() = 0;
};
