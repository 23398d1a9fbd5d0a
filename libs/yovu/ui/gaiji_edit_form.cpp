// The gaiji conversion table editor.
#include "ui/gaiji_edit_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstring>

#include "foundation/log_font.h"
#include "foundation/message_box.h"
#include "render/font_attr.h"

namespace yovu {

namespace {

// The chooser is one object for the whole process, made on first use and shared by every form. An
// empty function counts as not set, and the form then opens Qt's own file dialogs. Its first
// argument is false for opening a file and true for saving one; an empty answer means the user
// gave up.
TGaijiEditForm::PathChooser& Chooser() {
    static TGaijiEditForm::PathChooser chooser;
    return chooser;
}

// QString and std::u16string both hold UTF-16, so a replacement text passes through Q and U unit
// for unit.
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// Null until SetTextSource is called; Text then answers from OwnText alone.
TGaijiEditForm::TextSource g_text_source = nullptr;

// The editor's message texts: the driver's words when its text resource
// has them, else these.
const char16_t* OwnText(uint32_t id) {
    switch (id) {
    case 0x10000009: return u"The subbook cannot be opened.";
    case 0x1000000b: return u"The conversion table has changed. Save it?";
    case 0x1000000c: return u"Saving the conversion table";
    case 0x1000000d: return u"A code-page table (CP932.TXT or CP1252.TXT) is missing; some replacements may be written as hexadecimal values. Save anyway?";
    case 0x1000000e: return u"The table of the full-width characters cannot be written.";
    case 0x1000000f: return u"The table of the half-width characters cannot be written.";
    case 0x10000010: return u"The hexadecimal field holds a character that is not a hexadecimal digit or a space.";
    case 0x10000011: return u"The table has changed.";
    case 0x10000012: return u"Gaiji conversion table";
    case 0x10000018: return u"The table file cannot be created; the table is kept unsaved.";
    default: return u"";
    }
}

std::u16string Text(uint32_t id) {
    std::u16string text = g_text_source ? g_text_source(id) : std::u16string();
    // A reserved line ("-") holds no words yet.
    return text.empty() || text == u"-" ? std::u16string(OwnText(id)) : text;
}

// Answers -1 for anything but a hexadecimal digit, zero being a real digit; callers must therefore
// test for >= 0.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

// Writes each UTF-16 unit as four upper-case digits with one space between units: "A" followed by
// U+3042 becomes "0041 3042". A character outside the basic plane gives two groups, one for each
// surrogate. TextOfHex reads this form back.
std::u16string HexOfText(const std::u16string& text) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    for (char16_t unit : text) {
        if (!out.empty()) out.push_back(u' ');
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(unit >> shift) & 0xF]);
        if (out.size() >= 91) break;
    }
    return out;
}

// Reads groups of digits parted by any number of spaces; "41 3042" gives U+0041 and U+3042. Empty
// or blank input succeeds with an empty text, which is how a replacement is cleared. On false,
// `out` still holds the groups read before the bad one, and the live preview of the hexadecimal
// field shows them.
bool TextOfHex(const std::u16string& hex, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < hex.size()) {
        if (hex[i] == u' ') {
            ++i;
            continue;
        }
        uint32_t v = 0;
        bool any = false;
        // The mask keeps the last four digits of a longer group: "12345" ends as 0x2345.
        for (; i < hex.size() && HexDigit(hex[i]) >= 0; ++i, any = true) v = ((v << 4) | HexDigit(hex[i])) & 0xFFFF;
        // Two cases fail here: a group that starts with a strange character, and one such as "41G"
        // where digits run into one.
        if (!any || (i < hex.size() && hex[i] != u' ')) return false;
        out.push_back(static_cast<char16_t>(v));
    }
    return true;
}

