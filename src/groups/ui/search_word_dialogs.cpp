/*
 * Runs the two full-text search dialogs, a simple one with three patterns and an extended one with
 * two patterns, verbs and an and/or join. Their common base copies the dictionary selection and
 * the advanced values out of the settings, lets the sub-dialogs change the copies, and writes them
 * back in StoreShared. Controls are built in the constructor, loaded on the first show and stored
 * on accept. The label menu is held only while a dialog is visible. A result of 0xFFFF tells the
 * caller that the user pressed the button to switch dialogs.
 */
#include "groups/ui/search_word_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/transfer.h"
#include "groups/dic_group.h"
#include "groups/main_search.h"
#include "groups/ui/groups_ui_common.h"
#include "groups/ui/label_menu.h"
#include "groups/ui/search_adv_dialogs.h"
#include "platform/ui/app_message.h"
#include "render/text_fold.h"
#include "render/ui/item_font.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kMsgNoPattern = 0x100002C4;
constexpr uint32_t kMsgNoDictionary = 0x10000215;
constexpr uint32_t kMsgBadCombination = 0x1000026C;
constexpr uint32_t kMsgExtendedCaption = 0x10000306;

// The last initial part handed to the extended dialog in this run (0 none).
int g_lastInitialPart = 0;

// The position in this list is the verb value itself: it is stored in the slot's verb, and accept
// compares it with the SearchPatternSlot constants. Reordering the texts would change the meaning
// of stored searches.
const char16_t* const kVerbs[6] = {u"を含む", u"で始まる", u"で終わる", u"を含まない", u"で始まらない", u"で終わらない"};

int GroupDicCount() {
    DicNames names;
    AppGroups().ReadSel(names, false);
    return names.Count();
}

// Only bits of dictionaries that the group has are counted. With three dictionaries, bits 0 to 2
// matter and a set bit 5 does not make a choice. The "all" flag answers before the group is read,
// so it passes even for an empty group.
bool AnyGroupDicChosen(const DicSelection& s) {
    if (s.all) return true;
    const int count = std::min(GroupDicCount(), DicSet::kMaxDics);
    for (int i = 0; i < count; ++i)
        if (s.mask.Has(i)) return true;
    return false;
}

// Spaces count as text here; nothing is trimmed.
bool IsEmptyPattern(const QComboBox* box) { return box->currentText().isEmpty(); }

}  // namespace

// --- shared -----------------------------------------------------------------

TSearchWordDialogBase::TSearchWordDialogBase(QWidget* owner, SearchWordSettings& settings)
    : QDialog(owner), settings_(settings) {
    // The dialog works on these copies, so cancelling leaves the dictionary choice and advanced
    // values in the settings as they were.
    selection_.all = settings.allDics ? 1 : 0;
    selection_.mask = settings.dics;
    advanced_ = AdvancedOf(settings);
}

// Holds the label menu once per visible period: the flag makes a further call do nothing until
// hideEvent has released it. The boxes must be editable, since their line edits are what is handed
// over.
void TSearchWordDialogBase::AcquireLabelMenu(QComboBox* const* boxes, int count) {
    if (labelMenu_) return;
    QWidget* edits[3] = {};
    for (int i = 0; i < count && i < 3; ++i) edits[i] = boxes[i]->lineEdit();
    LabelMenuSource().Acquire(edits, count);
    labelMenu_ = true;
}

// Hiding is common to every way the dialog closes, so the release sits here rather than in accept
// and reject. The flag keeps Release paired with an earlier Acquire.
void TSearchWordDialogBase::hideEvent(QHideEvent* event) {
    if (labelMenu_) LabelMenuSource().Release();
    labelMenu_ = false;
    QDialog::hideEvent(event);
}

// Creates the controls common to both dialogs but places none of them. The switch button and the
// font check box are left unconnected, because each derived dialog gives them its own handler; a
// new derived dialog has to connect and lay them out as well.
void TSearchWordDialogBase::MakeButtons() {
    btnOk_ = NewButton(this, "btnOk", u"OK");
    btnOk_->setDefault(true);
    btnCancel_ = NewButton(this, "btnCancel", u"キャンセル");
    btnDicSelect_ = NewButton(this, "btnDicSelect", u"辞書の選択(&D)...");
    btnAdvanced_ = NewButton(this, "btnAdvanced", u"詳細設定(&V)...");
    btnChangeType_ = NewButton(this, "btnChangeType", u"切り替え(&T)");
    btnHelp_ = NewButton(this, "btnHelp", u"ヘルプ(&H)");
    cbItemClear_ = NewCheck(this, "cbItemClear", u"フォントを戻す(&F)");
    // QDialog::accept is virtual, so this reaches the checks in the derived accept.
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDicSelect_, &QPushButton::clicked, this, &TSearchWordDialogBase::btnDicSelectClick);
    connect(btnAdvanced_, &QPushButton::clicked, this, &TSearchWordDialogBase::btnAdvancedClick);
    connect(btnHelp_, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, helpContext_); });
}

