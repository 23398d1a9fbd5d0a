// QnProfile: the application's one settings store, over the settings-tree
// key "Software\Velmora\QARN2" or an INI file chosen by "config.ini" and
// the command line. It decides where dictionaries and working files live,
// stores folder paths relative to the INI file so that an INI installation
// can be moved whole, and caches a few flags read on hot paths. It also
// answers TLangProcProfile, through which the language processors find
// their files and the text-file settings.
//
// Storage modes: 0 the settings tree; 1 and 2 "QARN2.ini" in ProgramFolder;
// 3 "qarnu.ini" in the user's own folder (GetUserQarnFolder); any mode with
// an INI path uses that file.
//
// Folders: the dictionary and working folders are "dic" and "setup" beside
// the INI file of modes 1 and 2, else the user's own folder, unless the
// settings name others. The program folder is only read: files shipped
// beside the program are found there while the working folder has no copy
// of its own (FindSettingFile), and a program installed for every user may
// not be writable at all.
//
// Ownership: one instance, AppProfile(), made on first use and kept until
// the process ends; it owns its Common key.
// Threads: the profile's lock (TRegProfile) guards its state; the cached
// flags are read and written under it too. The current-section rule of
// TRegProfile applies.
#pragma once

#include <atomic>
#include <cstdint>

#include "settings/reg_profile.h"

// What the language processors need of the profile.
class TLangProcProfile {
public:
    virtual ~TLangProcProfile() = default;
    virtual __tnstrW GetProgramPath() = 0;
    virtual __tnstrW GetIrregDicPath(bool force) = 0;
    virtual __tnstrW GetIrregDicPath2(bool force) = 0;
    virtual __tnstrW GetCzechWordListPath(bool force) = 0;
    virtual int GetTextFileCode() = 0;
    virtual int GetTextFileBOM() = 0;
    // Rises whenever the settings that place the files above may have
    // changed, so that a processor resolves them again only then. A profile
    // whose places never change answers 0 throughout.
    virtual uint64_t SettingsGeneration() { return 0; }
};

// Bit sets of edit fields: input method controlled (IMECtrl) and full-width
// typing turned half-width (Zen2Han). Bits belong to the fields' owners.
extern uint32_t IMECtrl;
extern uint32_t Zen2Han;

class QnProfile : public RegProfile2, public TLangProcProfile {
public:
    QnProfile();
    ~QnProfile() override;

    void OnOpen() override;
    // Forgets the Common key, then closes the store.
    void Close();

    // Storage. Only before the profile is first opened (it closes it).
    void SetIniMode(int mode, const char16_t* iniPath);
    int GetIniMode();
    TRegKey* GetCommonKey();

    // Folders, each with a trailing '/'.
    __tnstrW GetDictionaryPath(bool create);
    __tnstrW GetWorkingPath(bool create);
    __tnstrW GetWorkingPathSetting();
    bool IsWorkingPathValid();
    bool SetDictionaryPath(const char16_t* path);
    bool SetWorkingPath(const char16_t* path);
    __tnstrW GetLangProcPath(bool create);
    __tnstrW GetSwdPath(bool create);
    // The working folder's copy of a file (the folder is created); without
    // force, the program folder's copy while the working folder has none.
    __tnstrW FindSettingFile(const char16_t* name, bool force);
    __tnstrW GetWorkingFile(const char16_t* name, bool force) { return FindSettingFile(name, force); }
    __tnstrW GetLabelFilePath(bool force);
    __tnstrW GetProgramFolder();
    __tnstrW GetProgramFolderFile();
    __tnstrW GetBookmarkFilePath();

    // Paths: relative to the INI file's folder in INI storage.
    bool WritePath(const char16_t* name, const char16_t* path, TRegKey* key = nullptr);
    __tnstrW ReadPath(const char16_t* name, const char16_t* def, TRegKey* key = nullptr);
    bool WritePathList(const char16_t* name, const tnstrW_vec& list, char16_t separator, TRegKey* key = nullptr);
    bool ReadPathList(const char16_t* name, tnstrW_vec& list, char16_t separator, TRegKey* key = nullptr);
    __tnstrW MakeIniRelative(const char16_t* path);
    __tnstrW MakeIniAbsolute(const char16_t* path);