// The glyph grid: 16 cells a row of (width + 2) x (height + 2) pixels.
class TGaijiGrid : public QWidget {
public:
    explicit TGaijiGrid(TGaijiEditForm* form) : QWidget(form), form_(form) {
        setObjectName("PaintBox");
        setFocusPolicy(Qt::StrongFocus);
    }
    // The two extra pixels are a one-pixel margin on each side of the glyph. The size follows the
    // form's current font, so Resize must run after every change of font_.
    QSize Cell() const { return QSize(form_->font_.width + 2, form_->font_.height + 2); }
    // With a 16 x 16 font a cell is 18 x 18, so glyph 18 lies in column 2 of row 1, at (36, 18).
    QRect CellRect(int i) const {
        const QSize c = Cell();
        return QRect((i % 16) * c.width(), (i / 16) * c.height(), c.width(), c.height());
    }
    // The row count is rounded up: 17 glyphs take 2 rows. With no glyphs the height stays at 1
    // instead of 0. A 16-pixel font gives a width of 18 * 16 + 32 = 320.
    void Resize() {
        const QSize c = Cell();
        const int rows = (form_->glyphCount() + 15) / 16;
        setFixedSize(c.width() * 16 + 32, std::max(1, c.height() * rows));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (form_->glyphs_.empty()) return;
        for (int i = 0; i < form_->glyphCount(); ++i) p.drawImage(CellRect(i).topLeft() + QPoint(1, 1), form_->glyphs_[i]);
        if (form_->selected_ < 0) return;
        const QRect r = CellRect(form_->selected_);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        // The dotted inner frame shows that the arrow keys work here. It depends on the focus,
        // which is why both focus events repaint the grid.
        if (hasFocus()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (form_->glyphs_.empty()) return;
        setFocus();
        const QSize c = Cell();
        const int column = e->position().toPoint().x() / c.width(), row = e->position().toPoint().y() / c.height();
        const int index = column + 16 * row;
        // The widget is 32 pixels wider than its 16 cells, so a click can give column 16 or more.
        // Without the column test, column 16 of row 0 would choose glyph 16, the first of the next
        // row. The index test covers the free cells of the last row.
        if (column < 16 && index < form_->glyphCount()) form_->SelectGlyph(index);
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Left: form_->MoveLeft(); return;
        case Qt::Key_Right: form_->MoveRight(); return;
        case Qt::Key_Up: form_->MoveUp(); return;
        case Qt::Key_Down: form_->MoveDown(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: form_->edTCode->setFocus(); return;
        default: break;
        }
        // Typing on the grid starts the replacement text.
        if (!e->text().isEmpty() && e->text()[0].unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
            // The focus must move before the text is inserted: the textChanged handler of edTCode
            // copies to the hexadecimal field only while edTCode has the focus, and SelectGlyph
            // stores what the hexadecimal field holds.
            form_->edTCode->setFocus();
            form_->edTCode->insert(e->text());
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        update();
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        update();
        QWidget::focusOutEvent(e);
    }

private:
    TGaijiEditForm* form_;
};

namespace {

// The magnifier: the selected glyph three times enlarged.
class Magnifier : public QWidget {
public:
    // The magnifier asks for the glyph at every paint and keeps no pointer between paints, so the
    // form may clear and refill its pictures freely. A null answer leaves just the background.
    Magnifier(QWidget* parent, std::function<const QImage*()> glyph) : QWidget(parent), glyph_(std::move(glyph)) {
        setObjectName("pbMagnify");
        setFixedSize(161, 261);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (const QImage* g = glyph_()) p.drawImage(QRect(0, 0, g->width() * 3, g->height() * 3), *g);
    }

private:
    std::function<const QImage*()> glyph_;
};

template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// The setting holds for all forms of the process; an empty function brings back Qt's file dialogs.
void TGaijiEditForm::SetPathChooser(PathChooser chooser) { Chooser() = std::move(chooser); }
void TGaijiEditForm::SetTextSource(TextSource source) { g_text_source = source; }

// The constructor builds the controls and connections but reads no file. The book and the table
// are opened by the first showEvent, where a missing catalog can still be asked for. A negative
// `document` means the first subbook.
TGaijiEditForm::TGaijiEditForm(QWidget* owner, const std::u16string& catalog, const std::u16string& table,
                               EPHelpFunc help, int document)
    : QDialog(owner), catalog_(catalog), table_path_(table), help_(help), document_(document) {
    setObjectName("TGaijiEditForm");
    setWindowTitle(QString::fromUtf8("外字変換テーブルの編集"));
    setSizeGripEnabled(true);
    lbCatalogName = Named(new QLabel, "lbCatalogName");
    QFont bold = lbCatalogName->font();
    bold.setBold(true);
    lbCatalogName->setFont(bold);
    FileList = Named(new QComboBox, "FileList");
    CX = Named(new QLabel, "CX");
    CY = Named(new QLabel, "CY");
    FirstCode = Named(new QLabel, "FirstCode");
    LastCode = Named(new QLabel, "LastCode");
    JISCode = Named(new QLabel, "JISCode");
    lbStatus = Named(new QLabel, "lbStatus");
    btnLoad = Named(new QPushButton("&Load..."), "btnLoad");
    btnSave = Named(new QPushButton("&Save..."), "btnSave");
    btnCancel = Named(new QPushButton("&Close"), "btnCancel");
    btnHelp = Named(new QPushButton("Help [F1]"), "btnHelp");
    btnFont = Named(new QPushButton("Fo&nt..."), "btnFont");
    cbQARN = Named(new QCheckBox(QString::fromUtf8("&Qarn用拡張形式で保存")), "cbQARN");
    cbQARN->setChecked(true);
    cbFHLink = Named(new QCheckBox(QString::fromUtf8("全角と半角を連動(&R)")), "cbFHLink");
    edTCode = Named(new QLineEdit, "edTCode");
    edTCode->setMaxLength(30);
    edHexText = Named(new QLineEdit, "edHexText");
    // The range check is made at each paint because glyphs_ is emptied and refilled when another
    // font is chosen.
    pbMagnify = new Magnifier(this, [this]() -> const QImage* {
        return selected_ >= 0 && selected_ < glyphCount() ? &glyphs_[selected_] : nullptr;
    });
    ScrollBox = Named(new QScrollArea, "ScrollBox");
    PaintBox = new TGaijiGrid(this);
    ScrollBox->setWidget(PaintBox);
    // The grid keeps the fixed size that Resize gives it, so a long font scrolls instead of being
    // squeezed into the view.
    ScrollBox->setWidgetResizable(false);
    // The grid's pop-up menu; its keys work while the grid has the focus.
    ShortcutMenu = Named(new QMenu(this), "ShortcutMenu");
    // A null `move` marks the entry that goes to the replacement field instead of moving the
    // selection.
    struct Item {
        const char* text;
        Qt::Key key;
        void (TGaijiEditForm::*move)();
    };
    for (const Item& item : {Item{"&Edit", Qt::Key_Return, nullptr}, Item{"&Left", Qt::Key_Left, &TGaijiEditForm::MoveLeft},
                             Item{"&Right", Qt::Key_Right, &TGaijiEditForm::MoveRight},
                             Item{"&Up", Qt::Key_Up, &TGaijiEditForm::MoveUp},
                             Item{"&Down", Qt::Key_Down, &TGaijiEditForm::MoveDown}}) {
        QAction* a = ShortcutMenu->addAction(item.text);
        a->setShortcut(QKeySequence(item.key));
        a->setShortcutContext(Qt::WidgetShortcut);  // the grid handles the keys itself
        // The pointer is copied because the handler outlives the loop and its list of items.
        auto move = item.move;
        connect(a, &QAction::triggered, this, [this, move] {
            if (move) (this->*move)();
            else edTCode->setFocus();
        });
    }
    PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (open_) ShortcutMenu->popup(PaintBox->mapToGlobal(at));
    });

    auto* info = new QGridLayout;
    info->addWidget(new QLabel("Catalog:"), 0, 0);
    info->addWidget(lbCatalogName, 0, 1, 1, 5);
    info->addWidget(FileList, 1, 0, 1, 2);
    info->addWidget(new QLabel("X:"), 1, 2);
    info->addWidget(CX, 1, 3);
    info->addWidget(new QLabel("Y:"), 1, 4);
    info->addWidget(CY, 1, 5);
    info->addWidget(new QLabel("First Code:"), 2, 0);
    info->addWidget(FirstCode, 2, 1);
    info->addWidget(new QLabel("Last Code:"), 2, 2);
    info->addWidget(LastCode, 2, 3);
    info->addWidget(new QLabel("JIS Code:"), 2, 4);
    info->addWidget(JISCode, 2, 5);
    auto* edits = new QGridLayout;
    auto* tlabel = new QLabel(QString::fromUtf8("変換文字列(&T)"));
    tlabel->setBuddy(edTCode);
    auto* hlabel = new QLabel(QString::fromUtf8("16進数表記(&H)"));
    hlabel->setBuddy(edHexText);
    edits->addWidget(tlabel, 0, 0);
    edits->addWidget(edTCode, 0, 1);
    edits->addWidget(btnFont, 0, 2);
    edits->addWidget(hlabel, 1, 0);
    edits->addWidget(edHexText, 1, 1, 1, 2);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ScrollBox, 1);
    middle->addWidget(pbMagnify);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cbQARN), static_cast<QWidget*>(cbFHLink)}) buttons->addWidget(w);
    buttons->addStretch();
    for (QPushButton* b : {btnLoad, btnSave, btnCancel, btnHelp}) buttons->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->addLayout(info);
    root->addLayout(middle, 1);
    root->addLayout(edits);
    root->addWidget(lbStatus);
    root->addLayout(buttons);
    resize(640, 480);

    // The filters let the form see the keys of these three controls before the controls do;
    // eventFilter decides which ones go through.
    edTCode->installEventFilter(this);
    edHexText->installEventFilter(this);
    FileList->installEventFilter(this);
    // The two fields mirror each other. The one with the focus leads, and syncing_ stops the
    // change made to the other from coming back. SelectGlyph sets the same flag while it fills
    // both.
    connect(edTCode, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (syncing_ || !edTCode->hasFocus()) return;
        syncing_ = true;
        edHexText->setText(Q(HexOfText(U(t))));
        syncing_ = false;
    });
    connect(edHexText, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (syncing_ || !edHexText->hasFocus()) return;
        std::u16string text;
        // The result is not tested because a half-typed group is normal here: the text field shows
        // the groups before it, so "3042 00G" shows the one character U+3042. SelectGlyph reports
        // bad input when the text is to be stored.
        TextOfHex(U(t), text);
        syncing_ = true;
        edTCode->setText(Q(text));
        syncing_ = false;
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // search in OpenCatalog does not run this handler.
    connect(FileList, &QComboBox::activated, this, [this](int position) {
        // Deselecting stores the pending replacement. It has to come first, while font_ and wide_
        // still describe the font the glyph belongs to.
        SelectGlyph(-1);
        glyphs_.clear();
        LoadFontFile(position);
    });
    connect(btnCancel, &QPushButton::clicked, this, &TGaijiEditForm::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveTable(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        // Loading replaces the table in memory, so unsaved changes are offered for saving first;
        // Cancel there leaves everything as it is.
        if (!CloseQuery()) return;
        const QString path = Chooser() ? Chooser()(false, Q(table_path_))
                                       : QFileDialog::getOpenFileName(this, QString::fromUtf8("変換テーブルファイルを開く"),
                                                                      Q(table_path_), "*.tbl;;*");
        if (path.isEmpty()) return;
        LoadTable(U(path));
        UpdateCaptions();
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (help_) help_(this, 2, 0);
    });
    connect(btnFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, edTCode->font(), this);
        if (!ok) return;
        edTCode->setFont(f);
        SelectGlyph(selected_);
    });
}

