// Points the regular-expression binding at the library built beside the
// programs (the tests run from their own folder).
#pragma once

#include "foundation/regexp_binding.h"

inline const __tnstrW& BuiltBregonig() {
    static const __tnstrW name(QARN_BIN_DIR "/bregonig.dll", true);
    return name;
}

class UseBuiltBregonig {
public:
    UseBuiltBregonig() { TBregonig::SetLibraryName(BuiltBregonig().c_str()); }
};
