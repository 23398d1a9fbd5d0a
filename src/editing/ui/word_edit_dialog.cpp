/*
 * Runs the modal dialog in which one dictionary entry is edited, either for a group of
 * dictionaries or for a single one. ShowDialog creates it, hands over state, record and modified
 * flag, and then runs it. Showing loads the record into the fields and notes their starting
 * values, against which changes are judged. Closing passes through done(), which checks the input
 * and writes the fields back on OK, or asks before changes are dropped. The event filter catches
 * keys, Ctrl+clicks and dropped files before the fields see them, and the shared labeling menu is
 * held while the dialog is visible.
 */
#include "editing/ui/word_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop/help.h"
#include "desktop/ui/edit_keys.h"
#include "desktop/ui/ime_edit.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/jlink.h"
#include "dictionary/kstr.h"
#include "editing/ui/edit_file_helper.h"
#include "editing/ui/edit_helper.h"
#include "editing/ui/edit_object_dialog.h"
#include "editing/ui/entry_text_keys.h"
#include "editing/ui/labeling_menu.h"
#include "editing/ui/word_edit_host.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/choice_dialog.h"
#include "foundation/ui/edit_access.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/screens.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"
#include "langproc/word_char.h"
#include "platform/ui/app_message.h"
#include "render/font_attr.h"
#include "render/hyper_link.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"

namespace {

QString Q(const __tnstrW& s) { return QString::fromStdU16String(s.ToWideString()); }
QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }
// A null target is skipped, so StoreRecord can be used on a record that lacks some of its texts.
void Put(__tnstrW* to, const QString& s) {
    if (!to) return;
    const std::u16string text = s.toStdU16String();
    *to = text.c_str();
}
std::u16string U(const QString& s) { return s.toStdU16String(); }

constexpr uint32_t kMsgTitle = 0x100002D0;
// The translation's look-up: up to 100 words over the caret's line and ten
// lines after it.
constexpr uint32_t kTranslateScope = 0xA0064;
constexpr uint32_t kMsgExisting = 0x100002D1;
constexpr uint32_t kMsgNew = 0x100002D2;
constexpr uint32_t kMsgEmptyWord = 0x10000228;
constexpr uint32_t kMsgLongWord = 0x100000F4;
constexpr uint32_t kMsgEmptyEntry = 0x10000229;
constexpr uint32_t kMsgDiscard = 0x10000293;
constexpr uint32_t kMsgExistsTitle = 0x100001E5;
constexpr uint32_t kMsgExistsText = 0x100001E4;
constexpr uint32_t kMsgMerge = 0x100001E2;
constexpr uint32_t kMsgOverwrite = 0x100001E3;
constexpr uint32_t kMergeFlags = 0x7FFF0000;
// The answers of ShowChoiceDialog for its first button (merge) and second button (overwrite);
// CheckInput takes any other answer as a cancel.
constexpr int kChoiceFirstButton = 161;
constexpr int kChoiceSecondButton = 162;

int Profile(const char16_t* name, int def) { return AppProfile().ReadInteger(u"JEdit", name, def); }

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

// A row of a label and one field.
QWidget* Row(QWidget* parent, QLabel* label, QWidget* field, QBoxLayout** layout) {
    // The common label width lines up the fields of the rows, and the buddy lets the label's Alt
    // key move the focus to the field. A caller that passes `layout` can add more widgets to the
    // row later.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    label->setMinimumWidth(90);
    label->setBuddy(field);
    h->addWidget(label);
    h->addWidget(field, 1);
    if (layout) *layout = h;
    return row;
}

// Strips control characters from a one-line field as it changes.
void StripField(QLineEdit* field) {
    // StripControlChars works in place on the buffer. When it reports no change the field is left
    // alone, since setText would drop the undo history and move the caret to the end.
    std::u16string text = U(field->text());
    if (!StripControlChars(text.data())) return;
    const int caret = field->cursorPosition();
    field->setText(QString::fromUtf16(text.c_str()));
    // The text may have become shorter than the old caret position, hence the limit. setText does
    // not emit textEdited, so the handlers that call this are not entered again.
    field->setCursorPosition(std::min(caret, static_cast<int>(field->text().size())));
}

}  // namespace