TGaijiEditForm::~TGaijiEditForm() = default;

// Turns a position in the grid into the character code under which the tables keep its
// replacement.
uint16_t TGaijiEditForm::GlyphCode(int index) const { return EPWGaiji::GlyphCode(font_.first, index); }

// An empty caption stands for the window title.
int TGaijiEditForm::Message(uint32_t id, unsigned flags, const QString& caption) {
    const std::u16string title = U(caption.isEmpty() ? windowTitle() : caption);
    return ShowMessageBox(this, Text(id).c_str(), title.c_str(), flags);
}

void TGaijiEditForm::Status(const QString& text) { lbStatus->setText(text); }

void TGaijiEditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show, after the dialog was hidden, must not open the book again and lose the edits.
    if (open_) return;
    if (catalog_.empty()) {
        const QString path = Chooser() ? Chooser()(false, QString())
                                       : QFileDialog::getOpenFileName(this, QString::fromUtf8("EPWING/電子ブックファイルの選択"),
                                                                      QString(), "EPWING/EB (catalog*);;All (*)");
        if (path.isEmpty()) {
            // exec() shows the dialog before it starts its event loop, so a direct done() here
            // would come too early to end that loop. The queued call runs once the loop turns.
            QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
            return;
        }
        catalog_ = U(path);
    }
    if (!OpenCatalog(catalog_)) {
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    // The table is loaded after the book because LoadTable refreshes the fields through
    // SelectGlyph, which does nothing until open_ is set.
    if (!table_path_.empty()) LoadTable(table_path_);
    UpdateCaptions();
    btnHelp->setVisible(help_ != nullptr);
}

