// The settings upload for support, without its windows: the settings file
// that is sent, the package (a zip of the settings file and the two logs)
// and the form post to the upload address of the endpoint table
// (WebEndpoint::kSettingsUpload).
//
// Files: with the settings in the settings tree, "qncfgtrans.ini" (UTF-16LE
// with its mark, untyped names) and "qncfgtrans.zip" in the private
// temporary folder; with an INI profile, that file itself and a zip of its
// name beside it. The zip holds exactly three entries under their bare
// names: the settings file, "qarn_tlog.txt" and "qarn_nlog.txt" (an absent
// log is added empty). The service key is never in the clear in either
// (web/bug_report_ini.h).
//
// The form post: the form text "name=path" names the form field and the
// file; the file goes as that field of a multipart/form-data body, which is
// written beside the file for the transfer and removed after it.
//
// Threads: the caller's (the settings page's GUI thread); packing closes
// and reopens the process-wide logs.
#pragma once

#include <string>

namespace qarn::web {

struct SettingsUploadFiles {
    std::u16string settings;  // the settings file shown and sent
    std::u16string zip;       // the package
    bool temporary = false;   // the settings file was written for the upload
};

// Chooses the settings file and, when it is a temporary one, writes it.
// False when the temporary file could not be written (nothing is left).
bool PrepareSettingsUpload(SettingsUploadFiles* files);

// Removes a temporary settings file (never the profile's own).
void DiscardSettingsUpload(const SettingsUploadFiles& files);

// Closes both logs so that their files are complete, writes the zip, and
// opens again the logs that were open (appending). False with the zip
// writer's code when the zip could not be written.
bool PackSettingsUpload(const SettingsUploadFiles& files, int* error);

// "upfile=" followed by the zip's full path.
std::u16string SettingsUploadFormText(const SettingsUploadFiles& files);

// Posts the file that `form_text` names as its form field to `url`. Answers
// what TSkylexDll::UploadFile answers: 0 for a 2xx answer, else the HTTP
// status, a network error, kDownloadFileError or kDownloadNoLibrary.
int PostFileAsFormField(const std::string& url, const std::u16string& form_text);

// The user's text for a failed upload: the failure message and the status
// or network error.
std::u16string UploadFailureText(int result);

}  // namespace qarn::web