// Only builds and connects the widgets. Contents, fonts and the visibility of rows wait for
// showEvent, because the record and the state are handed over after construction.
TJEditDialog::TJEditDialog(QWidget* owner, Qarn* dictionary, MultiQarn* group)
    : QDialog(owner), dictionary_(dictionary), group_(group) {
    setObjectName("JEditDialog");
    resize(624, 375);
    setSizeGripEnabled(true);
    QFont form(QStringLiteral("Meiryo UI"));
    form.setPixelSize(12);
    setFont(form);

    auto* layout = new QVBoxLayout(this);
    auto line = [&](const char* name) {
        // Keeps its selection and input-method state across focus changes.
        auto* e = new TTntImeEdit(this);
        e->setObjectName(name);
        return e;
    };
    word_ = line("edWord");
    keyword_ = line("edKeyword");
    pron_ = line("edPron");
    wordRow_ = Row(this, Label("見出語(&W)", this), word_, nullptr);
    keywordRow_ = Row(this, Label("ｷｰﾜｰﾄﾞ(&K)", this), keyword_, nullptr);
    pronLabel_ = Label("発音記号(&P)", this);
    pronRow_ = Row(this, pronLabel_, pron_, &pronLayout_);
    layout->addWidget(wordRow_);
    layout->addWidget(keywordRow_);
    layout->addWidget(pronRow_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("Splitter1");
    // Keeps either panel from being dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    // A panel of the splitter: a label over its memo.
    auto panel = [&](QWidget* box, const char* label, const char* name, QBoxLayout** layout, QLabel** caption) {
        *layout = new QVBoxLayout(box);
        (*layout)->setContentsMargins(0, 0, 0, 0);
        *caption = Label(label, box);
        auto* memo = new TTntImeMemo(box);
        memo->setObjectName(name);
        (*caption)->setBuddy(memo);
        (*layout)->addWidget(*caption);
        (*layout)->addWidget(memo, 1);
        return memo;
    };
    auto* top = new QWidget(splitter_);
    japa_ = panel(top, "訳語(&J)", "edJapa", &japaLayout_, &japaLabel_);
    // Holds the example, the level row and the buttons together, so the saved ExpHeight is the
    // height of all three.
    bottom_ = new QWidget(splitter_);
    bottom_->setObjectName("pnBottom");
    exp_ = panel(bottom_, "用例(&X)", "edExp", &expLayout_, &expLabel_);
    for (QPlainTextEdit* memo : {japa_, exp_}) memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Common\IMECtrl: the translation (1) and the example (2) open the
    // input method when they get the focus.
    if (AppProfile().GetInputFlags(1) & 2) static_cast<TTntImeMemo*>(japa_)->SetImeMode(TImeMode::Open);
    // The casts hold because `panel` creates both memos as TTntImeMemo.
    if (AppProfile().GetInputFlags(2) & 2) static_cast<TTntImeMemo*>(exp_)->SetImeMode(TImeMode::Open);

    levelLayout_ = new QHBoxLayout;
    level_ = new QComboBox(bottom_);
    level_->setObjectName("cbLevel");
    // Item 0 means no level, so the list index is the level itself. The range 0 to 15 fits the low
    // four bits of an entry's attribute.
    level_->addItem(QString::fromUtf8("なし"));
    for (int i = 1; i <= 15; ++i) level_->addItem(QString::number(i));
    levelLabel_ = Label("単語ﾚﾍﾞﾙ(&V)", bottom_);
    levelLabel_->setBuddy(level_);
    memory_ = new QCheckBox(QString::fromUtf8("暗記必須(&M)"), bottom_);
    memory_->setObjectName("cbMemory");
    dic_ = new QComboBox(bottom_);
    dic_->setObjectName("cbDic");
    dicLabel_ = Label("登録先辞書(&R)", bottom_);
    dicLabel_->setBuddy(dic_);
    fixDic_ = new QCheckBox(QString::fromUtf8("辞書固定(&F)"), bottom_);
    fixDic_->setObjectName("cbDicFix");
    levelLayout_->addWidget(levelLabel_);
    levelLayout_->addWidget(level_);
    levelLayout_->addWidget(memory_);
    levelLayout_->addWidget(dicLabel_);
    levelLayout_->addWidget(dic_, 3);
    levelLayout_->addWidget(fixDic_);
    // Takes the room of a hidden dictionary list.
    levelLayout_->addStretch(1);
    expLayout_->addLayout(levelLayout_);

    buttonLayout_ = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), bottom_);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default, and one with the focus would take over Enter.
        // With that off, OK remains the default button.
        b->setAutoDefault(false);
        return b;
    };
    editObject_ = button("btnEditObject", "ｵﾌﾞｼﾞｪｸﾄ編集(&B)");
    delete_ = button("btnDelete", "単語削除(&D)...");
    ok_ = button("btnOk", "OK");
    ok_->setDefault(true);
    cancel_ = button("btnCancel", "Cancel");
    help_ = button("btnHelp", "Help");
    buttonLayout_->addWidget(editObject_);
    buttonLayout_->addWidget(delete_);
    buttonLayout_->addStretch(1);
    buttonLayout_->addWidget(ok_);
    buttonLayout_->addWidget(cancel_);
    buttonLayout_->addWidget(help_);
    expLayout_->addLayout(buttonLayout_);
    // Fixes the order of the panels: index 0 is the translation and index 1 the bottom part. The
    // stretch factors below and setSizes in showEvent rely on it.
    splitter_->addWidget(top);
    splitter_->addWidget(bottom_);
    // When the dialog grows, the added height goes to the translation and the bottom part keeps
    // its own.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    layout->addWidget(splitter_, 1);

    // The buttons call done() directly. Esc and the window's close button reach it too, through
    // QDialog::reject, so the checks there cover them as well.
    connect(ok_, &QPushButton::clicked, this, [this] { done(kEditResultOk); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help_, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kJEditHelpContext); });
    connect(editObject_, &QPushButton::clicked, this, [this] { EditObjects(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteClicked(); });
    // textEdited comes from the user's typing and not from setText, so loading a record does not
    // recompute its keyword. A changed headword also cancels an earlier merge, and CheckInput
    // looks for an existing entry again.
    connect(word_, &QLineEdit::textEdited, this, [this] {
        merged_ = false;
        StripField(word_);
        FillKeyword();
    });
    connect(keyword_, &QLineEdit::textEdited, this, [this] { StripField(keyword_); });
    // Works only because eventFilter leaves the space key out when it claims Ctrl combinations for
    // the fields.
    auto* translate = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space), this);
    translate->setObjectName("actGoogleTrans");
    connect(translate, &QShortcut::activated, this, [this] { Translate(); });

    for (QWidget* field : std::initializer_list<QWidget*>{word_, keyword_, pron_, japa_, exp_}) {
        field->installEventFilter(this);
        InstallEditKeys(field);
    }
    // A memo receives its mouse and drag events at the viewport, so the filter has to watch that
    // too; keys arrive at the memo itself.
    for (QPlainTextEdit* memo : {japa_, exp_}) memo->viewport()->installEventFilter(this);
    for (QLineEdit* field : {word_, keyword_, pron_}) field->setAcceptDrops(true);
    editObject_->setEnabled(false);
}

