// Copies of the user's settings for diagnostics: the settings file that a
// crash report attaches ("qarn2.ini" in the private temporary folder when
// the settings live in the settings tree, else the profile's own INI file)
// and the helpers that the settings upload shares with it.
//
// Secrets: a copy never holds the cloud service key (Common\GoogleTransKey)
// in the clear. A key that the settings still hold in the clear is written
// into the copy in its protected form (platform/protected_secret.h), or
// left out when it cannot be protected. A profile INI file that holds the
// key in the clear is not handed out itself: a protected copy in the
// temporary folder stands in for it.
//
// Threads: any thread; the profile's locking rules apply. The copies are
// written under the settings files' engine (platform/ini_file.h).
#pragma once

#include <string>

namespace qarn::web {

// The temporary bug-report copy's path ("qarn2.ini" in the temporary folder);
// empty when the temporary folder cannot be made.
std::u16string BugReportIniTempPath();

// Writes the whole settings tree into `path` as a UTF-16LE INI file with its
// mark (an existing file is emptied first), sections "Parent/Child". typed:
// value names carry the exchange prefixes (settings/settings_exchange.h).
// False when the file cannot be made or a value could not be copied.
bool WriteSettingsCopy(const char16_t* path, bool typed);

// Whether the INI file holds Common\GoogleTransKey in the clear.
bool IniHoldsClearServiceKey(const char16_t* path);

// Copies the INI file `from` byte for byte into `to` (mode 0600) and puts
// the service key there in its protected form. False on any failure (`to`
// is then removed).
bool WriteProtectedIniCopy(const char16_t* from, const char16_t* to);

// The settings file for a crash report: the profile's own INI file, or the
// fresh temporary copy (typed names); empty when it could not be written.
std::u16string WriteBugReportIni();

// Removes the temporary copy (a missing file is no error); the profile's own
// INI file is never touched. The program calls it as it ends.
void DeleteBugReportIni();

}  // namespace qarn::web