// Bold marks a button whose sub-dialog holds something other than the default. The advanced values
// go into a scratch settings object because IsAdvancedOff takes whole settings, and settings_ must
// not change before the dialog is accepted.
void TSearchWordDialogBase::UpdateBold() {
    SearchWordSettings probe;
    StoreAdvanced(advanced_, probe);
    SetBold(btnAdvanced_, !TMainSearch::IsAdvancedOff(probe));
    SetBold(btnDicSelect_, selection_.all == 0);
}

// The sub-dialog edits a copy, which replaces the selection only on OK; a cancelled sub-dialog
// therefore changes nothing, whatever was clicked in it.
void TSearchWordDialogBase::btnDicSelectClick() {
    DicSelection working = selection_;
    TDicSelectDialog dialog(this, &working);
    if (ExecDialog(&dialog) == QDialog::Accepted) selection_ = working;
    UpdateBold();
}

// Uses the same working copy as btnDicSelectClick. The new values stay in advanced_ until
// StoreShared, so cancelling the main dialog afterwards still discards them.
void TSearchWordDialogBase::btnAdvancedClick() {
    SearchAdvanced working = advanced_;
    TSearchWordAdvConfigDialog dialog(this, working);
    if (ExecDialog(&dialog) == QDialog::Accepted) advanced_ = working;
    UpdateBold();
}

// Writes the working copies back. The derived dialogs call it once their own values are ready to
// store, and nothing else here puts the selection or the advanced values into the settings.
void TSearchWordDialogBase::StoreShared() {
    settings_.allDics = selection_.all != 0;
    settings_.dics = selection_.mask;
    StoreAdvanced(advanced_, settings_);
}

QComboBox* TSearchWordDialogBase::NewPatternBox(const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Has to come before lineEdit is used, which is null for a box that is not editable.
    box->setEditable(true);
    // Keeps Enter from adding the typed text to the list; the history is updated by
    // HistoryFromCombo when the dialog stores its values.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(260);
    InstallEditKeys(box->lineEdit());
    return box;
}

// Chooses the font by the part searched, so that the pattern looks like the text it is to match.
// The combined bits of position 7 and the -1 of a box without a selection equal no single part, so
// they become 0 as well.
void TSearchWordDialogBase::SetPatternFont(QComboBox* box, int partBits) {
    // Parts without a view font of their own take the common one.
    const int single = partBits == kItemHeadword || partBits == kItemTranslation || partBits == kItemExample ||
                               partBits == kItemPronunciation
                           ? partBits
                           : 0;
    QFont font = box->font();
    SetItemFont(static_cast<unsigned>(single), &font, box, -1);
}

// --- simple -----------------------------------------------------------------