// Opens the subbook and shows the first of its fonts that loads. On false the form has nothing to
// edit, and showEvent closes it.
bool TGaijiEditForm::OpenCatalog(const std::u16string& catalog) {
    catalog_ = catalog;
    const int subbook = document_ >= 0 ? document_ : 0;
    title_.clear();
    book_.CountDocuments(catalog);
    if (book_.flags & kBookEB) book_.GetDocumentTitle(catalog, subbook, title_);
    if (!book_.OpenDocument(catalog, subbook, std::u16string())) {
        Message(0x10000009, kMbOk | kMbIconError);
        return false;
    }
    // Set before any font is loaded, since LoadFontFile selects glyph 0 through SelectGlyph and
    // that returns at once while open_ is false. It is taken back below if no font loads.
    open_ = true;
    PaintBox->setFocus();
    // The order matters: the list position goes to LoadFont as it is, and LoadFontFile takes even
    // positions as full width.
    static const char* const kNames[4] = {"Full width 16", "Half width 16", "Full width 24", "Half width 24"};
    FileList->clear();
    for (const char* n : kNames) FileList->addItem(n);
    for (int i = 0; i < FileList->count(); ++i) {
        FileList->setCurrentIndex(i);
        if (LoadFontFile(i)) return true;
    }
    open_ = false;
    return false;
}

