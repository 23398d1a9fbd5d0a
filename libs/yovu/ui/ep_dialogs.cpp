/*
 * Puts the catalogue's subbook choice and conversion options on screen with Qt and hands them back
 * to the conversion engine. SelectDocument lists the titles, lets Apply load the caller's
 * DocumentSelection into the subbook dialog, runs it, and has Collect write the result back only
 * on acceptance. Options travel as one bit mask, kept_, part of which is edited in a second dialog
 * that can also run a trial conversion through engine callbacks. The trial function and the table
 * editor are file-wide pointers, so they have to be set before a dialog needs them.
 * InstallConversionUi gives the engine its texts and message boxes.
 */
#include "ui/ep_dialogs.h"

#include <limits.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "engine/ep_convert.h"
#include "foundation/codepage.h"
#include "foundation/message_texts.h"

namespace yovu {

namespace {

// Copies by length, not up to a terminator, so a zero unit inside the string survives in both
// directions.
QString Q(const std::u16string& s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }
QString T(uint32_t id) { return Q(DriverText(id)); }

// Converts in two calls: the first only measures, the second fills the buffer. Null, empty and
// unconvertible text all come back as an empty string.
QString FromAnsi(const char* text) {
    if (text == nullptr || *text == 0) return QString();
    int n = MultiByteToWide(kCpAnsi, text, -1, nullptr, 0);
    if (n <= 0) return QString();
    std::u16string out(size_t(n), u'\0');
    n = MultiByteToWide(kCpAnsi, text, -1, out.data(), n);
    // A length of -1 makes the count include the terminator, which would otherwise end up inside
    // the QString. "abc" gives n = 4 and is cut back to 3 units.
    out.resize(size_t(std::max(n - 1, 0)));
    return Q(out);
}

// Without an owner the dialog is centred on its screen, and with no usable area it stays where it
// is. An owner at 0,0 sized 1000x800 has its centre at 499,399, so a 400x300 dialog moves to
// 299,249.
void CentreOn(QWidget* dialog, QWidget* owner) {
    QRect area = owner != nullptr ? owner->frameGeometry()
                                  : (dialog->screen() ? dialog->screen()->availableGeometry() : QRect());
    if (area.isEmpty()) return;
    // The frame may still be smaller than the layout wants, so the larger of the two sizes is used
    // for centring.
    QSize size = dialog->frameGeometry().size().expandedTo(dialog->sizeHint());
    dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever one has the focus. With this off, Enter goes to the button marked with setDefault.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* Check(QWidget* parent, const QString& text, const char* name) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// Ties one option bit to one check box. The name is the key: the box is created under it and later
// found again with findChild, whose result is used directly, so names must be unique and match the
// created boxes.
struct OptionBox {
    int32_t bit;
    const char* name;
    const char* caption;
};
// The option dialog's eleven boxes (the subbook dialog has the other three).
const OptionBox kOptionBoxes[] = {
    {0x2, "cbDeleteSymbol1", "先頭の記号は削除(&S)"},
    {0x4, "cbDeleteBracket", "見出語部の括弧<>は削除(&R)"},
    {0x20, "cbCutJapaInWord", "見出語の日本語以降は削除(&U)"},
    {0x40, "cbDeleteSymbol2", "余計な括弧を削除(&D)"},
    {0x80, "cbCommaSeparate", ",(ｶﾝﾏ)区切りは別々の単語として"},
    {0x100, "cbDeleteNami", "最後の～は削除"},
    {0x200, "cbDeleteLastDigit", "最後の数字は削除"},
    {0x400, "cbDeleteDelim2", "余計な区切り文字は削除"},
    {0x800, "cbZen2Han", "全角>>半角変換(&Z)"},
    {0x1000, "cbLinkSmall", "ﾘﾝｸは小文字に変換(&L)"},
    {0x2000, "cbOrSeparate", "|(縦棒)は別々の単語として"},
};

// One entry of the quick-choice combo. The flags replace kept_ as a whole, and the table is a file
// name in the host program's folder; a null table empties the path edit.
struct Preset {
    uint32_t text;
    int32_t flags;     // -1: choosing it changes nothing
    const char16_t* table;
};
// The combo is filled in this order and its index is used directly here, so the entry that changes
// nothing must stay first: OnPreset skips it by index, not by its -1. As an example of the masks,
// 0x0FC6 ticks the boxes for 0x2, 0x4, 0x40, 0x80, 0x100, 0x200, 0x400 and 0x800.
const Preset kPresets[] = {
    {0x10000001, -1, nullptr},
    {0x10000002, 0, nullptr},
    {0x10000003, 0x3264, nullptr},
    {0x10000004, 0x0FC6, u"ROVEZ.TBL"},
    {0x10000005, 0x0FC6, nullptr},
};

// Shared by every option dialog: it decides whether the trial button is enabled and is called for
// each headword of a trial. Null means no trial is possible.
EPTestConvertFunc g_test = nullptr;
GaijiEditorOpener g_gaiji_editor = nullptr;

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'ー' || c == u'\'' || c == u'_' || c == u'’';
}

// Topic 0 is passed by the subbook dialog and 1 by the option dialog. Without a help function the
// call does nothing.
void CallHelp(EPHelpFunc help, QWidget* window, int topic) {
    if (help != nullptr) help(window, topic, 0);
}

}  // namespace

TTextResource& DriverTexts() {
    // Built on the first call, so the texts can be used without depending on the initialisation
    // order of globals.
    static TTextResource texts(0x10000000);
    return texts;
}

// An id that cannot be read yields an empty string, so a caption goes blank instead of the call
// failing.
std::u16string DriverText(uint32_t id) {
    __tnstrW line;
    if (!DriverTexts().Read(id, line)) return std::u16string();
    return TTextResource::TextOfLine(std::u16string_view(line.c_str()));
}

// Follows the /proc/self/exe link to the running program and keeps the path up to and including
// the last slash, so a file name can be appended directly: /opt/app/run gives /opt/app/. On
// failure the result is empty, and an appended name becomes a relative path.
std::u16string HostProgramFolder() {
    char resolved[PATH_MAX];
    std::string path = realpath("/proc/self/exe", resolved) ? resolved : "";
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return U(QString::fromUtf8(path.c_str()));
}

// The value lasts only until the next SelectDocument, which overwrites it with its own argument,
// null included.
void SetTestConversion(EPTestConvertFunc function) { g_test = function; }
EPTestConvertFunc TestConversion() { return g_test; }
void SetGaijiEditorOpener(GaijiEditorOpener opener) { g_gaiji_editor = opener; }

// ---- the table path edit

int WordStartBefore(const QString& text, int caret) {
    // The caret is clamped because it is used to index the text; at the very start there is
    // nothing before it to look at.
    int i = std::clamp(caret, 0, int(text.size()));
    if (i == 0) return 0;
    // The character before the caret decides which kind of run is crossed, word or non-word. In
    // "foo bar" caret 7 gives 4, the start of "bar", while caret 4 gives 3, because only the space
    // is crossed.
    bool word = IsWordChar(text[i - 1]);
    while (i > 0 && IsWordChar(text[i - 1]) == word) --i;
    return i;
}

void TGConvEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ControlModifier)) {
        // An existing selection takes precedence: it alone is deleted, and no word is looked for.
        if (hasSelectedText()) {
            del();
        } else {
            int caret = cursorPosition();
            int start = WordStartBefore(text(), caret);
            setSelection(start, caret - start);
            del();
        }
        // Handled completely here; passing the key on to QLineEdit as well would delete a second
        // time.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- option dialog

TEPOption::TEPOption(QWidget* owner) : QDialog(owner) {
    setObjectName("TEPOption");
    setWindowTitle(QStringLiteral("EPWING/EB変換詳細設定"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("変換ｵﾌﾟｼｮﾝ"), this);
    auto* boxes = new QVBoxLayout(group);
    for (const OptionBox& o : kOptionBoxes) boxes->addWidget(Check(group, QString::fromUtf8(o.caption), o.name));
    left->addWidget(group);
    lbGConvName = new QLabel(this);
    lbGConvName->setObjectName("lbGConvName");
    lbCatalogName = new QLabel(this);
    lbCatalogName->setObjectName("lbCatalogName");
    left->addWidget(lbGConvName);
    left->addWidget(lbCatalogName);
    auto* buttons = new QHBoxLayout;
    btnOK = Button(this, QStringLiteral("OK"), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Button(this, QStringLiteral("ｷｬﾝｾﾙ"), "btnCancel");
    btnHelp = Button(this, QStringLiteral("&Help"), "btnHelp");
    btnConvert = Button(this, QStringLiteral("変換ﾃｽﾄ(&V)"), "btnConvert");
    for (QPushButton* b : {btnConvert, btnOK, btnCancel, btnHelp}) buttons->addWidget(b);
    left->addLayout(buttons);
    top->addLayout(left);
    // This panel has no layout of its own. Its two text panes and the label are placed by hand in
    // LayOutRight, which must run whenever the panel's size changes.
    right_ = new QWidget(this);
    right_->setObjectName("pnRight");
    right_->setMinimumSize(280, 320);
    mmSource = new QPlainTextEdit(right_);
    mmSource->setObjectName("mmSource");
    mmDest = new QPlainTextEdit(right_);
    mmDest->setObjectName("mmDest");
    for (QPlainTextEdit* m : {mmSource, mmDest}) {
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    lbConverted = new QLabel(QStringLiteral("変換後"), right_);
    lbConverted->setObjectName("lbConverted");
    top->addWidget(right_, 1);
    // These ticks amount to 0x7C4 and are only a starting state: OnAdvance calls SetFlags before
    // each exec and overwrites them.
    for (const char* name : {"cbDeleteBracket", "cbDeleteSymbol2", "cbCommaSeparate", "cbDeleteNami",
                             "cbDeleteLastDigit", "cbDeleteDelim2"})
        findChild<QCheckBox*>(name)->setChecked(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { CallHelp(help_, this, 1); });
    connect(btnConvert, &QPushButton::clicked, this, &TEPOption::OnConvert);
}

// Ticks the boxes from the mask. Bits that have no box in this dialog cannot be seen here and are
// not returned by Flags, so the caller has to carry them over itself.
void TEPOption::SetFlags(int32_t flags) {
    flags_ = flags;
    selection.options |= flags;
    for (const OptionBox& o : kOptionBoxes) findChild<QCheckBox*>(o.name)->setChecked((flags & o.bit) != 0);
}

// Rebuilds the mask from the boxes alone, with bit 1 always set. With only cbDeleteBracket and
// cbZen2Han ticked the result is 0x1 | 0x4 | 0x800 = 0x805.
int32_t TEPOption::Flags() const {
    int32_t flags = 1;
    for (const OptionBox& o : kOptionBoxes)
        if (findChild<QCheckBox*>(o.name)->isChecked()) flags |= o.bit;
    return flags;
}

// Must be called before the dialog is shown, since showEvent reads the catalogue and help function
// stored here. The font pointer has to point to a QFont; null keeps the default font.
void TEPOption::Prepare(const std::u16string& catalog, const std::u16string& table, EPHelpFunc help, void* font) {
    catalog_ = catalog;
    help_ = help;
    lbGConvName->setText(Q(table));
    if (font != nullptr) {
        mmSource->setFont(*static_cast<const QFont*>(font));
        mmDest->setFont(*static_cast<const QFont*>(font));
    }
}

void TEPOption::showEvent(QShowEvent* event) {
    btnHelp->setVisible(help_ != nullptr);
    // A trial needs both a conversion function and a catalogue to read. If either is missing, the
    // whole trial side is disabled and the catalogue label shows a driver text instead.
    bool can_test = g_test != nullptr && !catalog_.empty();
    btnConvert->setEnabled(can_test);
    mmSource->setEnabled(can_test);
    mmDest->setEnabled(can_test);
    lbConverted->setEnabled(can_test);
    lbCatalogName->setText(can_test ? Q(catalog_) : T(0x10000017));
    QDialog::showEvent(event);
    CentreOn(this, parentWidget());
    LayOutRight();
}

void TEPOption::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutRight();
}

// Splits the panel into two equal panes with the label between them. At 280x320 each pane is 264
// wide and 128 high, the label sits at y = 160 and the lower pane at y = 176. The max calls keep a
// very small panel from producing negative sizes.
void TEPOption::LayOutRight() {
    int w = std::max(right_->width() - 16, 0), h = right_->height();
    int half = std::max(h / 2 - 32, 0);
    mmSource->setGeometry(8, 0, w, half);
    int label = lbConverted->sizeHint().height();
    lbConverted->setGeometry(8, h / 2, w, label);
    mmDest->setGeometry(8, h / 2 + 16, w, half);
}

void TEPOption::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        CallHelp(help_, this, 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

// One button both starts and stops the trial. The walk runs inside the first click; a second click
// arrives through processEvents in TestEntry as a nested call, which only clears running_ and
// returns, leaving the outer call to restore the caption.
void TEPOption::OnConvert() {
    if (running_) {
        running_ = false;   // the next headword ends the walk
        return;
    }
    mmSource->clear();
    mmDest->clear();
    QString caption = btnConvert->text();
    btnConvert->setText(T(0x10000016));
    // Has to be set before the walk starts, because TestEntry aborts as soon as it finds it false.
    running_ = true;
    // The trial uses the boxes as they stand now, accepted or not. The convert-all bit has no box
    // in this dialog, so it is taken from the selection that OnAdvance filled.
    selection.options = Flags() | (selection.options & EP_OPTION_CONVERT_ALL);
    // Events are processed during the walk, so the dialog may be destroyed before it returns. The
    // pointer then reads null, and no member may be touched after that.
    QPointer<TEPOption> self(this);
    MakeEPWingIndex(false, catalog_, &selection, nullptr, &TEPOption::TestEntry, reinterpret_cast<intptr_t>(this));
    if (!self) return;
    btnConvert->setText(caption);
    running_ = false;
}

// Called by the engine for each headword. The static function gets its dialog back from the user
// value, and it stops the walk by setting *abort.
int32_t TEPOption::TestEntry(EBSearchInfo*, const char* headword, int32_t position, uint8_t* abort, int32_t options,
                             intptr_t user) {
    auto* self = reinterpret_cast<TEPOption*>(user);
    if (!self->running_) {
        *abort = 1;
        return 1;
    }
    // Keeps the window painting and lets the stop click through while the walk occupies this
    // thread. That click may clear running_, hence the second test right after.
    QCoreApplication::processEvents();
    if (!self->running_) {
        *abort = 1;
        return 1;
    }
    self->mmSource->appendPlainText(FromAnsi(headword));
    if (g_test == nullptr) return 1;
    // The user value is passed on so that TestOutput can find the same dialog.
    return g_test(headword, options, position, abort, &TEPOption::TestOutput, user);
}

// Each call adds its own paragraph, so one headword can produce several lines in the lower pane.
uint8_t TEPOption::TestOutput(const char* text, intptr_t, intptr_t, intptr_t user) {
    reinterpret_cast<TEPOption*>(user)->mmDest->appendPlainText(FromAnsi(text));
    return 1;
}

// ---- subbook dialog

TEPDocList::TEPDocList(QWidget* owner, const std::u16string& catalog, EPHelpFunc help, GaijiEditParam* gaiji,
                       void* font)
    : QDialog(owner), catalog_(catalog), help_(help), gaiji_(gaiji), font_(font) {
    setObjectName("TEPDocList");
    setWindowTitle(QStringLiteral("EPWING/EB変換用オプションの設定"));
    auto* grid = new QGridLayout(this);
    lbTitle = new QLabel(this);
    lbTitle->setObjectName("lbTitle");
    grid->addWidget(lbTitle, 0, 0, 1, 2);
    DocListTitle = new QLabel(QStringLiteral("文書一覧(&L):"), this);
    DocListTitle->setObjectName("DocListTitle");
    grid->addWidget(DocListTitle, 1, 0);
    DocList = new QListWidget(this);
    DocList->setObjectName("DocList");
    DocList->setSelectionMode(QAbstractItemView::MultiSelection);
    // The buddy gives the label's accelerator key a target: Alt+L moves the focus to the list.
    DocListTitle->setBuddy(DocList);
    grid->addWidget(DocList, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    OKBtn = Button(this, QStringLiteral("OK"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Button(this, QStringLiteral("ｷｬﾝｾﾙ"), "CancelBtn");
    AllSelectBtn = Button(this, QStringLiteral("すべて選択(&A)"), "AllSelectBtn");
    btnHelp = Button(this, QStringLiteral("Help"), "btnHelp");
    for (QPushButton* b : {OKBtn, CancelBtn, AllSelectBtn, btnHelp}) side->addWidget(b);
    side->addStretch();
    grid->addLayout(side, 2, 2);
    auto* table_label = new QLabel(QStringLiteral("外字変換ﾃｰﾌﾞﾙﾌｧｲﾙ(&G):"), this);
    grid->addWidget(table_label, 3, 0, 1, 2);
    edGConv = new TGConvEdit(this);
    edGConv->setObjectName("edGConv");
    table_label->setBuddy(edGConv);
    grid->addWidget(edGConv, 4, 0, 1, 2);
    btnBrowse = Button(this, QStringLiteral("参照(&B)..."), "btnBrowse");
    btnEdit = Button(this, QStringLiteral("編集(&D)..."), "btnEdit");
    auto* table_buttons = new QVBoxLayout;
    table_buttons->addWidget(btnBrowse);
    table_buttons->addWidget(btnEdit);
    grid->addLayout(table_buttons, 4, 2);
    auto* preset_label = new QLabel(QStringLiteral("変換ｵﾌﾟｼｮﾝ簡易選択(&S)"), this);
    grid->addWidget(preset_label, 5, 0, 1, 2);
    cbEasySelect = new QComboBox(this);
    cbEasySelect->setObjectName("cbEasySelect");
    preset_label->setBuddy(cbEasySelect);
    grid->addWidget(cbEasySelect, 6, 0, 1, 2);
    auto* group = new QGroupBox(QStringLiteral("変換ｵﾌﾟｼｮﾝ"), this);
    auto* boxes = new QVBoxLayout(group);
    cbOnlyEnglish = Check(group, QStringLiteral("英数字で始まる単語のみ(&E)"), "cbOnlyEnglish");
    cbOnlyJapanese = Check(group, QStringLiteral("日本語で始まる単語のみ(&J)"), "cbOnlyJapanese");
    boxes->addWidget(cbOnlyEnglish);
    boxes->addWidget(cbOnlyJapanese);
    grid->addWidget(group, 7, 0, 1, 2);
    btnAdvance = Button(this, QStringLiteral("ｵﾌﾟｼｮﾝ詳細(&V)..."), "btnAdvance");
    grid->addWidget(btnAdvance, 7, 2);
    cbConvertAll = Check(this, QStringLiteral("内容も変換する(&C)"), "cbConvertAll");
    grid->addWidget(cbConvertAll, 8, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("※このｵﾌﾟｼｮﾝを使用するときは"), this), 9, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ﾍﾙﾌﾟを必ずお読みください"), this), 10, 0, 1, 3);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AllSelectBtn, &QPushButton::clicked, DocList, &QListWidget::selectAll);
    connect(btnHelp, &QPushButton::clicked, this, [this] { CallHelp(help_, this, 0); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getOpenFileName(this, QString(), edGConv->text(), QStringLiteral("All(*)"));
        // A cancelled file dialog returns an empty name, and the path already entered is then
        // kept.
        if (!file.isEmpty()) edGConv->setText(file);
    });
    // Ticking one box clears the other, yet both may be off, which a pair of radio buttons would
    // not allow. The clearing sends toggled(false), which the other handler ignores, so the two do
    // not chase each other.
    connect(cbOnlyEnglish, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cbOnlyJapanese->setChecked(false);
    });
    connect(cbOnlyJapanese, &QCheckBox::toggled, this, [this](bool on) {
        if (on) cbOnlyEnglish->setChecked(false);
    });
    // activated is sent only for a choice made by the user, so filling the combo and setting its
    // index in showEvent applies no preset.
    connect(cbEasySelect, &QComboBox::activated, this, &TEPDocList::OnPreset);
    connect(btnAdvance, &QPushButton::clicked, this, &TEPDocList::OnAdvance);
    connect(btnEdit, &QPushButton::clicked, this, &TEPDocList::OnEdit);
}

// Constructing the item with the list as parent appends it and gives the list ownership.
void TEPDocList::AddTitle(const std::u16string& title, int subbook) {
    auto* item = new QListWidgetItem(Q(title), DocList);
    item->setData(Qt::UserRole, subbook);
    ++count_;
}

void TEPDocList::Apply(const DocumentSelection& selection) {
    // The chosen list is ascending: one pass over it and the items.
    int c = 0;
    // With chosen = {1, 3, -1}, row 1 matches the first entry, row 2 moves on to the second, and
    // row 3 matches it. The order matters: with {3, 1, -1} row 1 is passed while the entry is
    // still 3, so it would stay unselected.
    for (int i = 0; i < DocList->count(); ++i) {
        while (c < EP_MAX_DOCUMENTS && selection.chosen[c] != -1 && selection.chosen[c] < i) ++c;
        if (c < EP_MAX_DOCUMENTS && selection.chosen[c] == i) DocList->item(i)->setSelected(true);
    }
    // The whole mask is kept, so that bits without a box in this dialog survive until Collect.
    kept_ = selection.options;
    // If a selection carries both 0x8 and 0x10, the Japanese box wins: it is ticked second, and
    // its handler clears the English one.
    cbOnlyEnglish->setChecked((kept_ & 0x8) != 0);
    cbOnlyJapanese->setChecked((kept_ & 0x10) != 0);
    cbConvertAll->setChecked((kept_ & EP_OPTION_CONVERT_ALL) != 0);
    // The search is bounded because a table name may fill all 256 units and have no terminator.
    edGConv->setText(Q(std::u16string(selection.gaijiTable,
                                      std::find(selection.gaijiTable, selection.gaijiTable + 256, u'\0'))));
}

// Writes the dialog's state back and returns the number of selected rows. Rows go in ascending
// order, as Apply expects, and one slot is held back for the -1 that ends the list: rows 0 and 2
// give {0, 2, -1} and a result of 2.
int TEPDocList::Collect(DocumentSelection& selection) const {
    int n = 0;
    for (int i = 0; i < DocList->count() && n < EP_MAX_DOCUMENTS - 1; ++i)
        if (DocList->item(i)->isSelected()) selection.chosen[n++] = int16_t(i);
    selection.chosen[n] = -1;
    // At most 255 units are copied into the zeroed array, so the name always ends with a
    // terminator.
    std::u16string table = U(edGConv->text()).substr(0, 255);
    std::fill(std::begin(selection.gaijiTable), std::end(selection.gaijiTable), u'\0');
    std::copy(table.begin(), table.end(), selection.gaijiTable);
    // These three bits belong to the boxes and are removed first; otherwise unticking a box could
    // not clear its bit. With kept_ = 0xC and only the Japanese box ticked, 0x4 remains, 0x10 is
    // added, and 0x15 is stored.
    int32_t flags = kept_ & ~(0x8 | 0x10 | EP_OPTION_CONVERT_ALL);
    if (cbOnlyEnglish->isChecked()) flags |= 0x8;
    if (cbOnlyJapanese->isChecked()) flags |= 0x10;
    if (cbConvertAll->isChecked()) flags |= EP_OPTION_CONVERT_ALL;
    selection.options = flags | 1;
    // The number of titles listed, not the number selected.
    selection.count = int16_t(count_);
    return n;
}

void TEPDocList::showEvent(QShowEvent* event) {
    bool empty = DocList->count() == 0;
    lbTitle->setText(T(empty ? 0x10000007 : 0x10000006));
    DocList->setEnabled(!empty);
    DocListTitle->setEnabled(!empty);
    AllSelectBtn->setEnabled(!empty);
    btnHelp->setVisible(help_ != nullptr);
    btnEdit->setVisible(gaiji_ != nullptr);
    // Cleared first because showEvent can run more than once, and the entries would otherwise pile
    // up.
    cbEasySelect->clear();
    for (const Preset& p : kPresets) cbEasySelect->addItem(T(p.text));
    cbEasySelect->setCurrentIndex(0);
    QDialog::showEvent(event);
    CentreOn(this, parentWidget());
}

void TEPDocList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        CallHelp(help_, this, 0);
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog sends both accept and reject through here, so the check runs for either result.
// Returning without calling the base keeps the dialog open. An empty list passes, since it offers
// nothing to select.
void TEPDocList::done(int result) {
    if (DocList->count() > 0 && DocList->selectedItems().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), T(0x10000008), QMessageBox::Ok, this);
        box.setObjectName("msgNoDocument");
        box.exec();
        return;
    }
    QDialog::done(result);
}

void TEPDocList::OnPreset(int index) {
    if (index <= 0 || index >= int(std::size(kPresets))) return;
    const Preset& p = kPresets[index];
    // Replaces the mask outright, earlier detailed choices included. The English, Japanese and
    // convert-all boxes keep their state, because Collect reads those bits from the boxes.
    kept_ = p.flags;
    edGConv->setText(p.table != nullptr ? Q(HostProgramFolder() + p.table) : QString());
}

// The option dialog is created once, as a child of this one, and reused. Collect runs first so
// that a trial works on the rows currently selected.
void TEPDocList::OnAdvance() {
    if (option_ == nullptr) option_ = new TEPOption(this);
    option_->selection = DocumentSelection{};
    Collect(option_->selection);
    option_->SetFlags(kept_);
    option_->Prepare(catalog_, U(edGConv->text()), help_, font_);
    // Only acceptance changes kept_. The three bits the option dialog has no box for are carried
    // over from the old value, because Flags cannot return them.
    if (option_->exec() == QDialog::Accepted)
        kept_ = option_->Flags() | (kept_ & (0x8 | 0x10 | EP_OPTION_CONVERT_ALL));
}

// The editor receives the topmost selected row, or -1 if none is selected. The minimum is searched
// for because selectedItems promises no order.
void TEPDocList::OnEdit() {
    if (gaiji_ == nullptr || g_gaiji_editor == nullptr) return;
    QList<QListWidgetItem*> chosen = DocList->selectedItems();
    int first = -1;
    for (QListWidgetItem* item : chosen) {
        int row = DocList->row(item);
        if (first < 0 || row < first) first = row;
    }
    gaiji_->document = first;
    g_gaiji_editor(this, catalog_, U(edGConv->text()), help_, gaiji_);
}

// ---- copyright and subbook choice

TEPRightDlg::TEPRightDlg(QWidget* owner, const std::u16string& text) : QDialog(owner) {
    setObjectName("TEPRightDlg");
    setWindowTitle(QStringLiteral("著作権の表示"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("mmCopyright");
    memo->setReadOnly(true);
    // Shown as the 8-bit text would show it: what the ANSI page lacks
    // becomes its replacement.
    std::string ansi(size_t(std::max(WideToMultiByte(kCpAnsi, text.data(), int(text.size()), nullptr, 0), 0)), '\0');
    // The second call does the conversion, and the string is then cut to the length actually
    // written. The max calls turn a failure into an empty text, not a huge size.
    ansi.resize(size_t(std::max(WideToMultiByte(kCpAnsi, text.data(), int(text.size()), ansi.data(), int(ansi.size())), 0)));
    memo->setPlainText(FromAnsi(ansi.c_str()));
    top->addWidget(memo);
    auto* ok = Button(this, QStringLiteral("&OK"), "Button1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(ok, 0, Qt::AlignHCenter);
    resize(420, 300);
}

TSelectDocDlg::TSelectDocDlg(QWidget* owner) : QDialog(owner) {
    setObjectName("TSelectDocDlg");
    setWindowTitle(QStringLiteral("文書の選択"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("編集する外字の文書を選択してください"), this));
    DocList = new QListWidget(this);
    DocList->setObjectName("DocList");
    top->addWidget(DocList);
    auto* buttons = new QHBoxLayout;
    auto* ok = Button(this, QStringLiteral("OK"), "OKBtn");
    ok->setDefault(true);
    auto* cancel = Button(this, QStringLiteral("ｷｬﾝｾﾙ"), "CancelBtn");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectDocDlg::showEvent(QShowEvent* event) {
    // Selecting the first row on each show means there is a current row even if the user presses
    // OK at once. An empty list is left alone.
    if (DocList->count() > 0) DocList->setCurrentRow(0);
    QDialog::showEvent(event);
    CentreOn(this, parentWidget());
}

// ---- SelectDocument

int32_t SelectDocument(const std::u16string& catalog, DocumentSelection* selection, EPHelpFunc help,
                       EPTestConvertFunc test, GaijiEditParam* gaiji, void* font) {
    // A result of -1 means no selection was made: either there was nowhere to store it or the
    // dialog was cancelled. That is distinct from 0, which an accepted dialog with an empty list
    // returns.
    if (selection == nullptr) return -1;
    // Set before the dialog runs, because the option dialog opened from it looks at this pointer
    // when shown.
    g_test = test;
    int count = 0;
    EPWing reader;
    count = reader.CountDocuments(catalog);
    TEPDocList dialog(QApplication::activeWindow(), catalog, help, gaiji, font);
    for (int s = 0; s < std::min(count, EP_MAX_DOCUMENTS); ++s) {
        std::u16string title;
        if (reader.GetDocumentTitle(catalog, s, title)) dialog.AddTitle(title, s);
    }
    // Has to follow the loop above: Apply can only select rows that already exist.
    dialog.Apply(*selection);
    // Leaving here keeps the caller's selection exactly as it was passed in.
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.Collect(*selection);
}

// Fills in the engine's hooks through a reference, so the assignments take effect at once. Both
// windows run modally, and the engine waits inside the hook until the user closes them.
void InstallConversionUi() {
    ConversionUi& ui = ConversionHooks();
    ui.text = &DriverText;
    ui.showCopyright = [](const std::u16string& text) {
        TEPRightDlg dialog(QApplication::activeWindow(), text);
        dialog.exec();
    };
    ui.showMessage = [](const std::u16string& caption, const std::u16string& text) {
        QMessageBox box(QMessageBox::Warning, Q(caption), Q(text), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
}

}  // namespace yovu
