// The four start-up phases of TQarnApplication (qarn_application.h).

#include <unistd.h>

#include <ctime>
#include <memory>

#include "app/command_line.h"
#include "app/program_folder_files.h"
#include "app/qarn_application.h"
#include "app/single_instance.h"
#include "conversion/dll_dictionary.h"
#include "foundation/code_converter.h"
#include "foundation/debug_monitor.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/system_helpers.h"
#include "groups/dic_group.h"
#include "langproc/cconv_table_man.h"
#include "langproc/langproc_man.h"
#include "popup/popup_hooks.h"
#include "program/startup_services.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"
#include "settings/settings_exchange.h"
#include "wizards/default_group.h"

namespace {

constexpr uint32_t kTextLanguage = 0x10000001;
constexpr uint32_t kTextGroupNotFound = 0x10000247;
constexpr uint32_t kTextBadCommandLine = 0x10000248;
constexpr uint32_t kTextNoWorkingFolder = 0x100002AB;

void Warn(const __tnstrW& text) { ShowMessageBox(nullptr, text.c_str(), kQarnLongName, kMbOk | kMbIconWarning); }

__tnstrW InProgramFolder(const char16_t* name) {
    __tnstrW path = ProgramFolder();
    path.tnstrAppend(name);
    return path;
}

}  // namespace

void TQarnApplication::InitPhase1() {
    DbgInit(nullptr);
    // Relative names of the command line were made full against the start
    // folder; from here on the program's own folder is the current one.
    if (::chdir(PathToNative(ProgramFolder().c_str()).c_str()) != 0) DbgPrintf("InitPhase1: chdir failed");
    ProjectRCVersion(nullptr).GetVersionText(program_version_);

    OpenTraceLog("qarn_tlog.txt", kLogRingSize, false);
    OpenDebugLog("qarn_nlog.txt", kLogRingSize, true);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DebugLogPrintf("*** Start Qarn *** %04d/%02d/%02d %02d:%02d:%02d %ws", local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, program_version_.c_str());

    ReadIniModeSetting(InProgramFolder(u"config.ini").c_str());
    ParseCommandLine(*this, command_line_.c_str(), start_folder_.c_str());
    ClassifyInitialText(*this);

    QnProfile& profile = AppProfile();
    profile.Open(nullptr, true);
    if (TRegKey* common = profile.GetCommonKey()) {
        common->WriteString(u"OSVersion", OsVersionText().c_str());
        if (common->ReadString(u"UUID", u"").IsEmpty()) {
            char uuid[33];
            FillRandomHex(nullptr, uuid, 32);
            common->WriteString(u"UUID", __tnstrW(uuid, true).c_str());
        }
    }

    TextResOpen(TextResourcePathOf(ProgramPath().c_str()).c_str(), kTextResFirstId, 0);
    SetMessageLanguage(__tnstrA(GetResText(kTextLanguage), true).c_str());
    ApplyShowCommand(show_command_);
}

bool TQarnApplication::InitQran2() {
    DebugLogPrintf("InitQran2");
    if (allow_hand_over_) {
        if (WindowHandle running = FindRunningInstance()) {
            ActivateRunningInstance(running);
            return false;
        }
    }
    InitLangProc();
    // The code tables shipped beside the program are the default choices.
    DefaultCCTableFolder = ProgramFolder();
    // Before any dictionary opens.
    if (bool (*connect)() = GetStartupServices().connect_dictionary_engine) connect();
    // The converter reads older dictionaries through the access libraries.
    EnableAccessLibraries(true);
    bool no_groups = AppGroups().ReadGroupDicList() == 0;
    ImportSetupIni(u"SETUP.INI");
    ApplyAutoConfigFile(u"QNSETUP.INI", no_groups);
    for (int i = 1; i <= 3; ++i) ApplyAutoConfigFile(FormatStr(u"QNSETUP%d.INI", i).c_str(), no_groups);
    UpdateFolderHistory();
    ParseStoredOptions();
    return true;
}

void TQarnApplication::ApplyAutoConfigFile(const char16_t* name, bool no_groups) {
    __tnstrW path = InProgramFolder(name);
    if (!FileExists(path.c_str())) return;
    auto make = GetStartupServices().new_auto_config_installer;
    std::unique_ptr<IAutoConfigInstaller> installer = make ? make() : nullptr;
    if (!installer || !installer->Load(path.c_str())) {
        DbgPrintf("SetupLastError = %d", installer ? installer->ErrorNumber() : -1);
        return;
    }
    if (no_groups) installer->SetFontUniqDefault(0);
    bool install = installer->GroupExists() ? installer->NeedsUpdate() : AppGroups().ReadGroupDicList() < kMaxGroups;
    if (!install) return;
    installer->SetBaseFolder(ProgramFolder().c_str());
    installer->Install();
}

