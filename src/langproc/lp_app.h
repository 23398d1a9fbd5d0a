// The application services the processors reach without a profile pointer
// of their own: the application profile's language-processor interface and
// the program folder where the character tables lie.
//
// Threads: SetLangProcAppProfile is called at start-up (and by tests) before
// processors are created; the getter is safe from any thread.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

class TLangProcProfile;

// The application profile (AppProfile()) unless another one is installed.
TLangProcProfile* LangProcAppProfile();
// Installs the profile the processors use (null: the application profile
// again); answers the previous one.
TLangProcProfile* SetLangProcAppProfile(TLangProcProfile* profile);
// The profile's program folder.
__tnstrW LangProcProgramPath();
// The folder of the shipped language-processor files (character tables,
// rule files, the irregular-form list): "LangProc" in the program folder.
__tnstrW LangProcFolder();
// A profile file path as it is when the file exists; else the file of the
// same name in LangProcFolder() when that one exists; else the path.
__tnstrW LangProcShippedFile(const __tnstrW& path);

// Message text of `id` from the program's text resource; `fallback` while
// the text is missing.
__tnstrW LangProcResText(uint32_t id, const char16_t* fallback);
// The profile value Common\Debug as a truth value.
bool LangProcDebugSetting();
