#include "wizards/dic_wzd_model.h"

#include <cstdio>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/system_helpers.h"
#include "groups/dic_group.h"
#include "settings/qn_profile.h"
#include "wizards/dic_auto_config_builder.h"
#include "wizards/dic_auto_config_installer.h"

const WzdPageEntry TDicWzdModel::kPageTable[] = {
    {0, 0x2100},  {2, 0x2110},  {4, 0x2111},  {16, 0x2120}, {17, 0x2121}, {18, 0x2122},
    {19, 0x2123}, {20, 0x2124}, {21, 0x2125}, {22, 0x2126}, {-1, 0},
};

namespace {

const char16_t* Res(uint32_t id) {
    const char16_t* t = GetResText(id);
    return t ? t : u"";
}

void RemoveFile(const __tnstrW& path) {
    if (!path.IsEmpty()) Fio().Remove(path.ToUtf8());
}

// The extension of the last path component, or empty.
std::u16string_view Extension(const __tnstrW& path) {
    std::u16string_view p(path.c_str());
    size_t slash = p.find_last_of(u"\\/");
    size_t dot = p.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
    return p.substr(dot + 1);
}

bool ExtIs(const __tnstrW& path, const char16_t* ext) {
    return SameTextNoCase(std::u16string(Extension(path)).c_str(), ext);
}

void CopyList(tnstrW_vec& to, const tnstrW_vec& from) {
    to.Clear();
    for (int i = 0; i < from.Count(); ++i) to.Add(from.Text(i));
}

}  // namespace

TDicWzdModel::TDicWzdModel(WzdHost* host) : TWzdBaseModel(host, kPageTable) {}

TDicWzdModel::~TDicWzdModel() {
    Package.reset();
    RemoveFile(TempReadMe);
}

TDicAutoConfigInstaller* TDicWzdModel::Installer() const {
    return Package && Package->kind == TDicAutoConfigCommon::kInstaller
               ? static_cast<TDicAutoConfigInstaller*>(Package.get())
               : nullptr;
}

TDicAutoConfigBuilder* TDicWzdModel::Builder() const {
    return Package && Package->kind == TDicAutoConfigCommon::kBuilder
               ? static_cast<TDicAutoConfigBuilder*>(Package.get())
               : nullptr;
}

bool TDicWzdModel::IsZipPackage() const { return Installer() && ZipPackage; }

bool TDicWzdModel::HasStoredInstallFolder() {
    return InstallGroupExists() && !Installer()->GetInstalledPath().IsEmpty();
}

int TDicWzdModel::GetNextPage() {
    switch (CurPage) {
    case 0:
        return MenuChoice == 0 ? 4 : MenuChoice == 1 ? 10 : MenuChoice == 2 ? 16 : -1;
    case 1: return UseFile ? 4 : 2;
    case 2: return 3;
    case 3: return 5;
    case 4:
        if (UseFile == 0) return 2;
        if (IsUrl(QniFile.c_str())) return 3;
        if (!ReadMeFile.IsEmpty()) return 5;
        if (Installer() && !ZipPackage) return 8;
        return 6;
    case 5:
        if (!IsZipPackage()) return 8;
        return ReadMeShown ? 6 : -1;
    case 6: return HasStoredInstallFolder() ? 8 : 7;
    case 7: return 8;
    case 8: return 9;
    case 10:
        if (!AddExisting) return 11;
        return DicFileName.IsEmpty() ? -1 : 14;
    case 11:
        if (NewDicKind == 1) return InetUrl.IsEmpty() ? -1 : 12;
        return 12;
    case 12: return 14;
    case 13: return 15;
    case 14: return (AddToGroup || !NewGroupName.IsEmpty()) ? 13 : -1;
    case 16: return 17;
    case 17: return GroupIndex < 0 ? -1 : 18;
    case 18: return (!UpgradeKey.IsEmpty() && !PackageVersion.IsEmpty()) ? 19 : -1;
    case 19:
    case 20:
    case 21: return CurPage + 1;
    case 22: return QniFile.IsEmpty() ? -1 : 23;
    default: return -1;
    }
}