TSearchWordConfigDialog::TSearchWordConfigDialog(QWidget* owner, SearchWordSettings& settings, int initialPart)
    : TSearchWordDialogBase(owner, settings), initialPart_(initialPart) {
    setObjectName("SearchWordConfigDialog");
    setWindowTitle(Qs(u"全文検索"));
    MakeButtons();
    auto* grid = new QGridLayout;
    const char* names[3] = {"cbPattern", "cbPattern2", "cbPattern3"};
    const char* parts[3] = {"cbPart1", "cbPart2", "cbPart3"};
    const char16_t* labels[3] = {u"検索文字列(&1):", u"検索文字列(&2):", u"検索文字列(&3):"};
    for (int i = 0; i < 3; ++i) {
        cbPattern_[i] = NewPatternBox(names[i]);
        cbPart_[i] = new QComboBox(this);
        cbPart_[i]->setObjectName(QString::fromLatin1(parts[i]));
        // Only the first box offers position 7, the three parts together.
        FillPartCombo(cbPart_[i], i == 0);
        lbPattern_[i] = new QLabel(Qs(labels[i]), this);
        lbPattern_[i]->setBuddy(cbPattern_[i]);
        grid->addWidget(lbPattern_[i], i, 0);
        grid->addWidget(cbPattern_[i], i, 1);
        grid->addWidget(cbPart_[i], i, 2);
        const int n = i;
        // Connected after the box has been filled, because filling it selects an entry. For the
        // first row that signal would run cbPart1Change, which touches rows 2 and 3 before they
        // exist.
        connect(cbPart_[i], &QComboBox::currentIndexChanged, this, [this, n] {
            SetPatternFont(cbPattern_[n], GetPartValue(cbPart_[n]));
            if (n == 0) cbPart1Change();
        });
    }
    frmSearchOption_ = new TSearchOptionFrame(this);
    connect(cbItemClear_, &QCheckBox::clicked, this, &TSearchWordConfigDialog::cbItemClearClick);
    // Closes with a result that is neither Accepted nor Rejected. Unlike the extended dialog's
    // switch, this one stores nothing first, so what was typed here is not carried over.
    connect(btnChangeType_, &QPushButton::clicked, this, [this] { done(0xFFFF); });
    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnOk_, btnCancel_, btnDicSelect_, btnAdvanced_, btnChangeType_,
                                                      btnHelp_})
        side->addWidget(w);
    side->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(frmSearchOption_);
    left->addWidget(cbItemClear_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);
}

// Loads the controls on the first show only, so hiding and showing the dialog again keeps what the
// user has entered. The label menu is taken on each show, since hideEvent gave it back.
void TSearchWordConfigDialog::showEvent(QShowEvent* event) {
    if (!loaded_) {
        loaded_ = true;
        for (int i = 0; i < 3; ++i) {
            ComboFromHistory(cbPattern_[i], settings_.List(i + 1));
            SetPartValue(cbPart_[i], settings_.parts[i]);
            SetPatternFont(cbPattern_[i], GetPartValue(cbPart_[i]));
        }
        // Applied after the saved parts so that the caller's part wins; zero or less keeps the
        // saved one.
        if (initialPart_ > 0) SetPartValue(cbPart_[0], initialPart_);
        frmSearchOption_->Transfer(settings_, false);
        // Called directly because the combo box signals only a change of index: if the saved part
        // is already the selected one, the handler has not run.
        cbPart1Change();
        UpdateBold();
    }
    AcquireLabelMenu(cbPattern_, 3);
    QDialog::showEvent(event);
    cbPattern_[0]->setFocus();
}

// With all three parts chosen in the first box, the other two rows are disabled. Their texts and
// parts stay in place and come back when another part is chosen.
void TSearchWordConfigDialog::cbPart1Change() {
    const bool all = cbPart_[0]->currentIndex() == kPartAllPosition;
    for (int i = 1; i < 3; ++i) {
        cbPattern_[i]->setEnabled(!all);
        cbPart_[i]->setEnabled(!all);
        lbPattern_[i]->setEnabled(!all);
    }
}

// Sets the fonts again from the selected parts, then returns the focus to the first pattern so
// that typing can go on.
void TSearchWordConfigDialog::cbItemClearClick() {
    for (int i = 0; i < 3; ++i) SetPatternFont(cbPattern_[i], GetPartValue(cbPart_[i]));
    cbPattern_[0]->setFocus();
}

// One filled pattern out of three is enough, in whichever row. Nothing is written to the settings
// before this check passes, so a refused OK leaves them unchanged.
void TSearchWordConfigDialog::accept() {
    if (IsEmptyPattern(cbPattern_[0]) && IsEmptyPattern(cbPattern_[1]) && IsEmptyPattern(cbPattern_[2])) {
        ShowDialogMessage(this, kMsgNoPattern, kMbIconWarning);
        cbPattern_[0]->setFocus();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        HistoryFromCombo(settings_.List(i + 1), cbPattern_[i]);
        const int part = GetPartValue(cbPart_[i]);
        // Without a selection the value is -1, and the part stored earlier is kept.
        if (part > 0) settings_.parts[i] = part;
    }
    frmSearchOption_->Transfer(settings_, true);
    StoreShared();
    QDialog::accept();
}

// --- extended ---------------------------------------------------------------