// Loads one font of the book, builds a picture and a bit pattern for each glyph and selects the
// first. If the font does not load, it returns before font_ and the pictures are touched.
bool TGaijiEditForm::LoadFontFile(int position) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on every way out, the early return included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    GaijiBitmap font;
    if (!book_.LoadFont(position, font)) return false;
    // A table with a count of 0 takes its code range from the font. Any other is left alone, so
    // that changing the font does not wipe loaded or edited replacements.
    if (book_.wideTable.count == 0 && !book_.wideFont.Empty())
        book_.wideTable.Reset(book_.wideFont.first, book_.wideFont.last, book_.wideFont.count);
    if (book_.narrowTable.count == 0 && !book_.narrowFont.Empty())
        book_.narrowTable.Reset(book_.narrowFont.first, book_.narrowFont.last, book_.narrowFont.count);
    wide_ = position % 2 == 0;
    font_ = font;
    CX->setText(QString::number(font_.width));
    CY->setText(QString::number(font_.height));
    FirstCode->setText(QString::asprintf("%04X", font_.first));
    LastCode->setText(QString::asprintf("%04X", font_.last));
    // The two lists run in step: glyphs_[i] is the screen picture and glyph_bits_[i] the packed
    // bits of the same glyph, which WriteTable hands on for saving.
    glyphs_.clear();
    glyph_bits_.clear();
    // Each row is rounded up to whole bytes: 16 pixels take 2 bytes, 12 pixels also take 2.
    const int row_bytes = (font_.width + 7) / 8;
    for (uint32_t i = 0; i < font_.count; ++i) {
        const int cell = font_.Cell(GlyphCode(static_cast<int>(i)));
        // The loop stops at the first glyph without a cell instead of skipping it, so list
        // positions stay in line with GlyphCode. The grid may therefore show fewer glyphs than
        // font_.count.
        if (cell < 0) break;
        const QImage mono = font_.bitmap.copy(font_.CellRect(cell));
        if (mono.isNull()) break;
        QImage shown(font_.width, font_.height, QImage::Format_RGB32);
        std::vector<uint8_t> bits(static_cast<size_t>(row_bytes * font_.height), 0);
        for (int y = 0; y < font_.height; ++y)
            for (int x = 0; x < font_.width; ++x) {
                // In the font bitmap index 0 is ink and the other value is paper.
                const bool ink = mono.pixelIndex(x, y) == 0;
                shown.setPixel(x, y, ink ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in the
                // second byte of the row.
                if (ink) bits[static_cast<size_t>(y * row_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        glyphs_.push_back(shown);
        glyph_bits_.push_back(std::move(bits));
    }
    // The old selection is dropped without storing. Otherwise SelectGlyph(0) would write the
    // fields' text under a code of the new font.
    selected_ = -1;
    // The grid is resized before the selection so that ensureVisible scrolls within the new size.
    PaintBox->Resize();
    SelectGlyph(0);
    return true;
}

// Works in two steps: it stores the fields' text for the glyph being left, then fills the fields
// for the new one. Called with the current index it simply commits the pending edit, as saving and
// closing do. An index out of range means no selection.
void TGaijiEditForm::SelectGlyph(int index) {
    if (!open_) return;
    if (selected_ >= 0) {
        PaintBox->update();
        const GaijiConverter& t = table(wide_);
        const std::u16string* entry = t.Find(GlyphCode(selected_));
        const std::u16string current = entry ? *entry : std::u16string();
        std::u16string text;
        // The hexadecimal field is what gets stored, not the text field. If it cannot be read, the
        // selection stays put so the user can correct the input.
        if (!TextOfHex(U(edHexText->text()), text)) {
            Message(0x10000010, kMbOk | kMbIconError);
            return;
        }
        // A missing entry and an empty text count as equal, so walking over glyphs without
        // replacements does not mark the table as changed.
        if (text != current) {
            modified_ = true;
            // With linked widths the same grid position is stored in both tables, each time under
            // the code counted from that font's own first code. A code outside the font's range is
            // skipped, as happens when one font has fewer glyphs than the other.
            auto store = [&](GaijiBitmap& font, GaijiConverter& table) {
                const uint16_t code = EPWGaiji::GlyphCode(font.first, selected_);
                if (!font.Empty() && code >= font.first && code <= font.last) table.Set(code, text);
            };
            if (wide_ || cbFHLink->isChecked()) store(book_.wideFont, book_.wideTable);
            if (!wide_ || cbFHLink->isChecked()) store(book_.narrowFont, book_.narrowTable);
            Status(Q(Text(0x10000011)));
        }
    }
    selected_ = index >= 0 && index < glyphCount() ? index : -1;
    // Keeps the textChanged handlers quiet while both fields are filled from the table.
    syncing_ = true;
    if (selected_ < 0) {
        JISCode->clear();
        edTCode->clear();
        edHexText->clear();
    } else {
        const uint16_t code = GlyphCode(selected_);
        JISCode->setText(QString::asprintf("%04X", code));
        const std::u16string* entry = table(wide_).Find(code);
        const std::u16string text = entry ? *entry : std::u16string();
        edTCode->setText(Q(text));
        edHexText->setText(Q(HexOfText(text)));
        const QRect r = PaintBox->CellRect(selected_);
        // The margins are a full cell around the centre, so the whole frame comes into view and
        // not just its middle.
        ScrollBox->ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    }
    syncing_ = false;
    PaintBox->update();
    pbMagnify->update();
}

void TGaijiEditForm::MoveLeft() {
    if (selected_ > 0) SelectGlyph(selected_ - 1);
}
void TGaijiEditForm::MoveRight() {
    if (selected_ >= 0 && selected_ + 1 < glyphCount()) SelectGlyph(selected_ + 1);
}
void TGaijiEditForm::MoveUp() {
    // Glyphs 0 to 15 form the top row and have nothing above them.
    if (selected_ > 15) SelectGlyph(selected_ - 16);
}
void TGaijiEditForm::MoveDown() {
    // Moves only if a glyph lies straight below. With 40 glyphs, 30 stays where it is, as 46 does
    // not exist, although a shorter last row follows.
    if (selected_ >= 0 && selected_ + 16 < glyphCount()) SelectGlyph(selected_ + 16);
}

// Replaces the replacements in memory without asking; a caller that may hold unsaved changes runs
// CloseQuery first.
void TGaijiEditForm::LoadTable(const std::u16string& path) {
    table_path_ = path;
    book_.LoadGaijiConverters(path);
    const int keep = selected_;
    // The selection is cleared first so that SelectGlyph only reads the new table. With the old
    // index still set, it would store the previous text into the table just loaded.
    selected_ = -1;
    SelectGlyph(keep);
    modified_ = false;
    Status(QString());
}

// Answers true only if the file was written; CloseQuery relies on this to keep the window open
// when the user leaves the file dialog or writing fails.
bool TGaijiEditForm::SaveTable() {
    // Commits the text still in the fields, which otherwise reaches the table only when the
    // selection moves.
    SelectGlyph(selected_);
    const QString path = Chooser() ? Chooser()(true, Q(table_path_))
                                   : QFileDialog::getSaveFileName(this, QString::fromUtf8("変換テーブルの保存"),
                                                                  Q(table_path_), "*.TBL");
    if (path.isEmpty()) return false;
    const bool written = WriteTable(U(path), true, cbQARN->isChecked());
    if (written) {
        modified_ = false;
        Status(QString());
    }
    table_path_ = U(path);
    UpdateCaptions();
    return written;
}

// Both parts go into one buffer first, in the format that both tables
// need, and the file is replaced only when everything was written.
bool TGaijiEditForm::WriteTable(const std::u16string& path, bool pictures, bool hex_fallback) {
    // One record for each width. Positions 0 and 1 are the two 16-pixel fonts of the list, and
    // `failure` is the message shown if that part cannot be produced.
    struct Part {
        int position;
        bool wide;
        uint32_t failure;
        GaijiBitmap font;
        EPWGaiji header;
        std::vector<std::vector<uint8_t>> glyphs;
    };
    Part parts[2] = {{0, true, 0x1000000e, {}, {}, {}}, {1, false, 0x1000000f, {}, {}, {}}};
    bool extended = false, missing = false;
    for (Part& p : parts) {
        // A book may lack one of the widths; the second loop passes over such a part by its empty
        // font.
        if (!book_.LoadFont(p.position, p.font)) continue;
        p.header.width = static_cast<uint8_t>(p.font.width);
        p.header.height = static_cast<uint8_t>(p.font.height);
        p.header.first = p.font.first;
        p.header.count = static_cast<uint16_t>(p.font.count);
        p.header.last = p.font.last;
        p.header.bytesPerRow = (p.font.width + 7) / 8;
        p.header.bytesPerChar = p.header.bytesPerRow * p.font.height;
        if (pictures && p.position == (wide_ ? 0 : 1)) p.glyphs = glyph_bits_;
        bool m = false;
        // The file has one format, so a single part that needs the extended one decides for both.
        // That is why this loop finishes before anything is produced.
        if (NeedsExtendedFormat(p.header, table(p.wide), &m) == 1) extended = true;
        missing = missing || m;
    }
    // The question is asked once for both parts, and any answer but OK gives up before the file is
    // touched.
    if (missing && Message(0x1000000d, kMbOkCancel | kMbIconWarning, Q(Text(0x1000000c))) != kIdOk) return false;
    std::string out;
    for (Part& p : parts) {
        if (p.font.Empty()) continue;
        const GaijiConverter& own = table(p.wide);
        const GaijiConverter& other = table(!p.wide);
        // A result of 0 means failure. Since `out` is only a buffer, the file on disk is still
        // unchanged at that point.
        if (SaveGaijiTable(p.header, p.glyphs.empty() ? nullptr : &p.glyphs, out, own, other, p.wide, pictures,
                           hex_fallback, extended) == 0) {
            Message(p.failure, kMbOk | kMbIconError, Q(Text(0x1000000c)));
            return false;
        }
    }
    // QSaveFile writes to a temporary file that takes the place of the target at commit(). A short
    // write is caught by comparing the byte counts, and cancelWriting() then drops the temporary
    // file.
    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), static_cast<qint64>(out.size())) !=
                                                static_cast<qint64>(out.size()) || !file.commit()) {
        file.cancelWriting();
        Message(0x10000018, kMbOk | kMbIconError, Q(Text(0x1000000c)));
        return false;
    }
    return true;
}