int TDicWzdModel::GetBackPage() {
    switch (CurPage) {
    case 1: return 0;
    case 2: return 4;
    case 3:
    case 5: return UseFile ? 4 : 2;
    case 4: return 0;
    case 6:
        if (!ReadMeFile.IsEmpty()) return 5;
        return UseFile ? 4 : 2;
    case 7: return 6;
    case 8:
        if (IsZipPackage()) return HasStoredInstallFolder() ? 6 : 7;
        if (!ReadMeFile.IsEmpty()) return 5;
        return UseFile ? 4 : 2;
    case 10: return 0;
    case 11: return 10;
    case 12: return 11;
    case 13: return 14;
    case 14: return AddExisting ? 10 : 12;
    case 15: return 13;
    case 16: return 0;
    case 17: return 16;
    case 18: return 17;
    case 19:
    case 20:
    case 21:
    case 22: return CurPage - 1;
    case 23: return (Flags & WZF_FINISH) ? -1 : 22;
    default: return -1;
    }
}

uint32_t TDicWzdModel::GetButtonState() {
    uint32_t state = TWzdBaseModel::GetButtonState();
    if (CurPage == 2 && StartPage == 2) state &= ~WZB_BACK;
    return state;
}

bool TDicWzdModel::CanBack(int) {
    if (CurPage == 3 || CurPage == 5) DropPackage();
    return true;
}

void TDicWzdModel::Cancelled() { DropPackage(); }

void TDicWzdModel::DropPackage() {
    Package.reset();
    RemoveFile(DownloadedFile);
    DownloadedFile.Clear();
}

bool TDicWzdModel::StartAt(int mode) {
    if (mode == 1) {
        CurPage = StartPage = 2;
        UseFile = 0;
        return true;
    }
    if (mode == 2) {
        UseFile = 1;
        CurPage = 3;
        if (!CanNext(5)) {
            CurPage = 0;
            return false;
        }
        CurPage = StartPage = 5;
        return true;
    }
    CurPage = StartPage = 0;
    return true;
}

bool TDicWzdModel::CanNext(int) {
    switch (CurPage) {
    case 3:
    case 4: return CheckPackageFile(CurPage);
    case 6: return CheckInstallGroup();
    case 7: return CheckInstallFolder();
    case 8: return CheckOverwrite() && AskForLibraries();
    case 10: return CheckAddFile();
    case 12: return CheckNewDicName();
    case 14: return CheckAddGroup();
    case 16: return CheckBuildFile();
    case 17: return CheckBuildGroup();
    case 18: return CheckKeyAndVersion();
    case 19:
        if (!ReadMeFile.IsEmpty() && !FileExists(ReadMeFile.c_str())) {
            ErrorBox(0x10000167u);
            return false;
        }
        return true;
    case 22:
        if (!QniFile.IsEmpty() && FileExists(QniFile.c_str())) {
            __tnstrW text = FormatStr(Res(0x100002AAu), QniFile.c_str());
            return MsgBox(text.c_str(), kMbYesNo) == kIdYes;
        }
        return true;
    default: return true;
    }
}

bool TDicWzdModel::CheckPackageFile(int page) {
    if (page == 4) {
        if (UseFile == 0) return true;
        if (IsUrl(QniFile.c_str())) {
            DownloadUrl = QniFile;
            DownloadName = u"QarnDicInst.qni";
            return true;
        }
    }
    if (QniFile.IsEmpty()) return true;
    if (ExtIs(QniFile, u"dic") || ExtIs(QniFile, u"txt")) {
        ErrorBox(0x10000162u);
        return false;
    }
    const bool zip = !ExtIs(QniFile, u"ini");
    Package = std::make_unique<TDicAutoConfigInstaller>(zip);
    ZipPackage = zip;
    ReadMeFile.Clear();
    const int code = LoadPackage(*Installer(), QniFile.c_str(), zip);
    if (code != 0) {
        ShowInstallError(code);
        return false;
    }
    return zip || CheckInstallGroup();
}