// Gives the labeling menu back if the dialog goes away without a hideEvent having done so.
TJEditDialog::~TJEditDialog() {
    if (labelsHeld_) ReleaseLabelingMenu();
}

// To be called before the dialog is shown: showEvent takes the title, the delete button's
// visibility and the selected dictionary from the values stored here.
void TJEditDialog::Setup(int state, bool fixed, int index) {
    state_ = state;
    startIndex_ = index;
    if (group_) {
        fixDic_->setChecked(fixed);
        if (index >= 0) {
            // The list is filled at showing; keep the choice till then.
            while (dic_->count() <= index && index < group_->Count()) dic_->addItem(QString());
            // For index 2 an empty list has three blank items by now, so row 2 exists. An index
            // beyond the group adds no items and selects nothing.
            if (index < dic_->count()) dic_->setCurrentIndex(index);
        }
    }
    editObject_->setEnabled(TargetDictionary() != nullptr);
}

// A dictionary given on its own comes before the group. In a group it is the one the dialog was
// opened on, not the one now chosen in the list; with neither, the answer is null.
DicOwner* TJEditDialog::TargetDictionary() const {
    if (dictionary_) return dictionary_;
    return group_ && startIndex_ >= 0 ? group_->Dic(startIndex_) : nullptr;
}

// Runs at each showing and overwrites the fields. The record's five text pointers are dereferenced
// without a test, so they must be set.
void TJEditDialog::LoadRecord() {
    if (!record_) return;
    word_->setText(Q(*record_->word));
    keyword_->setText(Q(*record_->keyword));
    pron_->setText(Q(*record_->pronunciation));
    japa_->setPlainText(Q(*record_->translation));
    exp_->setPlainText(Q(*record_->example));
    // The mask keeps the index inside the list's 16 items: a level of 18 would select 2.
    level_->setCurrentIndex(record_->level & 0x0F);
    memory_->setChecked(record_->memory);
}