void TQarnApplication::UpdateFolderHistory() {
    QnProfile& profile = AppProfile();
    TRegKey* common = profile.GetCommonKey();
    if (!common) return;
    __tnstrW folder = ProgramFolder();
    if (folder.Length() > 1) folder.tnstrTruncate(folder.Length() - 1);  // without its trailing '/'
    __tnstrW previous = common->ReadString(u"Path", u"");
    profile.SetPrevProgramPath(previous.c_str());
    if (previous.view() != folder.view()) {
        common->WriteString(u"Path2", common->ReadString(u"Path1", u"").c_str());
        common->WriteString(u"Path1", previous.c_str());
    }
    common->WriteString(u"Path", folder.c_str());
}

void TQarnApplication::ParseStoredOptions() {
    QnProfile& profile = AppProfile();
    __tnstrW always = profile.ReadString(u"Common", u"CmdLine", u"");
    ParseCommandLine(*this, always.c_str(), ProgramFolder().c_str());
    ClassifyInitialText(*this);
    __tnstrW once = profile.ReadString(u"Setup", u"CmdLine", u"");
    ParseCommandLine(*this, once.c_str(), ProgramFolder().c_str());
    ClassifyInitialText(*this);
    // Applied once, whether it parsed or not.
    std::unique_ptr<TRegKey> setup(profile.OpenKey(u"Setup", false));
    if (setup && setup->ValueExists(u"CmdLine")) setup->DeleteValue(u"CmdLine");
}

void TQarnApplication::InitQarn3() {
    DebugLogPrintf("InitQarn3");
    NkfLibraryName() = InProgramFolder(u"nkfu.dll");
    QnProfile& profile = AppProfile();
    const StartupServices& services = GetStartupServices();
    if (profile.IniPath().IsEmpty() && services.older_edition_profile_exists && services.older_edition_profile_exists() &&
        profile.ReadInteger(u"Common", u"Win32ToUni", 0) == 0) {
        if (AppGroups().ReadGroupDicList() == 0 && services.exec_w32_wizard && services.exec_w32_wizard())
            profile.WriteInteger(u"Common", u"Win32ToUni", 1);
    }
    if (services.write_default_web_sites) services.write_default_web_sites();
    __tnstrW command;
    KickProgramFlag = FindKickProgram(command);
    LoadPopupHookPlugins();
}

void TQarnApplication::ReportParseError() {
    if (parse_error_) Warn(FormatStr(u"%s[%s]", GetResText(kTextBadCommandLine), parse_error_text_.c_str()));
}

bool TQarnApplication::InitQarn4() {
    DebugLogPrintf("InitQarn4");
    running_instance_ = allow_hand_over_ ? FindRunningInstance() : 0;
    ReportParseError();
    QnProfile& profile = AppProfile();
    if (!profile.GetWorkingPathSetting().IsEmpty() && !profile.IsWorkingPathValid())
        Warn(__tnstrW(GetResText(kTextNoWorkingFolder)));
    NoticeFilesLeftInProgramFolder();

    SelGroupArray& groups = AppGroups();
    groups.ReadGroupDicList();
    LoadDefFile();
    if (groups.Count() == 0) params_->flags |= PrepareDefaultGroup();

    if (!params_->groupName.IsEmpty()) {
        if (running_instance_) {
            SendSelectGroup(running_instance_, params_->groupName.c_str());
            ActivateRunningInstance(running_instance_);
            return false;
        }
        int found = groups.FindName(params_->groupName.c_str());
        if (found < 0) {
            Warn(FormatChecked(GetResText(kTextGroupNotFound), "w", params_->groupName.c_str()));
            return true;
        }
        groups.SetSel(found);
    }
    int count = groups.Count();
    if (count > 0 && (groups.GetSel() == 0 || groups.GetSel() >= count)) groups.SetSel(0);
    int sel = groups.GetSel();
    if (sel < 0) return true;
    DicGroup group;
    DicNames names;
    groups.Read(sel, group, names, false);
    if (running_instance_) {
        SendSelectGroup(running_instance_, group.name.c_str());
        ActivateRunningInstance(running_instance_);
        return false;
    }
    params_->flags |= TInitialParams::kSelectGroup;
    params_->groupIndex = sel;
    return true;
}
