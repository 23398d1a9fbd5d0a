// TDicWzdModel: the values, page graph and checks of the dictionary wizard
// (install from a package, a setup file or the dictionary-list server; add
// an existing or a new dictionary to a group; build a distribution package
// from a group). Pages only show and edit these values; the model decides
// where Next, Back and Skip lead and checks a page before it is left.
//
// Page ids: 0 main menu; 1-9 install (1 source menu, 2 server list,
// 3 download, 4 file, 5 readme, 6 group name, 7 folder, 8 confirm,
// 9 finish); 10-15 add (10 menu, 11 new kind, 12 new name, 13 options,
// 14 group, 15 finish); 16-23 build (16 package file, 17 group, 18 key and
// version, 19 options, 20 fonts, 21 language processor, 22 confirm,
// 23 finish).
//
// Ownership: owns Package (an installer or a builder) and the files named by
// DownloadedFile and TempReadMe, which it deletes. Threads: GUI thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "foundation/string_list.h"
#include "wizards/wzd_base_model.h"

class TDicAutoConfigCommon;
class TDicAutoConfigInstaller;
class TDicAutoConfigBuilder;

class TDicWzdModel : public TWzdBaseModel {
public:
    static const WzdPageEntry kPageTable[];
    static constexpr int kMaxGroups = 100;

    explicit TDicWzdModel(WzdHost* host);
    ~TDicWzdModel() override;

    bool CanNext(int page) override;
    bool CanBack(int page) override;
    int GetNextPage() override;
    int GetBackPage() override;
    uint32_t GetButtonState() override;
    void Cancelled() override;

    // Start modes: 1 the server list (page 2), 2 the package in QniFile
    // (loaded through page 3's check; false when it cannot be loaded).
    bool StartAt(int mode);

    void SetQniFile(const char16_t* text);
    void KeepDownloaded();
    void SetReadMeFile(const char16_t* text) { ReadMeFile = text; }
    void AdoptTempReadMe(const char16_t* text);
    void SetReadMeShown(bool shown);
    __tnstrW FindGroupByUpgradeKey(const char16_t* key) const;
    __tnstrW GetInstallPath() const;
    void SetInstallPath(const char16_t* text);
    void SetInstallGroupName(const char16_t* text);
    bool InstallGroupExists();
    bool GetDestination(int i, __tnstrW& path, int* index);
    void RunInstall();
    // The add path's work when its last page is shown (dic_wzd_add.cpp).
    void RunAdd();
    void NewBuilder();
    bool PrepareBuild();
    bool RunBuild();
    void GenerateUpgradeKey(const char16_t* prefix);
    bool IsUpgradeKeyValid() const;
    bool IsVersionValid() const;
    const __tnstrW& GetVersionText() const { return PackageVersion; }
    bool GetCreateFlag(int i) const;
    void SetCreateFlag(int i, int value);
    __tnstrW DefaultDicFileName();
    __tnstrW GetDicFolder();
    bool DicFileExists(const char16_t* name);
    static __tnstrW InstallErrorText(int code);
    void ShowInstallError(int code) { Inform(InstallErrorText(code).c_str()); }
    static bool IsUrl(const char16_t* text);

    // The installer in Package, or null (also while it holds a builder).
    TDicAutoConfigInstaller* Installer() const;
    TDicAutoConfigBuilder* Builder() const;
    bool IsZipPackage() const;
    void DropPackage();

    int StartPage = 0;
    int MenuChoice = 0;
    int UseFile = 0;
    __tnstrW ReadMeFile;
    __tnstrW TempReadMe;
    int GroupIndex = -1;
    __tnstrW QniFile;
    __tnstrW DownloadedFile;
    bool ReadMeShown = false;
    __tnstrW DicUrl;
    __tnstrW UpgradeKey;
    __tnstrW RightsNotice;
    tnstrW_vec UserAddFiles;
    __tnstrW DownloadUrl;
    __tnstrW DownloadName;
    int FontModes[5] = {0, 0, 0, 0, 0};
    __tnstrW PackageVersion = u"1.00";
    std::vector<int> CreateFlags;
    std::map<std::u16string, std::u16string> GroupUpgradeKeys;
    std::unique_ptr<TDicAutoConfigCommon> Package;
    // Package holds an installer made for a zip archive (not a setup file).
    bool ZipPackage = false;
    bool AddExisting = false;
    __tnstrW DicFileName;
    int DicLanguage = -1;
    int GroupLanguage = -1;
    int NewDicKind = 0;
    __tnstrW InetUrl;
    bool AddToGroup = true;
    int AddGroupIndex = -1;
    __tnstrW NewGroupName;

private:
    bool CheckPackageFile(int page);
    int LoadPackage(TDicAutoConfigInstaller& installer, const char16_t* file, bool zip);
    bool CheckInstallGroup();
    bool CheckInstallFolder();
    bool CheckOverwrite();
    bool AskForLibraries();
    bool CheckAddFile();
    bool CheckNewDicName();
    bool CheckAddGroup();
    bool CreateNativeDic(const __tnstrW& path);
    bool CreateNetDic(const __tnstrW& path);
    // RunAdd's failure: the result line, and a dictionary it made removed.
    void AddFailed(const __tnstrW& created);
    bool CheckBuildFile();
    bool CheckBuildGroup();
    bool CheckKeyAndVersion();
    bool HasStoredInstallFolder();
};