// Writes straight into the caller's record, so it runs only after CheckInput has agreed. The
// keyword is written even when its row is hidden.
void TJEditDialog::StoreRecord() {
    if (!record_) return;
    Put(record_->word, word_->text());
    Put(record_->keyword, keyword_->text());
    Put(record_->pronunciation, pron_->text());
    Put(record_->translation, japa_->toPlainText());
    Put(record_->example, exp_->toPlainText());
    record_->level = level_->currentIndex();
    record_->memory = memory_->isChecked();
}

void TJEditDialog::ReadEntry(Japa& entry) const {
    Put(&entry.translation, japa_->toPlainText());
    Put(&entry.example, exp_->toPlainText());
    Put(&entry.pronunciation, pron_->text());
    // The level takes the low four bits and the memory tick is 0x20: level 3 with the tick gives
    // 0x23. WriteEntry takes the two apart again.
    entry.attribute = static_cast<uint8_t>(level_->currentIndex() | (memory_->isChecked() ? 0x20 : 0));
}

void TJEditDialog::WriteEntry(const Japa& entry) {
    japa_->setPlainText(Q(entry.translation));
    exp_->setPlainText(Q(entry.example));
    pron_->setText(Q(entry.pronunciation));
    level_->setCurrentIndex(entry.attribute & 0x0F);
    memory_->setChecked((entry.attribute & 0x20) != 0);
}

// Replaces the keyword by the language processor's normalised headword, including one typed by
// hand. Without a group or a processor the keyword stays as it is.
void TJEditDialog::FillKeyword() {
    TLangProc* proc = group_ ? group_->GetLangProc() : nullptr;
    if (!proc) return;
    const std::u16string word = U(word_->text());
    keyword_->setText(Q(proc->Normalize(word.c_str())));
}

// True at once if the caller carried over an earlier change. Otherwise the texts are compared with
// those noted at the end of showEvent; the level, the memory tick and the objects do not count,
// the last being reported by objectsChanged_.
bool TJEditDialog::IsModified() const {
    if (carried_) return true;
    if (word_->text() != initialWord_ || keyword_->text() != initialKeyword_) return true;
    Japa now;
    ReadEntry(now);
    return now.translation.view() != initialEntry_.translation.view() ||
           now.example.view() != initialEntry_.example.view() ||
           now.pronunciation.view() != initialEntry_.pronunciation.view();
}

// Answers -1 while the list is empty, as it is without a group.
int TJEditDialog::ChosenIndex() const { return dic_->currentIndex(); }
bool TJEditDialog::FixedChecked() const { return fixDic_->isChecked(); }

// The order matters: the record is loaded before the caret is placed, the window position is
// restored before the splitter is divided, and the starting values are noted last.
void TJEditDialog::showEvent(QShowEvent* e) {
    LoadRecord();
    keywordRow_->setVisible(Profile(u"KeywordVisible", 0) != 0);
    pronRow_->setVisible(Profile(u"PronVisible", 1) != 0);
    const bool wantTabs = Profile(u"WantTabs", 0) != 0;
    wantReturns_ = Profile(u"WantReturns", 0) != 0;
    // Without WantTabs the Tab key moves on to the next field instead of inserting a tab.
    for (QPlainTextEdit* memo : {japa_, exp_}) memo->setTabChangesFocus(!wantTabs);
    const int caretPos = Profile(u"InitCaretPos", 1);
    if (caretPos == 0) japa_->moveCursor(QTextCursor::Start);
    if (caretPos == 1) japa_->moveCursor(QTextCursor::End);
    ApplyFieldFonts();
    if (group_) {
        // Removes the blank placeholders from Setup. Clearing loses the selection as well, so it
        // is restored from startIndex_.
        dic_->clear();
        for (int i = 0; i < group_->Count(); ++i) dic_->addItem(Q(FormatFileName12(group_->HeadingName(i).c_str())));
        if (startIndex_ >= 0 && startIndex_ < dic_->count()) dic_->setCurrentIndex(startIndex_);
    } else {
        dic_->hide();
        dicLabel_->hide();
        fixDic_->hide();
    }
    memory_->setVisible(AppProfile().GetOldMem());
    setWindowTitle(Res(kMsgTitle) + " : " + Res(state_ == 0 ? kMsgNew : kMsgExisting));
    delete_->setVisible(state_ != 0);
    LoadFormPosByName(u"JEdit", this);
    const int expHeight = Profile(u"ExpHeight", -1);
    if (expHeight > 0) {
        // The dialog's height stands in while the splitter has none yet. With 300 in total and 120
        // saved, the panels get 180 and 120; the translation is asked for at least 40.
        const int total = splitter_->height() > 0 ? splitter_->height() : height();
        splitter_->setSizes({std::max(40, total - expHeight), expHeight});
    }
    // labelsHeld_ pairs each acquire with one release, even if the dialog is shown twice without
    // being hidden between.
    if (!labelsHeld_) {
        AcquireLabelingMenu();
        labelsHeld_ = true;
    }
    // Noted from the widgets and not from the record: a memo turns CR LF into a plain line feed,
    // which would otherwise look like an edit.
    initialWord_ = word_->text();
    initialKeyword_ = keyword_->text();
    ReadEntry(initialEntry_);
    japa_->setFocus();
    QDialog::showEvent(e);
}

