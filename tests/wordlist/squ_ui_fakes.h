// Recording stand-ins for the main window as the word list sees it (the
// main window itself is another part of the program): the adapter records
// every call by name with its text, the word input keeps its key text and
// shows the display form, as the real one does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dictionary/find_str.h"
#include "foundation/strings.h"
#include "wordlist/squ_ui_main.h"

// One recorded call. A null text is stored as an empty string, and a call that passes no value
// leaves it 0, so neither can be told from a real empty text or a real 0.
struct UiCall {
    std::string name;
    std::u16string text;
    int value = 0;
};

class RecordingUIWord : public TSquUIWord {
public:
    // The key must be assigned before the display form is worked out from it. Null counts as an
    // empty key. The call is not added to the list that RecordingUIMain keeps.
    void SetText(const char16_t* text) override {
        key = text ? text : u"";
        shown = GetDisplayWord(key.c_str());
    }
    __tnstrW GetText() override { return __tnstrW(std::u16string_view(shown)); }
    // Falls back to the shown text while the key is empty, so a test that sets only shown still
    // gets a key text.
    __tnstrW GetKeyText() override { return __tnstrW(std::u16string_view(key.empty() ? shown : key)); }
    int GetLength() override { return static_cast<int>(shown.size()); }
    bool IsRecallable() override { return false; }

    std::u16string key;
    std::u16string shown;
};

class RecordingUIMain : public TSquUIMain {
public:
    // The word input is borrowed and must outlive this object. With null, SetWordText only
    // records, and GetWordText and GetWordKey answer an empty string.
    explicit RecordingUIMain(RecordingUIWord* word = nullptr) : word_(word) {}

    QObject* GetHandle() override { return Record("GetHandle"), nullptr; }
    // Only the word and the dictionary are kept. The false answer is fixed, so a test cannot
    // follow a successful edit through this fake.
    bool EditWord(bool, int dictionary, const char16_t* word, const Japa*, int, int) override {
        Record("EditWord", word, dictionary);
        return false;
    }
    void ShowStatusMessage(uint32_t id, int, int count, int) override {
        // The id is kept as a signed value, so tests compare it as an int: 0x100002B1 still fits
        // and stays positive.
        Record("ShowStatusMessage", nullptr, static_cast<int>(id));
        (void)count;
    }
    void SetStatus(const char16_t* text, int, int, int) override { Record("SetStatus", text); }
    void SetNotice(uint32_t id, int slot) override {
        Record("SetNotice", nullptr, static_cast<int>(id));
        noticeSlot = slot;
    }
    // Holds the slot of the latest SetNotice only; -1 means that none has come yet.
    int noticeSlot = -1;
    void MarkViewChanged() override { Record("MarkViewChanged"); }
    void ApplyViewChanges() override { Record("ApplyViewChanges"); }
    bool SelectPasteFormat(int*) override { return Record("SelectPasteFormat"), false; }
    // Puts the text into the word input as the main window does.
    void SetWordText(const char16_t* text, bool search) override {
        // Recorded before it is passed on, so the call is listed even without a word input. The
        // search flag becomes 1 or 0.
        Record("SetWordText", text, search ? 1 : 0);
        if (word_) word_->SetText(text);
    }
    __tnstrW GetWordText() override { return word_ ? word_->GetText() : __tnstrW(); }
    __tnstrW GetWordKey() override { return word_ ? word_->GetKeyText() : __tnstrW(); }
    void RecallWord() override { Record("RecallWord"); }
    bool IsActive() override { return true; }
    void EnableMain(bool on) override { Record("EnableMain", nullptr, on ? 1 : 0); }
    std::unique_ptr<ISearchingDlg> CreateSearchingDialog(QObject*, bool) override {
        Record("CreateSearchingDialog");
        return nullptr;
    }
    bool BringToFront() override { return Record("BringToFront"), true; }
    void EnableMainForSearch(bool on) override { Record("EnableMainForSearch", nullptr, on ? 1 : 0); }
    void SubSearch(const char16_t* text, bool) override { Record("SubSearch", text); }
    void StopSubSearch() override { Record("StopSubSearch"); }
    QObject* OpenPopupSearchWindow() override { return Record("OpenPopupSearchWindow"), nullptr; }
    QObject* GetPopupEditHandle() override { return Record("GetPopupEditHandle"), popupEditor; }
    QObject* popupEditor = nullptr;
    void SetPopupText(const char16_t* text) override { Record("SetPopupText", text); }
    void OpenSearchDialog(int kind, const char16_t* text) override { Record("OpenSearchDialog", text, kind); }
    void PostOpenCommand(int kind) override { Record("PostOpenCommand", nullptr, kind); }

    // The calls of one name, in order.
    std::vector<UiCall> Calls(const std::string& name) const {
        // Returns copies, so the result stays valid when later calls make the list grow. It is
        // empty for a name that was not called; check that before using back().
        std::vector<UiCall> out;
        for (const UiCall& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }

    std::vector<UiCall> calls;

private:
    void Record(const char* name, const char16_t* text = nullptr, int value = 0) {
        calls.push_back(UiCall{name, text ? text : u"", value});
    }
    RecordingUIWord* word_;
};