TSearchWordConfigExDialog::TSearchWordConfigExDialog(QWidget* owner, SearchPatternSlot* slotArray,
                                                     SearchWordSettings& settings, int initialPart, int helpContext)
    : TSearchWordDialogBase(owner, settings), slots_(slotArray), initialPart_(initialPart) {
    setObjectName("SearchWordConfigExDialog");
    setWindowTitle(Qs(u"全文検索"));
    // Zero or less keeps the help topic that the member already has.
    if (helpContext > 0) helpContext_ = helpContext;
    // Outlives the dialog: after an opening with part 2, one with part 0 still finds 2 here. The
    // window title and the label conversion both depend on it.
    if (initialPart > 0) g_lastInitialPart = initialPart;
    MakeButtons();
    auto* grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        cbPattern_[i] = NewPatternBox(("cbPattern" + n).c_str());
        cbVerb_[i] = new QComboBox(this);
        cbVerb_[i]->setObjectName(QString::fromStdString("cbVerb" + n));
        for (const char16_t* verb : kVerbs) cbVerb_[i]->addItem(Qs(verb));
        cbWord_[i] = NewCheck(this, ("cbWord" + n).c_str(), u"単語単位(&W)");
        cbPart_[i] = new QComboBox(this);
        cbPart_[i]->setObjectName(QString::fromStdString("cbPart" + n));
        FillPartCombo(cbPart_[i], true);
        auto* label = new QLabel(Qs(i == 0 ? u"検索文字列(&1):" : u"検索文字列(&2):"), this);
        label->setBuddy(cbPattern_[i]);
        // Each pattern takes two grid rows, the text above and its part, verb and word box below.
        // The patterns land on rows 0 and 2, and the and/or buttons on row 4.
        grid->addWidget(label, i * 2, 0);
        grid->addWidget(cbPattern_[i], i * 2, 1, 1, 3);
        grid->addWidget(cbPart_[i], i * 2 + 1, 1);
        grid->addWidget(cbVerb_[i], i * 2 + 1, 2);
        grid->addWidget(cbWord_[i], i * 2 + 1, 3);
        const int which = i;
        connect(cbPart_[i], &QComboBox::currentIndexChanged, this, [this, which] { PartChanged(which); });
    }
    rbAnd_ = new QRadioButton(Qs(u"かつ(&A)"), this);
    rbAnd_->setObjectName("rbAnd");
    rbOr_ = new QRadioButton(Qs(u"または(&O)"), this);
    rbOr_->setObjectName("rbOr");
    cbCaseSense_ = NewCheck(this, "cbCaseSense", u"大文字小文字を区別(&C)");
    cbFuzzy_ = NewCheck(this, "cbFuzzy", u"あいまい検索(&Z)");
    // Case and fuzzy exclude each other. Each handler acts only when its own box is turned on, so
    // clearing the other box starts no further change, and both may be off.
    connect(cbCaseSense_, &QCheckBox::toggled, this, [this](bool on) { if (on) cbFuzzy_->setChecked(false); });
    connect(cbFuzzy_, &QCheckBox::toggled, this, [this](bool on) { if (on) cbCaseSense_->setChecked(false); });
    connect(cbItemClear_, &QCheckBox::clicked, this, [this] {
        for (int i = 0; i < 2; ++i) SetPatternFont(cbPattern_[i], GetPartValue(cbPart_[i]));
        cbPattern_[0]->setFocus();
    });
    connect(btnChangeType_, &QPushButton::clicked, this, &TSearchWordConfigExDialog::btnChangeTypeClick);

    auto newAction = [this](const char* name, QKeySequence keys, auto fn) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // The actions appear in no menu; adding them to the dialog is what makes their shortcuts
        // work.
        addAction(action);
        connect(action, &QAction::triggered, this, fn);
    };
    newAction("actFocusPattern2", QKeySequence(Qt::ALT | Qt::Key_2), [this] { cbPattern_[1]->setFocus(); });
    // The numbers are positions in the part box: headword, translation, example, pronunciation.
    // They have to follow any change in the order of that table.
    newAction("actItemSelectWord", QKeySequence(Qt::CTRL | Qt::Key_W), [this] { SelectFocusedPart(0); });
    newAction("actItemSelectJapa", QKeySequence(Qt::CTRL | Qt::Key_J), [this] { SelectFocusedPart(1); });
    newAction("actItemSelectExp", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { SelectFocusedPart(2); });
    newAction("actItemSelectPron", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { SelectFocusedPart(3); });

    auto* join = new QHBoxLayout;
    join->addWidget(rbAnd_);
    join->addWidget(rbOr_);
    join->addStretch();
    grid->addLayout(join, 2 * 2, 1, 1, 3);
    auto* options = new QHBoxLayout;
    options->addWidget(cbCaseSense_);
    options->addWidget(cbFuzzy_);
    options->addWidget(cbItemClear_);
    options->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(options);
    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnOk_, btnCancel_, btnDicSelect_, btnAdvanced_, btnChangeType_,
                                                      btnHelp_})
        side->addWidget(w);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);
}