void TJEditDialog::hideEvent(QHideEvent* e) {
    if (labelsHeld_) {
        ReleaseLabelingMenu();
        labelsHeld_ = false;
    }
    SaveFormPosByName(u"JEdit", this);
    // The value that showEvent reads back to divide the splitter.
    AppProfile().WriteInteger(u"JEdit", u"ExpHeight", bottom_->height());
    AppProfile().WriteInteger(u"JEdit", u"ExpTop", bottom_->y());
    QDialog::hideEvent(e);
}

// Gives four of the fields their display fonts, each picked by its bit. The keyword field is not
// in the table and keeps the dialog's font.
void TJEditDialog::ApplyFieldFonts() {
    struct Field {
        QWidget* control;
        unsigned bits;
        bool single;
    } fields[] = {{word_, 0x10, true}, {pron_, 0x08, true}, {japa_, 0x01, false}, {exp_, 0x02, false}};
    for (const Field& f : fields) {
        int normalBit = 0;
        const TFontAttr& record = ItemFontRecord(f.bits, &normalBit);
        QFont font = this->font();
        SetFontFromData(font, record, (SquFonts().normalSize & normalBit) != 0);
        f.control->setFont(font);
        if (f.single) {
            const QFontMetrics metrics(font);
            // The one-line fields need a height to match their font: with a font height of 16 and
            // a descent of 3 it is 23 pixels.
            f.control->setFixedHeight(metrics.height() + metrics.descent() + 4);
        }
    }
}

