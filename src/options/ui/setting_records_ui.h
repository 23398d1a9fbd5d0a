// The settings records of the options dialog that reach the main window,
// the word-list view and the clipboard capture, the record slots the pages
// take their records from, and the seams to the capture and the hot keys.
//
// Record slots: one process-wide slot per record kind (RecordSlot<T>()).
// InstallSettingRecords fills them before the dialog shows; the page that
// uses a slot deletes its record and clears the slot in its destructor, so
// every opening starts from fresh records. A page whose slot is empty
// transfers nothing (the environment page makes a plain record instead).
//
// TRConfigViewItem carries the view's exchange record TViewConfig and the
// main window's two bars; TTrChangeFont moves the program's one
// TRChangeFont (the font pages' shared value record) to and from the view.
//
// Seams, set once at start-up and doing nothing until set:
//   SetCaptureLink: the live clipboard capture. `read` fills the mode word,
//     the pop-up length limit and the exclusion list (false: no capture,
//     the stored settings are used); `apply` gives them to the capture
//     after the settings were written.
//   SetHotKeyReinstaller: unregisters every hot key and registers them
//     again from ShortCut\PARAMS (after the shortcut page saved).
//
// Threads: GUI thread only.
#pragma once

#include <functional>

#include "options/setting_records.h"
#include "wordlist/view_config.h"

class Squre;
class TUIMain;

template <class Record>
Record*& RecordSlot() {
    static Record* slot = nullptr;
    return slot;
}
// Deletes what the slot holds and puts `record` there.
template <class Record>
void SetRecordSlot(Record* record) {
    Record*& slot = RecordSlot<Record>();
    if (slot != record) delete slot;
    slot = record;
}

class TRConfigViewItem {
public:
    virtual ~TRConfigViewItem() = default;
    virtual void Load() {}
    virtual void Save() {}

    TViewConfig view;          // the word-list view's part (Uniq included)
    bool WordVisible = true;   // the " WORD" caption of the word row
    bool StatusBar = true;
};

class TRConfigViewItemImpl : public TRConfigViewItem {
public:
    TRConfigViewItemImpl(TUIMain* ui, Squre* view) : ui_(ui), view_(view) {}
    void Load() override;
    void Save() override;

private:
    TUIMain* ui_;
    Squre* view_;
};

// The program's one font value record of the font pages.
TRChangeFont& ChangeFontRecord();

class TTrChangeFont {
public:
    virtual ~TTrChangeFont() = default;
    virtual void Load(TRChangeFont* /*record*/, int /*item*/) {}
    virtual void Save(TRChangeFont* /*record*/, int /*item*/) {}
};

class TTrChangeFontImpl : public TTrChangeFont {
public:
    TTrChangeFontImpl(TUIMain* ui, Squre* view) : ui_(ui), view_(view) {}
    void Load(TRChangeFont* record, int item) override;
    void Save(TRChangeFont* record, int item) override;

private:
    TUIMain* ui_;
    Squre* view_;
};
void SetFontRecord(TTrChangeFont* record);

class TRSearchConfigImpl : public TRSearchConfig {
public:
    explicit TRSearchConfigImpl(TUIMain* ui) : ui_(ui) {}
    void Load() override;
    void Save() override;

private:
    TUIMain* ui_;
};

class TRAutoSearchImpl : public TRAutoSearch {
public:
    explicit TRAutoSearchImpl(TUIMain* ui) : ui_(ui) {}
    void Load() override;
    void Save() override;

private:
    TUIMain* ui_;
};

class TRConfigHistoryImpl : public TRConfigHistory {
public:
    explicit TRConfigHistoryImpl(TUIMain* ui) : ui_(ui) {}
    int GetMaxWords() override;
    void SetMaxWords(int n) override;

private:
    TUIMain* ui_;
};

class TRConfigEnvImpl : public TRConfigEnv {
public:
    explicit TRConfigEnvImpl(TUIMain* ui) : ui_(ui) {}
    // When AltEnter or TaskTray changed, the main window takes them at once.
    void Save() override;

private:
    TUIMain* ui_;
};

// Fills every slot with the ...Impl records bound to the main window and
// its word-list view (either may be null: the records then only read and
// write the settings).
void InstallSettingRecords(TUIMain* ui, Squre* view);

struct TCaptureLink {
    std::function<bool(int* mode, int* maxChars, __tnstrW* exclusions)> read;
    std::function<void(int mode, int maxChars, const char16_t* exclusions)> apply;
};
void SetCaptureLink(TCaptureLink link);
void SetHotKeyReinstaller(std::function<void()> reinstall);
// Runs the installed reinstaller, if any.
void ReinstallHotKeys();