int TDicWzdModel::LoadPackage(TDicAutoConfigInstaller& installer, const char16_t* file, bool zip) {
    const bool ok = zip ? installer.OpenPackage(file, u"qnsetup.ini") : installer.OpenConfig(file);
    if (!ok && installer.error != kAcNoAddFile) return installer.error ? installer.error : kAcOther;
    UpgradeKey = installer.upgradeKey;
    UpdateButtons();
    PackageVersion = installer.version;
    UpdateButtons();
    RightsNotice = installer.copyright;
    ReadMeFile = installer.readMePath;
    DicUrl = installer.dicUrl;
    CopyList(UserAddFiles, installer.addFiles);
    CreateFlags.assign(installer.dicStates.begin(), installer.dicStates.end());
    for (int i = 0; i < 5; ++i) FontModes[i] = installer.fontKinds[i];
    return ok ? 0 : kAcNoAddFile;
}

bool TDicWzdModel::CheckInstallGroup() {
    TDicAutoConfigInstaller* inst = Installer();
    if (!inst) return true;
    if (!inst->GroupExists()) {
        if (AppGroups().Count() >= kMaxGroups) {
            ErrorBox(0x1000016Eu);
            return false;
        }
        inst->SetInstallFolder(u"");
        return true;
    }
    if (!inst->UpgradeKeyMatches()) {
        ErrorBox(0x1000016Du);
        return false;
    }
    if (!inst->IsNewerVersion()) {
        __tnstrW text = FormatStr(Res(0x1000016Cu), inst->GetInstalledVersion().c_str());
        ErrorBox(text.c_str());
        return false;
    }
    inst->SetInstallFolder(inst->GetInstalledPath().c_str());
    return true;
}

bool TDicWzdModel::CheckInstallFolder() {
    __tnstrW folder = GetInstallPath();
    if (FileExists(folder.c_str())) return true;
    std::u16string unix_form(folder.c_str());
    for (char16_t& c : unix_form)
        if (c == u'\\') c = u'/';
    if (!ForceDirectories(unix_form.c_str())) {
        ErrorBox(0x1000015Cu);
        return false;
    }
    return true;
}

