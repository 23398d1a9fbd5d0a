#include "app/program_folder_files.h"

#include "app/qarn_application.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr uint32_t kTextUserDictionary = 0x100000B6;
constexpr uint32_t kTextFilesLeft = 0x10000338;
constexpr char16_t kNoticeValue[] = u"FilesLeftNotice";

}  // namespace

std::vector<std::u16string> FilesLeftInProgramFolder() {
    QnProfile& profile = AppProfile();
    const __tnstrW program = ProgramFolder();
    if (profile.GetWorkingPath(false).view() == program.view()) return {};
    std::vector<std::u16string> found;
    const char16_t* user_dic = GetResText(kTextUserDictionary);
    for (const char16_t* name : {user_dic ? user_dic : u"", u"History.txt", u"EditHistory.txt", u"WpmHistory.txt",
                                 u"SearchWord1.txt", u"SearchWord2.txt", u"SearchWord3.txt", u"Backup"}) {
        if (!*name) continue;
        if (FileExists(CombinePath(program.c_str(), name))) found.emplace_back(name);
    }
    return found;
}

bool NoticeFilesLeftInProgramFolder() {
    TRegKey* common = AppProfile().GetCommonKey();
    if (!common || common->ReadInteger(kNoticeValue, 0) != 0) return false;
    const std::vector<std::u16string> files = FilesLeftInProgramFolder();
    if (files.empty()) return false;
    std::u16string names;
    for (const std::u16string& name : files) names += (names.empty() ? u"" : u", ") + name;
    const __tnstrW working = AppProfile().GetWorkingPath(true);
    const __tnstrW text =
        FormatChecked(GetResText(kTextFilesLeft), "www", ProgramFolder().c_str(), names.c_str(), working.c_str());
    ShowMessageBox(nullptr, text.c_str(), kQarnLongName, kMbOk | kMbIconInformation);
    common->WriteInteger(kNoticeValue, 1);
    return true;
}