void TSearchWordConfigExDialog::showEvent(QShowEvent* event) {
    if (!loaded_) {
        loaded_ = true;
        // Reached with 0 only if no extended dialog in this run has been given an initial part.
        if (g_lastInitialPart == 0) setWindowTitle(ResQ(kMsgExtendedCaption));
        for (int i = 0; i < 2; ++i) {
            if (slots_[i].list) ComboFromHistory(cbPattern_[i], *slots_[i].list);
            // Keeps a stored verb within the six entries: 9 would select position 5, and -1
            // position 0.
            cbVerb_[i]->setCurrentIndex(std::clamp(slots_[i].verb, 0, 5));
            cbWord_[i]->setChecked(slots_[i].wordBoundary);
            // Loading must not run PartChanged, which would compare with a lastPart_ that is not
            // set yet and could move the other box along.
            const QSignalBlocker block(cbPart_[i]);
            SetPartValue(cbPart_[i], slots_[i].part ? *slots_[i].part : kItemHeadword);
        }
        if (initialPart_ > 0) {
            const QSignalBlocker block(cbPart_[0]);
            SetPartValue(cbPart_[0], initialPart_);
        }
        for (int i = 0; i < 2; ++i) {
            // With the signals blocked above, the remembered positions and the pattern fonts have
            // to be set here.
            lastPart_[i] = cbPart_[i]->currentIndex();
            SetPatternFont(cbPattern_[i], GetPartValue(cbPart_[i]));
        }
        (slots_[1].orFlag ? rbOr_ : rbAnd_)->setChecked(true);
        cbCaseSense_->setChecked(settings_.dist);
        // Set last, so if the settings hold both flags, fuzzy stays on and its handler clears the
        // case box.
        cbFuzzy_->setChecked(settings_.fuzzy);
        UpdateBold();
    }
    AcquireLabelMenu(cbPattern_, 2);
    QDialog::showEvent(event);
    cbPattern_[0]->setFocus();
}

// Takes the item number that the label menu sends as an application message. Other message codes
// and all other events go on to the base class.
bool TSearchWordConfigExDialog::event(QEvent* event) {
    if (event->type() == AppMessage::EventType()) {
        auto* message = static_cast<AppMessage*>(event);
        if (message->code == kMsgLabelMenuItem) {
            InsertLabelItem(static_cast<int>(message->wParam));
            message->result = 1;  // taken
            return true;
        }
    }
    return TSearchWordDialogBase::event(event);
}

// Inserts a label into the second pattern if that has the focus, otherwise into the first. An
// empty item leaves the text and selection alone.
void TSearchWordConfigExDialog::InsertLabelItem(int number) {
    const __tnstrW item = LabelMenuSource().FindLabelMenuItem(number);
    if (item.IsEmpty()) return;
    std::u16string text(item.view());
    // Bit 0 of the input flags asks for ASCII. The flags are those of the last initial part, not
    // of the part now selected in the box.
    if (AppProfile().GetInputFlags(static_cast<uint32_t>(g_lastInitialPart)) & 1)
        FullWidthToAscii(text.data(), text.data());
    QWidget* focus = focusWidget();
    // The focus can be on the combo box itself or on a widget inside it, so both are tested.
    QComboBox* box = focus && (focus == cbPattern_[1] || cbPattern_[1]->isAncestorOf(focus)) ? cbPattern_[1]
                                                                                            : cbPattern_[0];
    QLineEdit* edit = box->lineEdit();
    const QString inserted = QString::fromUtf16(text.c_str());
    // Read before the insertion, which replaces a selection and moves the cursor. With "b"
    // selected in "abc", inserting "xy" gives "axyc" with start 1.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    edit->insert(inserted);
    // Leaves the new text selected, so picking another label replaces it instead of adding to it.
    edit->setSelection(start, static_cast<int>(inserted.size()));
}

