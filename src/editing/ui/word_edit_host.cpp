/*
 * Connects the edit controller to the Qt program: the host's overrides turn its questions, errors
 * and notices into dialogs, settings reads, history records and window messages. Owners arrive as
 * untyped pointers and are cast back to QWidget, so a caller must pass a QWidget or null.
 * InstallWordEditing has to run before words can be edited, because EditWordDialog returns 0 while
 * no host or factory is set. The translation pop-up is held apart from the host, in one pointer
 * that is never null.
 */
#include "editing/ui/word_edit_host.h"

#include <QWidget>

#include "editing/ui/dic_error_messages.h"
#include "editing/ui/merge_dialog.h"
#include "editing/ui/multi_jp_dialog.h"
#include "editing/ui/object_insert.h"
#include "editing/ui/word_edit_dialog.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/seams.h"
#include "foundation/ui/choice_dialog.h"
#include "foundation/ui/msg_box.h"
#include "groups/multi_qarn.h"
#include "history/custom_history.h"
#include "history/history_main.h"
#include "platform/ui/app_message.h"
#include "program/startup_facts.h"
#include "settings/qn_profile.h"

namespace {
// A pop-up whose Show does nothing, so callers of TranslationPopup need no null test.
TTranslationPopup g_no_popup;
TTranslationPopup* g_popup = &g_no_popup;

constexpr int kChoiceFirstButton = 161;
constexpr int kChoiceSecondButton = 162;
constexpr uint32_t kMsgMoveTitle = 0x100002EE;
constexpr uint32_t kMsgMoveText = 0x1000022A;
constexpr uint32_t kMsgMove = 0x1000022B;
constexpr uint32_t kMsgCopy = 0x1000022C;
constexpr uint32_t kMsgChangedCaption = 0x1000022E;
constexpr uint32_t kMsgDeleteWord = 0x10000037;
constexpr uint32_t kMsgConfirm = 0x100002D6;
constexpr int kMsgPasteTitle = 0x10000282;
constexpr int kTargetWritable = 8;

QWidget* W(void* owner) { return static_cast<QWidget*>(owner); }
// Cuts the key off a headword for showing: "abc\tABC" has its tab at 3 and gives "ABC". Without a
// tab the whole text is shown.
std::u16string Display(const char16_t* headword) {
    std::u16string s(headword);
    const size_t tab = s.find(u'\t');
    return tab == std::u16string::npos ? s : s.substr(tab + 1);
}
}  // namespace

QARN_SEAM("SetTranslationPopup", [] { return g_popup == &g_no_popup; });

MultiQarn* TJEditorQtHost::ActiveGroup() { return GetUIMainActiveGroup(); }

bool TJEditorQtHost::EditInFirstWritable() { return EditInHoldingDictionaryFlag; }

// The default of 1 keeps the marking on until the setting is stored as 0.
bool TJEditorQtHost::MarkChangedTexts() { return AppProfile().ReadInteger(u"Common", u"OldJEdit", 1) != 0; }

// Answers 0 for move and 1 for copy. Any other way out of the dialog gives -1, on which the
// controller abandons the edit.
int TJEditorQtHost::AskMoveOrCopy(void* owner) {
    const int answer = ShowChoiceDialog(W(owner), GetResText(kMsgMoveTitle), GetResText(kMsgMoveText),
                                        GetResText(kMsgMove), GetResText(kMsgCopy), 0);
    return answer == kChoiceFirstButton ? 0 : answer == kChoiceSecondButton ? 1 : -1;
}

void TJEditorQtHost::ShowChanged(int text) {
    MsgBox(nullptr, GetResText(static_cast<uint32_t>(text)), GetResText(kMsgChangedCaption), kMbOk);
}

void TJEditorQtHost::ShowActiveError(void* owner) { ShowGroupDicError(W(owner), ActiveGroup()); }

void TJEditorQtHost::ShowError(void* owner, int code, const char16_t* argument) {
    ShowDicOpenError(W(owner), code, argument, nullptr);
}

bool TJEditorQtHost::ConfirmDelete(void* owner, const char16_t* headword, int index) {
    // The entry the dialog was opened on, by name and dictionary.
    std::u16string text = GetResText(kMsgDeleteWord);
    text += u"\n\n" + Display(headword);
    // With no group or an index outside it, the question names just the headword.
    if (MultiQarn* group = ActiveGroup(); group && index >= 0 && index < group->Count())
        text += u"\n" + group->HeadingName(index).ToWideString();
    return MsgBox(W(owner), text.c_str(), GetResText(kMsgConfirm), kMbYesNo | kMbIconQuestion) == kIdYes;
}

bool TJEditorQtHost::ChooseDic(void* owner, const char16_t* headword, int* index, int title, bool* deleted) {
    return ChooseDictionary(W(owner), ActiveGroup(), headword, index, title, -1, false, deleted);
}

int TJEditorQtHost::Merge(void* owner, const char16_t* headword, int index, Japa* entry) {
    return MergeWordDialog(owner, headword, index, entry, true);
}

bool TJEditorQtHost::ChoosePasteDic(void* owner, const char16_t* word, int* index) {
    return ChooseDictionary(W(owner), ActiveGroup(), word, index, kMsgPasteTitle, kTargetWritable, true, nullptr);
}

JLink* TJEditorQtHost::PasteClipboardObject(DicOwner* dictionary) {
    return PasteObjectWithOle(dictionary, -1, 0, false);
}

void TJEditorQtHost::Notify(void* owner, const char16_t* headword) {
    // The message goes to the top-level window around the owner. A receiver that keeps the
    // headword must copy it, since the pointer is good only during the call.
    QWidget* window = owner ? W(owner)->window() : nullptr;
    if (window) SendAppMessage(window, kWordChangedMessage, 0, reinterpret_cast<intptr_t>(headword));
}

void TJEditorQtHost::RecordHistory(const char16_t* headword, int kind) { EditHistory().Record(headword, kind); }

TTranslationPopup& TranslationPopup() { return *g_popup; }
// Null brings back the pop-up that does nothing. The pointer is borrowed, so the pop-up must
// outlive its use here.
void SetTranslationPopup(TTranslationPopup* popup) { g_popup = popup ? popup : &g_no_popup; }

// Index -1 without a choice makes the controller search the active group: a word found there opens
// for editing, any other starts as new with empty texts.
int RegisterPopupWord(const char16_t* text) { return EditWordDialog(nullptr, text, -1, nullptr, false, true); }

void InstallWordEditing() {
    // Static because SetJEditorHost keeps the bare pointer, which must stay valid after this
    // function returns.
    static TJEditorQtHost host;
    SetJEditorHost(&host);
    InstallEditWordDialog();
}
