// The settings records of the options dialog's pages. Each record holds the
// values one page shows; Load reads them from the settings store (the
// application profile) and Save writes them back. The pages' ...Impl
// variants (options/ui/setting_records_ui.h) derive from these and also
// reach the main window, the word-list view and the clipboard capture.
//
// What is kept where:
//   TRConfigEnv       Common\TaskTray, Version\VUPNotify, Common\AltEnter,
//                     Common\OldMem, Backup\DicCheck, Common\OnDemandAccess,
//                     Common\WheelScroll (cached flags of the profile),
//                     Common\PlayAudioIssue.
//   TRSearchConfig    Common\AutoSearchAllText, Common\AutoLink, Common\SearchMT.
//   TRAutoSearch      the capture's mode word Common\CBMode, its exclusion
//                     list Common\ASRest, the pop-up length limit Common\QPNChar.
//   TRConfigHistory   Common\History (0xFFFF on, 0 off), the history file
//                     (Common\HistName) and its size limit, Common\MaxHistory.
//   TRConfigPath      Common\DictionaryPath, Common\FileLinkPath, Common\WorkingPath.
//   TRConfigAdvanced  Common\TextFileBOM, Common\TextFileCode, Common\OleFull.
//   TJEditSettings    JEdit\KeywordVisible, PronVisible, WantTabs,
//                     WantReturns, InitCaretPos; Common\IMECtrl, Common\Zen2Han.
//
// Threads: GUI thread only (they use the one application profile).
#pragma once

#include <cstdint>

#include "foundation/strings.h"

// Bits of the capture's mode word that the automatic-search page shows.
inline constexpr int kCaptureOn = 0x0001;
inline constexpr int kCaptureToFront = 0x0002;
inline constexpr int kCaptureDeleteSpaces = 0x0004;
inline constexpr int kCaptureWordOnly = 0x0010;
inline constexpr int kCaptureToPopupWindow = 0x0020;
inline constexpr int kCaptureNotFound = 0x0080;
inline constexpr int kCaptureEscHides = 0x0200;
inline constexpr int kCaptureQuickPopup = 0x0400;
inline constexpr int kCaptureDupCheck = 0x1000;

class TRConfigEnv {
public:
    virtual ~TRConfigEnv() = default;
    virtual void Load();
    virtual void Save();

    bool TaskTray = false;
    bool VUPNotify = true;
    bool AltEnter = false;
    bool OldMem = false;
    bool DicCheck = false;
    bool OnDemandAccess = true;
    bool WheelScroll = false;
    bool PlayAudioIssue = false;
};

class TRSearchConfig {
public:
    virtual ~TRSearchConfig() = default;
    virtual void Load();
    virtual void Save();

    bool AutoSearchAllText = true;
    bool AutoLink = false;
    bool SearchMT = true;
};

class TRAutoSearch {
public:
    virtual ~TRAutoSearch() = default;
    virtual void Load();
    virtual void Save();

    // The page's fields from a mode word, and the mode word they make:
    // Mode 2 (search into the Popup Search Window) is bit 0x0020, Mode 1
    // bit 0x0400; every bit the page does not own passes through.
    void SetFromMode(int mode_word);
    int ModeWord() const;

    bool AutoSearch = false;
    int Mode = 0;
    int Flags = 0;
    int MaxChars = 0;
    __tnstrW Exclusions;
};

class TRConfigHistory {
public:
    static constexpr int kHistoryOn = 0xFFFF;
    static constexpr int kDefaultMaxWords = 50;
    virtual ~TRConfigHistory() = default;
    virtual void Load();
    virtual void Save();
    // The word input's history maximum; here Common\MaxHistory.
    virtual int GetMaxWords();
    virtual void SetMaxWords(int n);

    bool UseHistory = true;
    __tnstrW FileName;
    int MaxFileSizeKB = 0;
    int MaxWords = kDefaultMaxWords;
};

// The folder page's record.
struct TRConfigPath {
    // The dictionary folder is created on disk when none is stored.
    void Load();
    // File-link folder first (as typed), then the dictionary and working
    // folders as path values (relative to the INI file in INI mode).
    void Save() const;

    __tnstrW FileLinkPath;
    __tnstrW DictionaryPath;
    __tnstrW WorkingPath;
};

// The advanced page's record. TextFileCode is the stored code page; the
// page's choice maps it: 1201 item 2, 65001 item 1, anything else item 0.
struct TRConfigAdvanced {
    void Load();
    void Save() const;
    static int ItemOfCode(int code);
    static int CodeOfItem(int item);

    bool TextFileBOM = true;
    int TextFileCode = 0;
    bool OleFull = false;
};

// The entry-edit dialog's shared settings (held in memory, read and written
// as one group) and the two input-method bits the word-edit page shows.
struct TJEditSettings {
    int KeywordVisible = 0;
    int PronVisible = 1;
    int WantTabs = 0;
    int WantReturns = 0;
    int InitCaretPos = 1;

    // Re-reads section JEdit with the values in memory as defaults.
    void Load();
    // Writes all five in the order KeywordVisible, PronVisible, WantTabs,
    // WantReturns, InitCaretPos.
    void Save() const;
};
// The program's one copy.
TJEditSettings& JEditSettings();

// The word-edit page's values: the four shown JEdit switches and IME bits
// 0x01 (translation) and 0x02 (example).
struct TRConfigJEdit {
    bool KeywordVisible = false;
    bool PronVisible = true;
    bool WantTabs = false;
    bool WantReturns = false;
    bool ImeTranslation = true;
    bool ImeExample = false;

    void Load();
    // Only IME bits 0x01 and 0x02 change; the other bits of the mask stay.
    void Save() const;
};