// Answers whether the dialog may close with its present contents. A refused field gets a message
// and the focus. For a deletion only the headword is checked, as the rest will not be stored.
bool TJEditDialog::CheckInput(bool deleting) {
    const std::u16string title = U(Res(kMsgTitle));
    if (word_->text().isEmpty()) {
        MsgBox(this, GetResText(kMsgEmptyWord), title.c_str(), kMbOk | kMbIconWarning);
        word_->setFocus();
        return false;
    }
    const std::u16string w = U(word_->text());
    const CodeContext* context = group_ ? group_->codeContext() : dictionary_ ? dictionary_->code_context() : nullptr;
    kstr key(w.c_str(), context);
    const uint8_t* bytes = key.GetKey();
    // The limit applies to the encoded key, in bytes, and not to the number of characters typed. A
    // headword that yields no key at all is refused with the same message.
    if (!bytes || std::strlen(reinterpret_cast<const char*>(bytes)) > kMaxEditKeyBytes) {
        MsgBox(this, GetResText(kMsgLongWord), title.c_str(), kMbOk);
        word_->setFocus();
        return false;
    }
    if (!deleting) {
        Japa fields;
        ReadEntry(fields);
        // An entry without any text is still accepted if it has objects attached.
        const bool noObjects = !record_ || !record_->objects || record_->objects->Count() == 0;
        if (fields.IsEmpty() && noObjects) {
            MsgBox(this, GetResText(kMsgEmptyEntry), title.c_str(), kMbOk | kMbIconWarning);
            japa_->setFocus();
            return false;
        }
    }
    // After a merge the user has already answered the question below, so the next OK goes through.
    if (!group_ || merged_) return true;
    // Only a headword that differs from the record's is looked up; the entry the dialog was opened
    // on would otherwise be reported as its own duplicate.
    if (deleting || !record_ || word_->text() == Q(*record_->word)) return true;
    const int chosen = dic_->currentIndex();
    const __tnstrW headword = JoinKeyWord(w.c_str(), U(keyword_->text()).c_str());
    Japa stored;
    // Any result but 1 is taken as no such entry in the chosen dictionary.
    if (group_->ReadWordAt(headword.c_str(), &stored, chosen) != 1) return true;
    const int answer = ShowChoiceDialog(this, GetResText(kMsgExistsTitle), GetResText(kMsgExistsText),
                                        GetResText(kMsgMerge), GetResText(kMsgOverwrite), 0);
    // Overwriting needs nothing more here: the fields go on to the record as typed. Closing the
    // question without a choice returns to the editing.
    if (answer == kChoiceSecondButton) return true;
    if (answer != kChoiceFirstButton) return false;
    merged_ = true;
    Japa typed;
    ReadEntry(typed);
    Qarn* target = group_->Dic(chosen);
    // The typed entry is merged into the stored one, and `stored` then supplies both the objects
    // and the field texts below.
    stored.Merge(typed, nullptr, target, kMergeFlags, nullptr);
    // The record's own objects are taken out for a moment so that the stored ones can go in ahead:
    // stored A and B with a typed C end as A, B, C. Detaching from the front keeps their order.
    if (record_->objects) {
        // Copies of the stored objects go first, in their order.
        std::vector<JLink*> typedObjects;
        while (record_->objects->Count() > 0) typedObjects.push_back(record_->objects->Detach(0));
        // `stored` is a local, so the record gets clones made for the target dictionary. A
        // negative answer from Add means the list did not take the object, which must then be
        // deleted here.
        for (int i = 0; i < stored.objects.Count(); ++i)
            if (JLink* copy = stored.objects.Get(i)->CloneFor(target); copy && record_->objects->Add(copy) < 0)
                delete copy;
        for (JLink* object : typedObjects)
            if (record_->objects->Add(object) < 0) delete object;
    }
    WriteEntry(stored);
    // Refuses although the merge went through, so the dialog stays open with the merged text. The
    // next OK passes at the merged_ test above.
    return false;
}

// Returning without calling QDialog::done keeps the dialog open. A delete skips the question about
// lost changes, since DeleteClicked has already checked and stored the fields.
void TJEditDialog::done(int result) {
    if (result == kEditResultOk) {
        if (!CheckInput(false)) return;
        StoreRecord();
    } else if (result != kEditResultDelete && IsModified()) {
        const std::u16string caption = U(windowTitle());
        if (MsgBox(this, GetResText(kMsgDiscard), caption.c_str(), kMbYesNo | kMbIconQuestion | kMbDefButton2) !=
            kIdYes)
            return;
    }
    QDialog::done(result);
}

void TJEditDialog::DeleteClicked() {
    // The controller asks before it erases, naming the entry the dialog was
    // opened on (the word field may name another one by now).
    if (!CheckInput(true)) return;
    // Has to be done here, because done() stores the record only for OK.
    StoreRecord();
    done(kEditResultDelete);
}

void TJEditDialog::EditObjects() {
    DicOwner* target = TargetDictionary();
    if (!target || !record_ || !record_->objects) return;
    // The object dialog runs with the labeling menu released, and it is taken back afterwards.
    // labelsHeld_ stays set throughout, so both calls are made or neither is.
    if (labelsHeld_) ReleaseLabelingMenu();
    TEditObjectDialog objects(this, record_->objects, target);
    objects.exec();
    if (labelsHeld_) AcquireLabelingMenu();
    // The object dialog was given the record's own list, so its changes are already in the record;
    // the flag passes the news on to ShowDialog.
    if (objects.modified()) objectsChanged_ = true;
}

QWidget* TJEditDialog::FocusedField() const {
    QWidget* focus = focusWidget();
    for (QWidget* field : std::initializer_list<QWidget*>{word_, keyword_, pron_, japa_, exp_})
        if (focus == field) return field;
    return nullptr;
}