void TGaijiEditForm::UpdateCaptions() {
    QString name = Q(catalog_);
    if (!title_.empty()) name += " - " + Q(title_);
    lbCatalogName->setText(name);
    // Without a table path the title set by the constructor stays.
    if (!table_path_.empty()) setWindowTitle(Q(Text(0x10000012)) + QString(" [ %1 ]").arg(Q(table_path_)));
}

// Answers whether the caller may go on to close or load. Yes goes on only if saving succeeds, No
// goes on without saving, and Cancel stops.
bool TGaijiEditForm::CloseQuery() {
    // The pending edit is committed first, or a replacement just typed would not yet count as a
    // change.
    if (open_) SelectGlyph(selected_);
    if (!modified_) return true;
    switch (Message(0x1000000b, kMbYesNoCancel | kMbIconQuestion)) {
    case kIdYes: return SaveTable();
    case kIdNo: return true;
    default: return false;
    }
}

// The base handler is not called: it would go through reject() and could ask the same question
// again.
void TGaijiEditForm::closeEvent(QCloseEvent* event) {
    if (CloseQuery()) event->accept();
    else event->ignore();
}

// The Close button comes here, and so does Escape from the grid by way of QDialog's key handling.
void TGaijiEditForm::reject() {
    if (CloseQuery()) QDialog::reject();
}

void TGaijiEditForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (help_) help_(this, 2, 0);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape in an edit field only returns to the grid.
        if (edTCode->hasFocus() || edHexText->hasFocus()) {
            PaintBox->setFocus();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Ctrl+Backspace: the selection, else the spaces before the caret, else
// the word before it.
bool TGaijiEditForm::DeleteWordBefore(QLineEdit* edit) {
    // Both ways out answer true, so the key does not reach the line edit and delete once more.
    if (edit->hasSelectedText()) {
        edit->del();
        return true;
    }
    const QString t = edit->text();
    int end = edit->cursorPosition(), start = end;
    // With the caret at the end of "foo bar" and two spaces, the first press removes the spaces
    // and leaves "foo bar"; the next removes "bar" and leaves "foo ".
    if (start > 0 && t[start - 1].isSpace()) {
        while (start > 0 && t[start - 1].isSpace()) --start;
    } else {
        while (start > 0 && !t[start - 1].isSpace()) --start;
    }
    edit->setSelection(start, end - start);
    edit->del();
    return true;
}

bool TGaijiEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
    // Enter is consumed here so that it does not travel on to the dialog, where it could press a
    // default button.
    if (watched == FileList && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        PaintBox->setFocus();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || (edit != edTCode && edit != edHexText)) return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Backspace && (key->modifiers() & Qt::ControlModifier)) return DeleteWordBefore(edit);
    if (enter) {
        // Enter in the text field also steps to the next glyph, which stores the text, so
        // replacements can be typed one after another. At the last glyph nothing moves, and the
        // text waits in the fields until the next commit.
        PaintBox->setFocus();
        if (edit == edTCode) MoveRight();
        return true;
    }
    if (edit == edHexText && !key->text().isEmpty()) {
        const QChar c = key->text()[0];
        // Lower-case digits are put in as capitals, to match what HexOfText writes.
        if (c >= 'a' && c <= 'f') {
            edHexText->insert(QString(c.toUpper()));
            return true;
        }
        // Control characters pass so that shortcuts keep working. Pasted text does not come
        // through this check, which is one reason SelectGlyph tests the whole field again.
        const bool passes = (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ' ' ||
                            key->key() == Qt::Key_Backspace || c.unicode() < 32;
        if (!passes) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the editor as a modal dialog and returns when it is closed. `param` may be null; otherwise
// it brings in the window size, the format choice and the font, and takes them back at the end. A
// null catalog becomes an empty one, for which the form asks the user.
void RunGaijiEdit(void* owner, const char16_t* catalog, const char16_t* table, EPHelpFunc help,
                  GaijiEditParam* param) {
    static_assert(sizeof(EPLogFont) == sizeof(LogFont), "the parameters' font is a logical-font record");
    TGaijiEditForm form(static_cast<QWidget*>(owner), catalog ? catalog : u"", table ? table : u"", help,
                        param ? param->document : -1);
    if (param != nullptr) {
        // A size of zero or less keeps the form's default.
        if (param->width > 0 && param->height > 0) form.resize(param->width, param->height);
        // Only the low byte counts as the flag: 0x101 checks the box, 0x100 does not.
        form.cbQARN->setChecked((param->extendedFormat & 0xFF) != 0);
        LogFont lf;
        // The two font records are separate types of the same size, as asserted above, so the
        // bytes are copied across.
        std::memcpy(static_cast<void*>(&lf), &param->codeFont, sizeof lf);
        // A record with neither a face name nor a height holds no font choice, and the field keeps
        // its own font.
        if (lf.FaceNameLength() > 0 || lf.height != 0) {
            QFont f = form.edTCode->font();
            SetFontAttr(f, lf, false);
            form.edTCode->setFont(f);
        }
    }
    form.exec();
    // The settings go back however the dialog was closed, so they are kept even when the table was
    // not saved.
    if (param != nullptr) {
        param->width = form.width();
        param->height = form.height();
        param->extendedFormat = form.cbQARN->isChecked() ? 1 : 0;
        LogFont lf;
        LogFontFromFont(form.edTCode->font(), &lf);
        std::memcpy(&param->codeFont, &lf, sizeof lf);
    }
}

}  // namespace yovu