    // Cached flags.
    void LoadFlags();
    bool GetAutoDown();
    bool GetOldMem();
    bool GetWebWindow();
    bool GetWheelScroll();
    bool GetOnDemandAccess();
    bool GetDicCheck();
    bool GetEPWINGFirst();
    void SetOldMem(bool on);
    void SetWheelScroll(bool on);
    void SetOnDemandAccess(bool on);
    void SetDicCheck(bool on);
    // Read on each call.
    bool IsDebug();
    bool GetVUPNotify();
    int GetTextFileBOM() override;
    int GetTextFileCode() override;
    bool GetOleFull();
    bool GetAltEnter();
    bool GetTaskTray();
    bool GetUseGoogleTTS();
    __tnstrW GetGoogleTransKey();
    void SetGoogleTransKey(const char16_t* key);
    bool GetGoogleTransKeyValid();
    void SetGoogleTransKeyValid(bool valid);

    // Edit-field bits: 2 when `mask` meets IMECtrl, plus 1 when it meets Zen2Han.
    int GetInputFlags(uint32_t mask);
    // which: bit value 2 for IMECtrl, 1 for Zen2Han.
    void SetInputFlags(uint32_t mask, int which, bool on);

    __tnstrW GetDefaultFontName();
    __tnstrW GetDefaultPronFontName();

    // The program folder of the previous start (what Common\Path held when
    // start-up read it); empty on a first start. Set once by start-up.
    const __tnstrW& PrevProgramPath() const { return prev_program_path_; }
    void SetPrevProgramPath(const char16_t* path) { prev_program_path_ = path; }

    // TLangProcProfile.
    __tnstrW GetProgramPath() override;
    __tnstrW GetIrregDicPath(bool force) override;
    __tnstrW GetIrregDicPath2(bool force) override;
    __tnstrW GetCzechWordListPath(bool force) override;
    uint64_t SettingsGeneration() override { return settings_generation_.load(std::memory_order_acquire); }
    // Marks that folder settings may have changed (written paths, another
    // store, an imported settings file).
    void NoteSettingsChanged() { settings_generation_.fetch_add(1, std::memory_order_acq_rel); }

private:
    __tnstrW DefaultFolder(const char16_t* setting, const char16_t* beside_ini, bool create);
    bool CachedFlag(uint8_t* flag);
    void SetCachedFlag(uint8_t* flag, const char16_t* section, const char16_t* name, bool on);
    __tnstrW IniFolder();

    TRegKey* common_key_ = nullptr;  // owned
    bool flags_loaded_ = false;
    uint8_t auto_down_ = 1;
    uint8_t old_mem_ = 0;
    uint8_t web_window_ = 1;
    uint8_t wheel_scroll_ = 0;
    uint8_t on_demand_access_ = 1;
    uint8_t dic_check_ = 0;
    uint8_t epwing_first_ = 0;
    int mode_ = 0;
    int google_trans_key_valid_ = -1;
    __tnstrW prev_program_path_;
    std::atomic<uint64_t> settings_generation_{1};
};

// The application profile.
QnProfile& AppProfile();

// Reads "config.ini" (section Setup: IniMode, IniFile) into the profile's
// storage choice. A missing file leaves the settings tree.
void ReadIniModeSetting(const char16_t* configPath);

// Common/DefFile: the newest entry of GlobalFileHistory (deleted when the
// history is empty), then the edit-field bits. LoadDefFile adds a stored
// DefFile to the history; the group names are loaded by the groups' own
// start-up, before it.
void SaveDefFile();
void LoadDefFile();

// Writes and reads IMECtrl and Zen2Han as Common values.
void SaveInputFlags();
void LoadInputFlags();

// The user's documents folder ($XDG_DOCUMENTS_DIR, the user-dirs file, else
// $HOME/Documents when it exists), with a trailing '/'; empty when unknown.
__tnstrW GetMyDocumentsFolder();
// $XDG_DATA_HOME when it is a full path, else $HOME/.local/share (the
// account's home when HOME is unset), with a trailing '/'; empty when no
// home is known. Not created.
__tnstrW GetXdgDataHome();
// The user's own folder of the program, with a trailing '/': "Qarn" in the
// documents folder, or, where that is unknown, "Qarn" in GetXdgDataHome(),
// made with its missing parents (mode 0700) when `create` is set; the
// private temporary folder's "Qarn" when not even a home is known. Never
// the program folder.
__tnstrW GetUserQarnFolder(bool create);
// One of the user's folders by its user-dirs variable ("XDG_MUSIC_DIR"...):
// the variable, the user-dirs file, else $HOME/<fallback> (none for null);
// with a trailing '/', empty when it is not an existing folder.
__tnstrW GetXdgUserFolder(const char* variable, const char* fallback);