// Looks for a text in three steps, each tried only if the one before found none: the selection,
// the language processor's range from the caret's word on, and the plain word around the caret.
void TJEditDialog::Translate() {
    QWidget* field = FocusedField();
    if (!field) return;
    TEditFileHelper edit(field);
    std::u16string text = edit.SelectedText();
    if (text.empty() && group_) {
        // The processor's word range at the caret, over the caret's line
        // and up to ten lines after it, from the caret's word on.
        __tnstrW found;
        int wordOffset = 0, caretOffset = 0, length = 0;
        // The range may begin before the caret's word: for "a quick fox" and a word offset of 2
        // the text is "quick fox". The clamp keeps substr from throwing on an offset outside the
        // string.
        if (edit.GetCaretWord(found, kTranslateScope, 1, &wordOffset, &caretOffset, group_, &length))
            text = std::u16string(found.view().substr(
                static_cast<size_t>(std::clamp(wordOffset, 0, static_cast<int>(found.view().size())))));
    }
    if (text.empty()) {
        // Without a group (an entry outside the active group), or with the
        // caret just after the text's last word: the word at the caret.
        EditAccess access(field);
        const QString all = access.Text();
        // Both ends start at the caret and move outwards over word characters. In "see cat now"
        // with the caret at 5 they stop at 4 and 7, which gives "cat".
        int from = access.Caret(), to = from;
        while (from > 0 && IsWordChar(all[from - 1].unicode())) --from;
        while (to < all.size() && IsWordChar(all[to].unicode())) ++to;
        text = U(all.mid(from, to - from));
    }
    if (text.empty()) return;
    // Below the caret by the field font's line height and 2 pixels.
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int below = QFontMetrics(field->font()).lineSpacing() + 2;
    const QPoint at = field->mapToGlobal(QPoint(caret.left(), caret.top() + below));
    TranslationPopup().Show(this, at, text.c_str());
}

// Returns true when the key has been used up here; false lets the field handle it as usual.
bool TJEditDialog::FieldKey(QWidget* field, QKeyEvent* key) {
    // The keypad modifier is masked out, so Enter on the number pad counts as unmodified.
    const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool memo = field == japa_ || field == exp_;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // With WantReturns, Ctrl+Enter means OK and plain Enter makes a new line; without it, plain
    // Enter means OK. The key is used up even if done() refuses to close, so no line break slips
    // into the text.
    if (enter && memo) {
        if (m == Qt::ControlModifier && wantReturns_) {
            done(kEditResultOk);
            return true;
        }
        if (m == Qt::NoModifier && !wantReturns_) {
            done(kEditResultOk);
            return true;
        }
        return false;
    }
    if (memo && m == Qt::ControlModifier) {
        switch (key->key()) {
            case Qt::Key_B: ToggleMemoTag(field, kBoldUnwrap, u"<b>", u"</b>"); return true;
            case Qt::Key_I: ToggleMemoTag(field, kItalicUnwrap, u"<i>", u"</i>"); return true;
            case Qt::Key_U: ToggleMemoTag(field, kUnderlineUnwrap, u"<u>", u"</u>"); return true;
            case Qt::Key_E: PasteAsLink(field); return true;
            // Tries to paste an image as an object first, in the translation of a group's entry
            // only. If that fails, false leads to the memo's ordinary paste.
            case Qt::Key_V:
                if (field == japa_ && group_ && startIndex_ >= 0 && record_ &&
                    PasteImageAsObject(field, TargetDictionary(), record_->objects))
                    return true;
                return false;
            default: break;
        }
    }
    if (memo && m == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key->key() == Qt::Key_B) {
            // The tag's string is a temporary that lives until the end of this call, so its
            // c_str() must not be kept in a variable.
            ToggleMemoTag(field, kHighlightUnwrap, HighlightOpenTag().c_str(), u"</bx>");
            return true;
        }
        if (key->key() == Qt::Key_X) {
            ToggleMemoTag(field, kExampleUnwrap, u"<ex>", u"</ex>");
            return true;
        }
    }
    if (field == pron_ && m == Qt::ControlModifier && key->key() == Qt::Key_E) {
        PasteAsLink(field);
        return true;
    }
    return false;
}

