/*
 * Chooses a settings file that may be sent, packs it with the two logs and posts the package as a
 * form field. PrepareSettingsUpload fills the paths that PackSettingsUpload and
 * SettingsUploadFormText then use, and PostFileAsFormField takes that form text apart again.
 * DiscardSettingsUpload comes last, and also cleans up when the preparation fails. Failures travel
 * as plain results, which UploadFailureText turns into words.
 */
#include "web/settings_upload.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "conversion/zip_archive.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "inet/skylex_dll.h"
#include "settings/qn_profile.h"
#include "web/bug_report_ini.h"

namespace qarn::web {
namespace {

constexpr char kTraceLog[] = "qarn_tlog.txt";
constexpr char kPersistentLog[] = "qarn_nlog.txt";

// Appends to `out` without clearing it. The loop ends on 0 at the end of the file or on a negative
// read error; only the first counts as success, and after an error `out` may hold part of the
// file.
bool ReadWhole(const std::string& file, std::string* out) {
    const int fd = Fio().Open(file, kFioRead);
    if (fd < 0) return false;
    char chunk[65536];
    ssize_t n;
    while ((n = Fio().Read(fd, chunk, sizeof chunk)) > 0) out->append(chunk, static_cast<size_t>(n));
    Fio().Close(fd);
    return n == 0;
}

// A log file that was never written still goes into the package, empty.
std::u16string LogPath(const char* name) {
    const __tnstrA path = MakeTempPathA(name);
    // Create with append makes a missing file but leaves the content of an existing log untouched.
    const int fd = Fio().Open(path.c_str(), kFioWrite | kFioCreate | kFioAppend, 0600);
    if (fd >= 0) Fio().Close(fd);
    return Utf8ToU16(path.c_str());
}

// A boundary that the body does not hold.
std::string MakeBoundary(std::string_view body) {
    // Draws 32 random hex digits after the fixed prefix and tries again while the body contains
    // the result, since a boundary inside the content would end the form part early.
    std::random_device random;
    for (;;) {
        std::string boundary = "----qarn-form-";
        for (int i = 0; i < 4; ++i) {
            // Eight hex digits and the terminating null.
            char hex[9];
            snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
            boundary += hex;
        }
        if (body.find(boundary) == std::string_view::npos) return boundary;
    }
}

// A bare file name fit for a quoted header parameter.
std::string HeaderFileName(const std::u16string& path) {
    // A quote or backslash would break the quoted parameter and a line break would end the header
    // line, so a"b.zip is sent as a_b.zip.
    std::string name = U16ToUtf8(GetFileNamePtr(path.c_str()));
    for (char& c : name) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n') c = '_';
    }
    return name;
}

}  // namespace

bool PrepareSettingsUpload(SettingsUploadFiles* files) {
    *files = SettingsUploadFiles();
    const __tnstrW own = AppProfile().IniPath();
    const __tnstrW temp = GetTempFolder();
    // The profile's own file is used directly only when no service key stands in it in the clear;
    // otherwise control falls through to the copy below.
    if (!own.IsEmpty() && !IniHoldsClearServiceKey(own.c_str())) {
        files->settings = own.c_str();
        __tnstrW zip = own;
        SetFileExt(zip, u"zip");
        files->zip = zip.c_str();
        return true;
    }
    // Only the branches below write a file, so a missing temporary folder does not matter before
    // this point.
    if (temp.IsEmpty()) return false;
    // Set before anything is written, so that the discard at the end removes a partly written file
    // too.
    files->temporary = true;
    if (!own.IsEmpty()) {
        // The profile's file holds the key in the clear: a protected copy
        // under its own name is shown and sent instead.
        files->settings = std::u16string(temp.c_str()) + GetFileNamePtr(own.c_str());
        __tnstrW zip(files->settings.c_str());
        SetFileExt(zip, u"zip");
        files->zip = zip.c_str();
        if (WriteProtectedIniCopy(own.c_str(), files->settings.c_str())) return true;
    } else {
        files->settings = std::u16string(temp.c_str()) + u"qncfgtrans.ini";
        files->zip = std::u16string(temp.c_str()) + u"qncfgtrans.zip";
        if (WriteSettingsCopy(files->settings.c_str(), false)) return true;
    }
    DiscardSettingsUpload(*files);
    return false;
}