void TSearchWordConfigExDialog::PartChanged(int which) {
    const int other = 1 - which;
    const int now = cbPart_[which]->currentIndex();
    const int before = lastPart_[which];
    // Updated before the other box is touched, because setCurrentIndex below calls this method
    // again for that box.
    lastPart_[which] = now;
    SetPatternFont(cbPattern_[which], GetPartValue(cbPart_[which]));
    // Position 7 (all three parts) is shared: it goes into both boxes, and
    // leaving it in one takes the other along to the new part.
    const bool otherAtAll = cbPart_[other]->currentIndex() == kPartAllPosition;
    if (now == kPartAllPosition && !otherAtAll) {
        // The nested call finds both boxes at position 7 and stops there.
        cbPart_[other]->setCurrentIndex(kPartAllPosition);
    } else if (before == kPartAllPosition && now != kPartAllPosition && otherAtAll) {
        // If box 1 goes from 7 to 2 while box 2 is at 7, box 2 is set to 2. Its nested call sees
        // that box 1 is no longer at 7 and changes nothing more.
        cbPart_[other]->setCurrentIndex(now);
    }
}

void TSearchWordConfigExDialog::SelectFocusedPart(int position) {
    QWidget* focus = focusWidget();
    const bool second = focus && (focus == cbPattern_[1] || cbPattern_[1]->isAncestorOf(focus));
    // Without focus in the second pattern the first row is meant. The change goes through the
    // signal, so PartChanged still sets the font and handles position 7.
    cbPart_[second ? 1 : 0]->setCurrentIndex(position);
}

// Copies the controls into the caller's slots and the settings without checking them. A slot may
// lack a history list or a part pointer; what it lacks is skipped.
void TSearchWordConfigExDialog::StoreControls() {
    for (int i = 0; i < 2; ++i) {
        if (slots_[i].list) HistoryFromCombo(*slots_[i].list, cbPattern_[i]);
        slots_[i].verb = cbVerb_[i]->currentIndex();
        slots_[i].wordBoundary = cbWord_[i]->isChecked();
        const int part = GetPartValue(cbPart_[i]);
        if (slots_[i].part && part > 0) *slots_[i].part = part;
    }
    // The join is kept on the second slot alone, and showEvent reads it from there.
    slots_[0].orFlag = false;
    slots_[1].orFlag = rbOr_->isChecked();
    settings_.dist = cbCaseSense_->isChecked();
    settings_.fuzzy = cbFuzzy_->isChecked();
    StoreShared();
}

// Stores first, so that the entries are kept across the switch. The checks of accept are left out:
// an empty pattern or a refused combination does not stop the change of dialog.
void TSearchWordConfigExDialog::btnChangeTypeClick() {
    StoreControls();
    done(0xFFFF);
}

// Checks the dictionaries, then the combination of verbs, then the first pattern. Each failure
// shows a message, moves the focus to the control concerned and returns before StoreControls, so
// the slots and settings stay as they were.
void TSearchWordConfigExDialog::accept() {
    if (!AnyGroupDicChosen(selection_)) {
        ShowDialogMessage(this, kMsgNoDictionary, kMbIconWarning);
        btnDicSelect_->setFocus();
        return;
    }
    const QString first = cbPattern_[0]->currentText();
    const QString second = cbPattern_[1]->currentText();
    // The combination matters only when both conditions must hold; with "or", or with no second
    // pattern, any verbs are accepted.
    if (rbAnd_->isChecked() && !second.isEmpty()) {
        const int v1 = cbVerb_[0]->currentIndex(), v2 = cbVerb_[1]->currentIndex();
        using S = SearchPatternSlot;
        const bool bothAnchored = (v1 == S::kBeginsWith && v2 == S::kBeginsWith) ||
                                  (v1 == S::kEndsWith && v2 == S::kEndsWith);
        const bool ownNegation = (v1 == S::kContains && v2 == S::kLacks) ||
                                 (v1 == S::kBeginsWith && v2 == S::kLacksAtStart) ||
                                 (v1 == S::kEndsWith && v2 == S::kLacksAtEnd);
        // Different patterns may not both be tied to the start, or both to the end. Equal patterns
        // may not be joined with their own negation: begins with "ab" and does not begin with "ab"
        // can match nothing, while contains "ab" and does not contain "abc" passes.
        if ((first != second && bothAnchored) || (first == second && ownNegation)) {
            ShowDialogMessage(this, kMsgBadCombination, kMbIconWarning);
            cbVerb_[1]->setFocus();
            return;
        }
    }
    // The first pattern is required even if the second is filled, whereas the simple dialog
    // accepts text in any row.
    if (first.isEmpty()) {
        ShowDialogMessage(this, kMsgNoPattern, kMbIconWarning);
        cbPattern_[0]->setFocus();
        return;
    }
    StoreControls();
    QDialog::accept();
}