// `field` is set for events of the fields themselves and `viewport` for those that reach a memo's
// inner area. Returning true keeps an event from the widget; the rest goes on to QDialog.
bool TJEditDialog::eventFilter(QObject* watched, QEvent* e) {
    QWidget* field = nullptr;
    for (QWidget* f : std::initializer_list<QWidget*>{word_, keyword_, pron_, japa_, exp_})
        if (watched == f) field = f;
    const bool viewport = watched == japa_->viewport() || watched == exp_->viewport();
    switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            if (!field) break;
            auto* key = static_cast<QKeyEvent*>(e);
            if (e->type() == QEvent::ShortcutOverride) {
                // The table's keys belong to the field, not to shortcuts.
                const Qt::KeyboardModifiers m = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
                // Accepting the override makes Qt deliver the combination to the field as a key
                // press, where FieldKey sees it. The space key is left out for the translation
                // shortcut.
                if (m & Qt::ControlModifier && key->key() != Qt::Key_Space) e->accept();
                break;
            }
            if (FieldKey(field, key)) return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(e);
            const Qt::KeyboardModifiers m = mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            // Acts on the release, when the press has already set the focus and the caret that
            // Translate works from. The event still goes on to the field.
            if ((field || viewport) && m == Qt::ControlModifier) Translate();
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The drag events derive from QDropEvent, so one cast serves both.
            auto* drag = static_cast<QDropEvent*>(e);
            if (!drag->mimeData()->hasUrls()) break;
            // Files go to the memos only; the other fields take none.
            drag->setDropAction(Qt::CopyAction);
            if (viewport)
                drag->accept();
            else
                drag->ignore();
            // Stops the field's own handling, which could otherwise accept the addresses as text.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            if (!drop->mimeData()->hasUrls()) break;
            if (viewport) {
                QStringList paths;
                for (const QUrl& url : drop->mimeData()->urls())
                    if (url.isLocalFile()) paths << url.toLocalFile();
                // The event names the viewport, while the insertion needs the memo it belongs to.
                QWidget* memo = watched == japa_->viewport() ? static_cast<QWidget*>(japa_) : exp_;
                InsertDroppedFiles(memo, paths, TargetDictionary());
                drop->acceptProposedAction();
            } else {
                drop->ignore();
            }
            return true;
        }
        default: break;
    }
    return QDialog::eventFilter(watched, e);
}

// Relays the key command to the main window and hands its answer back to the sender.
bool TJEditDialog::event(QEvent* e) {
    if (e->type() == AppMessage::EventType()) {
        auto* m = static_cast<AppMessage*>(e);
        if (m->code == kMsgJEditKeyCommand) {
            uintptr_t w = m->wParam;
            // A command with 'G' in its low byte is marked with 0x1000, so 0x47 is sent on as
            // 0x1047.
            if ((w & 0xFF) == 'G') w |= 0x1000;
            QWidget* main = MainWindowHandle();
            // Without a main window, or if this dialog is itself the main window, the answer is 0;
            // sending the message to itself would not end.
            m->result = main && main != this ? SendAppMessage(main, kMsgJEditKeyCommand, w, m->lParam) : 0;
            return true;
        }
    }
    return QDialog::event(e);
}

// `index` and `modified` carry values both ways: they prepare the dialog and are overwritten after
// it closes, whatever the result, so a cancelled edit reports its state too.
int TJDialogEditor::ShowDialog(MultiQarn* group, int* index, bool* modified) {
    TraceLogPrintf("ShowDialog-start");
    int result = 0;
    {
        TJEditDialog dialog(static_cast<QWidget*>(owner()), nullptr, group);
        dialog.Setup(state(), FixedDicFlag, *index);
        dialog.SetRecord(&record());
        dialog.SetCarriedModified(*modified);
        // Queued, so that it runs once exec() has shown the window and is processing events. With
        // the dialog as context, the call is dropped if the dialog is gone by then.
        if (bringToFront) QMetaObject::invokeMethod(&dialog, [&dialog] { ForceForegroundWindowGuarded(&dialog, true); }, Qt::QueuedConnection);
        result = dialog.exec();
        *modified = dialog.IsModified();
        FixedDicFlag = dialog.FixedChecked();
        *index = dialog.ChosenIndex();
        // The fixed index follows the choice only while the box is ticked; otherwise the earlier
        // one stays.
        if (FixedDicFlag) FixedDicIndex = *index;
        // Only ever set here, so a change reported by an earlier showing is not lost.
        if (dialog.ObjectsChanged()) objectsChanged = true;
    }
    TraceLogPrintf("ShowDialog-end:%d", result);
    return result;
}

// Registers the factory through which the editor is created without its callers knowing the
// dialog. The owner travels as void*, so it must have been passed as a QWidget* for the cast to
// hold.
void InstallEditWordDialog() {
    SetJEditorFactory([](void* owner) -> std::unique_ptr<TJEditor> {
        return std::make_unique<TJDialogEditor>(static_cast<QWidget*>(owner), GetJEditorHost());
    });
}