void DiscardSettingsUpload(const SettingsUploadFiles& files) {
    if (!files.temporary || files.settings.empty()) return;
    const __tnstrW own = AppProfile().IniPath();
    // The protected copy keeps the profile's file name, so with a profile inside the temporary
    // folder both paths are the same, and removing the copy would delete the user's settings.
    if (!own.IsEmpty() && PathEquals(own.c_str(), files.settings.c_str())) return;
    Fio().Remove(PathToNative(files.settings.c_str()));
}

bool PackSettingsUpload(const SettingsUploadFiles& files, int* error) {
    // The open states are taken before closing, because afterwards they could no longer tell which
    // logs to reopen.
    const bool trace_open = IsTraceLogOpen();
    const bool debug_open = IsDebugLogOpen();
    CloseTraceLog();
    CloseDebugLog();
    TZip zip;
    bool ok = zip.Create(files.zip.c_str());
    // The list fixes the order of the entries. After the first failure `ok` stays false and the
    // remaining files are skipped.
    for (const std::u16string& file : {files.settings, LogPath(kTraceLog), LogPath(kPersistentLog)}) {
        if (ok) ok = zip.AddFile(file.c_str());
    }
    if (ok) {
        ok = zip.Close();
    } else {
        zip.Discard();
    }
    // Read after Close or Discard, so an error from finishing the zip is included.
    if (error) *error = zip.Error();
    if (trace_open) OpenTraceLog(kTraceLog, kLogRingSize, true);
    if (debug_open) OpenDebugLog(kPersistentLog, kLogRingSize, true);
    return ok;
}

std::u16string SettingsUploadFormText(const SettingsUploadFiles& files) { return u"upfile=" + files.zip; }

int PostFileAsFormField(const std::string& url, const std::u16string& form_text) {
    // Only the first equals sign separates, so "upfile=/tmp/a=b.zip" gives the field "upfile" and
    // the path "/tmp/a=b.zip". A text without a field name is refused.
    const size_t eq = form_text.find(u'=');
    if (eq == std::u16string::npos || eq == 0) return kDownloadFileError;
    const std::string field = U16ToUtf8(form_text.substr(0, eq));
    const std::u16string path = form_text.substr(eq + 1);
    std::string content;
    if (!ReadWhole(PathToNative(path.c_str()), &content)) return kDownloadFileError;
    const std::string boundary = MakeBoundary(content);
    std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                       "\"; filename=\"" + HeaderFileName(path) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    const std::u16string body_path = path + u".form";
    const std::string body_file = PathToNative(body_path.c_str());
    const int fd = Fio().Open(body_file, kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (fd < 0) return kDownloadFileError;
    bool written = WriteFull(fd, head.data(), head.size()) == 0 && WriteFull(fd, content.data(), content.size()) == 0 &&
                   WriteFull(fd, tail.data(), tail.size()) == 0;
    // Close stands first in the condition so that it runs even after a failed write; a failing
    // close also counts as not written.
    written = Fio().Close(fd) == 0 && written;
    int result = kDownloadFileError;
    if (written) {
        const std::u16string type = Utf8ToU16("multipart/form-data; boundary=" + boundary);
        result = TSkylexDll::UploadFile(url.c_str(), type.c_str(), body_path.c_str(), nullptr, 0);
    }
    // Reached after a failed write or upload as well, so the body file does not stay behind.
    Fio().Remove(body_file);
    return result;
}

std::u16string UploadFailureText(int result) {
    std::u16string text = GetResText(0x100000BD);
    char detail[64];
    // Three-digit results are shown as HTTP statuses: 404 gives "HTTP 404", while 12 gives
    // "network error 12".
    if (result >= 100 && result < 1000)
        snprintf(detail, sizeof detail, "HTTP %d", result);
    else
        snprintf(detail, sizeof detail, "network error %d", result);
    return text + u"\n(" + Utf8ToU16(detail) + u")";
}

}  // namespace qarn::web
