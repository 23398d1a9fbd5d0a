// SrchOutBase: where a search writes its hits instead of (or besides) the
// list: a result file, the clipboard, an edit control, a string, or
// nowhere. The search driver opens it, writes every hit taken through
// Output, stops at the first nonzero GetErrorCode or once MaxHits entries
// were written, and closes it at the end. The page-bound sink SrchOut and
// its converter targets derive from it; so does the inter-process
// service's dictionary state.
//
// Ownership: the caller that starts a search owns the sink; the page only
// borrows it while that search runs.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "dictionary/japa.h"
#include "foundation/strings.h"

class Dictionary;
class EditControlSeam;
class QObject;

// What a sink asks of the page it is bound to (the word list's page
// implements it): the window that owns the clipboard, and the Popup Search
// Window's editor, opened for the edit-control mode (null: none).
class TSearchSinkOwner {
public:
    virtual ~TSearchSinkOwner() = default;
    virtual QObject* SinkOwnerWindow() = 0;
    virtual QObject* SinkPopupEditor() = 0;
};

class SrchOutBase {
public:
    // ItemMask bits: the fields an output carries.
    static constexpr uint32_t kItemHeadword = 0x01;
    static constexpr uint32_t kItemTranslation = 0x02;
    static constexpr uint32_t kItemExample = 0x04;
    static constexpr uint32_t kItemLevel = 0x08;
    static constexpr uint32_t kItemPronunciation = 0x10;
    // Mode bits: where the output goes.
    static constexpr uint32_t kModeClipboard = 0x01;
    static constexpr uint32_t kModeTextFile = 0x02;
    static constexpr uint32_t kModeEdit = 0x04;
    static constexpr uint32_t kModeString = 0x08;
    static constexpr uint32_t kModeOpenAfter = 0x10;
    // The list keeps showing its entries (no flushing of the list).
    static constexpr uint32_t kModeNothing = 0x80;

    SrchOutBase();
    // Closes an open output.
    virtual ~SrchOutBase();
    SrchOutBase(const SrchOutBase&) = delete;
    SrchOutBase& operator=(const SrchOutBase&) = delete;

    // 0 when the output is ready, -1 when it cannot be opened (the sink
    // reports its own error). With a parent, a result file that holds
    // something already is added to or replaced as the user answers; a
    // cancel answers -1 and leaves it as it was. The converter sink:
    // srch_out.cpp.
    virtual int Open(QObject* parent);
    // Writes one entry; false when the target refused it.
    virtual bool Output(const char16_t* word, const Japa& entry, int value);
    // Finishes the output; also run by the destructor of a derived sink.
    virtual void Close();
    // Nonzero stops the producer.
    virtual int GetErrorCode() const;

    uint32_t ItemMask = 0x17;
    uint32_t Mode = 0;
    __tnstrW FileName;
    // The converter format code of the target; 1, 4 and 20 carry headword
    // and translation (and the items the page shows).
    uint32_t Kind = 1;
    TSearchSinkOwner* Owner = nullptr;
    // At most this many entries are written; -1 (or 0) sets no limit.
    int32_t MaxHits = -1;

    // The string that the string mode writes into (not owned).
    __tnstrW* Target = nullptr;
    // The user template's name (kind 8), the converter's title.
    __tnstrW TemplateName;
    // The user template's text (kind 8).
    __tnstrW TemplateText;

protected:
    // The converter of a kind; CreateFormatDictionary by default.
    virtual Dictionary* CreateConverter(int kind);
    Dictionary* Converter() const { return Converter_.get(); }

private:
    bool WriteRecord(const char16_t* word, const Japa& entry, int value);

    std::unique_ptr<Dictionary> Converter_;
    std::unique_ptr<EditControlSeam> EditSeam_;
    // Kind 8 writes each record one call late, so that the template writer
    // learns which record is the last.
    bool Delayed = false;
    bool Held = false;
    __tnstrW HeldWord;
    Japa HeldEntry;
    int HeldValue = 0;
};