// Added files that are native libraries would run code from the package:
// they are unpacked only when the user agrees; No installs the rest.
bool TDicWzdModel::AskForLibraries() {
    TDicAutoConfigInstaller* inst = Installer();
    if (!inst || inst->addedLibraries.Count() == 0) return true;
    std::u16string names;
    for (int i = 0; i < inst->addedLibraries.Count(); ++i) {
        if (i) names += u"\n";
        names += inst->addedLibraries.Text(i);
    }
    inst->allowLibraries = MsgBox(FormatStr(Res(kMsgInstallLibraries), names.c_str()).c_str(),
                                  kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
    return true;
}

bool TDicWzdModel::CheckOverwrite() {
    TDicAutoConfigInstaller* inst = Installer();
    if (!inst) return true;
    const int count = inst->dicNames.Count();
    if (count > 100 && !Confirm(0x1000016Fu)) return false;
    if (!ZipPackage) return true;
    for (int i = 0; i < count; ++i) {
        __tnstrW path;
        int index = -1;
        if (!GetDestination(i, path, &index)) return true;
        if (index < 0 && FileExists(path.c_str()) && !GetCreateFlag(i)) {
            __tnstrW text = FormatStr(Res(0x10000170u), path.c_str());
            if (!Confirm(text.c_str())) return false;
        }
    }
    return true;
}

bool TDicWzdModel::CheckBuildFile() {
    if (QniFile.IsEmpty() || !FileExists(QniFile.c_str())) return true;
    __tnstrW text = FormatStr(Res(0x10000150u), QniFile.c_str());
    const int answer = MsgBox(text.c_str(), kMbYesNoCancel);
    if (answer == kIdNo) return true;
    if (answer != kIdYes) return false;
    TDicAutoConfigInstaller temp(true);
    const int code = LoadPackage(temp, QniFile.c_str(), true);
    if (code != 0 && code != kAcNoAddFile) {
        ErrorBox(InstallErrorText(code).c_str());
        return false;
    }
    const int group = AppGroups().FindName(temp.groupName.c_str());
    if (group >= 0) {
        GroupIndex = group;
        UpdateButtons();
    }
    AdoptTempReadMe(temp.readMePath.c_str());
    temp.deleteReadMe = 0;
    return true;
}

bool TDicWzdModel::CheckBuildGroup() {
    DicGroup group;
    DicNames names;
    if (AppGroups().Read(GroupIndex, group, names, false) >= 0) {
        std::u16string_view name(group.name.c_str());
        if (name.find_first_of(u"\\<>;:*?|/\"[]") != std::u16string_view::npos) {
            ErrorBox(0x10000152u);
            return false;
        }
    }
    return true;
}

bool TDicWzdModel::CheckKeyAndVersion() {
    if (!UpgradeKey.IsEmpty() && !IsUpgradeKeyValid()) {
        ErrorBox(0x10000154u);
        return false;
    }
    if (!PackageVersion.IsEmpty() && !IsVersionValid()) {
        ErrorBox(0x10000155u);
        return false;
    }
    return true;
}

void TDicWzdModel::SetQniFile(const char16_t* text) {
    QniFile = text ? text : u"";
    if (!QniFile.IsEmpty() && Extension(QniFile).empty() && QniFile.c_str()[QniFile.Length() - 1] != u'.')
        QniFile = QniFile + u".qni";
    UpdateButtons();
}

void TDicWzdModel::KeepDownloaded() {
    if (!DownloadedFile.IsEmpty() && std::u16string_view(DownloadedFile.c_str()) != std::u16string_view(QniFile.c_str())) RemoveFile(DownloadedFile);
    DownloadedFile = QniFile;
}

void TDicWzdModel::AdoptTempReadMe(const char16_t* text) {
    RemoveFile(TempReadMe);
    TempReadMe = text ? text : u"";
}

void TDicWzdModel::SetReadMeShown(bool shown) {
    if (ReadMeShown == shown) return;
    ReadMeShown = shown;
    UpdateButtons();
}

__tnstrW TDicWzdModel::FindGroupByUpgradeKey(const char16_t* key) const {
    for (const auto& [name, k] : GroupUpgradeKeys)
        if (k == (key ? key : u"")) return __tnstrW(name);
    return {};
}

__tnstrW TDicWzdModel::GetInstallPath() const {
    TDicAutoConfigInstaller* inst = Installer();
    return inst ? inst->GetInstallFolder() : __tnstrW();
}

void TDicWzdModel::SetInstallPath(const char16_t* text) {
    if (TDicAutoConfigInstaller* inst = Installer()) inst->SetInstallFolder(text);
}

void TDicWzdModel::SetInstallGroupName(const char16_t* text) {
    if (TDicAutoConfigInstaller* inst = Installer()) inst->groupName = text;
}

bool TDicWzdModel::InstallGroupExists() {
    TDicAutoConfigInstaller* inst = Installer();
    return inst && inst->GroupExists();
}

bool TDicWzdModel::GetDestination(int i, __tnstrW& path, int* index) {
    TDicAutoConfigInstaller* inst = Installer();
    if (!inst) return false;
    __tnstrW folder = inst->GetInstallFolder();
    return inst->GetDestinationPath(i, folder.c_str(), path, index);
}

void TDicWzdModel::RunInstall() {
    TDicAutoConfigInstaller* inst = Installer();
    if (!inst) return;
    if (inst->Install())
        SetResultText(0x100000BCu);
    else
        SetResultText(InstallErrorText(inst->error).c_str());
    SetFinishMode(true);
    Package.reset();
}

void TDicWzdModel::NewBuilder() { Package = std::make_unique<TDicAutoConfigBuilder>(); }

bool TDicWzdModel::PrepareBuild() {
    TDicAutoConfigBuilder* b = Builder();
    if (!b) return false;
    b->upgradeKey = UpgradeKey;
    b->version = PackageVersion;
    b->dicUrl = DicUrl;
    b->copyright = RightsNotice;
    b->readMePath = ReadMeFile;
    CopyList(b->addFiles, UserAddFiles);
    b->dicStates.assign(CreateFlags.begin(), CreateFlags.end());
    for (int i = 0; i < 5; ++i) b->fontKinds[i] = FontModes[i];
    if (!b->Build(u"qnsetup.ini", GroupIndex)) {
        ShowInstallError(b->error);
        SetFlag(WZF_NEXT, false);
        return false;
    }
    return true;
}

bool TDicWzdModel::RunBuild() {
    TDicAutoConfigBuilder* b = Builder();
    if (!b) return false;
    const bool ok = b->MakePackage(QniFile.c_str());
    if (ok) {
        SetResultText(0x100000BCu);
    } else {
        SetResultText(InstallErrorText(b->error).c_str());
        if (b->error == kAcCannotOpen || b->error == kAcWriteError || b->error == kAcReadError)
            SetResultDetail(b->failedFile.c_str());
    }
    SetFinishMode(ok);
    Package.reset();
    return ok;
}

void TDicWzdModel::GenerateUpgradeKey(const char16_t* prefix) {
    char buffer[19];
    FillRandomHex(prefix ? prefix : u"", buffer, 18);
    UpgradeKey = __tnstrW(Utf8ToU16(buffer));
}

bool TDicWzdModel::IsUpgradeKeyValid() const {
    if (UpgradeKey.Length() != 18) return false;
    for (char16_t c : std::u16string_view(UpgradeKey.c_str()))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

bool TDicWzdModel::IsVersionValid() const {
    for (char16_t c : std::u16string_view(PackageVersion.c_str()))
        if (!((c >= u'0' && c <= u'9') || c == u'.')) return false;
    return true;
}

bool TDicWzdModel::GetCreateFlag(int i) const {
    return i >= 0 && i < static_cast<int>(CreateFlags.size()) && CreateFlags[i] != 0;
}

void TDicWzdModel::SetCreateFlag(int i, int value) {
    if (i < 0) return;
    if (i >= static_cast<int>(CreateFlags.size())) CreateFlags.resize(i + 1, 0);
    CreateFlags[i] = value;
    if (Package) Package->dicStates.assign(CreateFlags.begin(), CreateFlags.end());
}

__tnstrW TDicWzdModel::GetDicFolder() { return AppProfile().GetDictionaryPath(true); }

bool TDicWzdModel::DicFileExists(const char16_t* name) {
    __tnstrW folder = GetDicFolder();
    return FileExists(CombinePath(folder.c_str(), name).c_str());
}

__tnstrW TDicWzdModel::DefaultDicFileName() {
    for (int n = 1;; ++n) {
        __tnstrW name = FormatStr(u"Dictionary%d.dic", n);
        if (!DicFileExists(name.c_str())) return name;
    }
}

__tnstrW TDicWzdModel::InstallErrorText(int code) {
    uint32_t id = code == 0 ? 0 : AutoConfigErrorTextId(code);
    if (code == 11) id = 0x10000166u;
    return __tnstrW(Res(id ? id : 0x100000BBu));
}

bool TDicWzdModel::IsUrl(const char16_t* text) {
    std::u16string_view t(text ? text : u"");
    return t.starts_with(u"http:") || t.starts_with(u"https:");
}
