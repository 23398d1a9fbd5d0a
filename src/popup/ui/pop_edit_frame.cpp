/*
 * Runs a text editor frame that keeps a file, its modified and read-only states and its bookmark
 * marks in step. Text goes in and out through helper_, and ui_ is told to refresh the caption when
 * one of those states changes. Bookmarks are kept in stored positions, so they pass through
 * lineMap_, which RebuildLineMap() refills from the document once lineMapDirty_ is set. Loading a
 * file that has bookmarks paints them and locks the editor. A value in pendingWpm_ waits there
 * until a successful save hands it to the recorder.
 */
#include "popup/ui/pop_edit_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "desktop/ui/change_font_dialog.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/seams.h"
#include "foundation/strings.h"
#include "groups/multi_qarn.h"
#include "groups/unknown_words.h"
#include "langproc/langproc.h"
#include "langproc/match_info.h"
#include "platform/ui/app_message.h"
#include "popup/popup_hooks.h"
#include "popup/popup_options.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ps_text_reading.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/ps_bookmark_dialogs.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_window.h"
#include "program/ui/ui_ps_main.h"
#include "render/font_attr.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

// Hooks shared by all frames. Each may stay empty: AddBookmark() then opens its own dialog,
// SaveToFile() records nothing and Now() falls back to its own clock.
TPopEditFrame::PropDialogRunner g_propRunner;
TPopEditFrame::WpmRecorder g_wpmRecorder;
TPopEditFrame::TickSource g_ticks;

constexpr int kMinFont = 4;
constexpr int kMaxFont = 48;
constexpr int kMaxWpm = 500;

// A COLORREF holds red in the lowest byte, the reverse of QRgb: 0x008080FF gives red 255, green
// 128, blue 128.
QColor ScreenColour(uint32_t colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// A caption of 0 gives an empty title. The resource text is used as a format only when arg is
// given.
void Show(QWidget* owner, uint32_t id, uint32_t caption, unsigned flags, const char16_t* arg = nullptr) {
    const __tnstrW text = arg ? FormatStr(GetResText(id), arg) : __tnstrW(GetResText(id));
    ShowMessageBox(owner, text.c_str(), caption ? GetResText(caption) : u"", flags);
}

}  // namespace

QARN_SEAM("TPopEditFrame::SetWpmRecorder", [] { return !g_wpmRecorder; });

// Built on the first call and shared by every caller from then on.
TPopupSearch& PSWPopupSearch() {
    static TPopupSearch search;
    return search;
}

void TPopEditFrame::SetPropDialogRunner(PropDialogRunner runner) { g_propRunner = std::move(runner); }
void TPopEditFrame::SetWpmRecorder(WpmRecorder recorder) { g_wpmRecorder = std::move(recorder); }
const TPopEditFrame::WpmRecorder& TPopEditFrame::GetWpmRecorder() { return g_wpmRecorder; }
void TPopEditFrame::SetTickSource(TickSource ticks) { g_ticks = std::move(ticks); }

// ui_ points at the dummy from the start, because ClearEditor() at the end of this constructor,
// and most state changes later, may call it without a null check before a window is attached.
TPopEditFrame::TPopEditFrame(QWidget* parent)
    : QFrame(parent), dummy_(std::make_unique<TUIPSMainDummy>()), ui_(dummy_.get()),
      utils_(&TPSBookmarkUtils::Instance()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QTextEdit(this);
    edit_->setObjectName(QStringLiteral("PopEdit"));
    edit_->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setTabChangesFocus(false);
    edit_->setAcceptRichText(false);
    edit_->setMouseTracking(true);
    edit_->viewport()->setMouseTracking(true);
    // Keeps QTextEdit's built-in menu away; ShowContextMenu() opens popupMenu_ instead.
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(edit_);
    pnlWPM_ = new QLabel(this);
    pnlWPM_->setObjectName(QStringLiteral("pnlWPM"));
    pnlWPM_->setToolTip(QString::fromUtf16(u"WPM計測中..."));
    pnlWPM_->setStyleSheet(QStringLiteral("background: white"));
    pnlWPM_->hide();
    helper_ = std::make_unique<TRichEditHelper>(edit_);
    // Both objects need the filter: in a Qt scroll area keys arrive at the editor itself, mouse
    // events at its viewport.
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);
    pnlWPM_->installEventFilter(this);
    for (int& m : marks_) m = -1;

    tmSearch_.setObjectName(QStringLiteral("tmSearch"));
    tmSearch_.setSingleShot(true);
    connect(&tmSearch_, &QTimer::timeout, this, &TPopEditFrame::OnSearchTimer);
    tmKeyInsensible_.setSingleShot(true);
    connect(&tmKeyInsensible_, &QTimer::timeout, this, [this] { keyInsensible_ = false; });
    tmTTS_.setInterval(250);
    tmTTS_.setSingleShot(true);
    connect(&tmTTS_, &QTimer::timeout, this, [this] { OnSpeechTimer(); });
    tmWPMUpdate_.setInterval(1000);
    connect(&tmWPMUpdate_, &QTimer::timeout, this, [this] {
        const long long s = (Now() - wpmStart_) / 1000;
        // Whole minutes and two-digit seconds: 125000 ms is 125 s and shows as 2:05. The label is
        // resized to the text before it is moved, as its place at the lower right depends on its
        // new size.
        pnlWPM_->setText(QString::asprintf("%lld:%02lld", s / 60, s % 60));
        pnlWPM_->adjustSize();
        pnlWPM_->move(width() - pnlWPM_->width() - 20, height() - pnlWPM_->height() - 4);
    });
    connect(edit_, &QTextEdit::textChanged, this, &TPopEditFrame::OnTextChanged);
    BuildContextMenu();
    ClearEditor();
}

TPopEditFrame::~TPopEditFrame() {
    // The helper refers to the editor; it goes first.
    helper_.reset();
}

void TPopEditFrame::AttachWindow(TUIPSMain* window) {
    ui_ = window ? window : dummy_.get();
    if (window) dummy_.reset();
}

// Milliseconds from an arbitrary start: the fallback clock begins at the first call and is shared
// by all frames. Only differences between two calls mean anything.
long long TPopEditFrame::Now() const {
    if (g_ticks) return g_ticks();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// --- appearance ---------------------------------------------------------

void TPopEditFrame::LoadAppearance() {
    std::unique_ptr<TRegKey> key(AppProfile().OpenKey(u"PSWindow", true));
    if (key) {
        // The defaults are filled in before LoadFontAttr, so a value it does not find can keep
        // them; a height of 0 or less also falls back to 9.
        TFontAttr attr;
        attr.faceName = u"Meiryo UI";
        attr.height = 9;
        COLORREF colour = 0, link = 0;
        LoadFontAttr(key.get(), -1, &attr, &colour, &link, nullptr);
        QFont font(QString::fromUtf16(attr.faceName.c_str()), attr.height > 0 ? attr.height : 9);
        font.setBold(attr.style & 1);
        font.setItalic(attr.style & 2);
        edit_->setFont(font);
        QPalette p = edit_->palette();
        // The font's colour is stored only once the font dialog chose it.
        if (key->ValueExists(u"Color")) p.setColor(QPalette::Text, ScreenColour(colour));
        // -1 stands for no stored colour. 0 is a real value, black, and is therefore applied.
        const int back = key->ReadInteger(u"BackColor", -1);
        if (back >= 0) p.setColor(QPalette::Base, ScreenColour(static_cast<uint32_t>(back)));
        edit_->setPalette(p);
    }
    helper_->EnableAutoUrl();
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    edit_->setCurrentCharFormat(plain);
    SetModified(false);
}

// Writes what the editor currently shows. The size must be in points here: QFont::pointSize() is
// -1 for a font set in pixels, which the clamp would store as 4. The upper bound of 48 also keeps
// the height within int8_t.
void TPopEditFrame::SaveAppearance() {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"PSWindow"));
    if (!key) return;
    TFontAttr attr;
    const QFont font = edit_->font();
    attr.faceName = __tnstrW(std::u16string_view(font.family().toStdU16String()));
    attr.height = static_cast<int8_t>(std::clamp(font.pointSize(), kMinFont, kMaxFont));
    attr.style = static_cast<uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0));
    const QColor text = edit_->palette().color(QPalette::Text);
    SaveFontAttr(key.get(), -1, &attr, static_cast<COLORREF>(text.red() | (text.green() << 8) | (text.blue() << 16)), 0,
                 nullptr);
    const QColor back = edit_->palette().color(QPalette::Base);
    key->WriteInteger(u"BackColor", static_cast<int>(back.red() | (back.green() << 8) | (back.blue() << 16)));
}

int TPopEditFrame::FontSize() const { return edit_->font().pointSize(); }

// Out-of-range sizes are pulled in, so 60 becomes 48; a size equal to the present one returns
// before anything is saved. The modified state is read first and put back afterwards, as a new
// font is no edit of the text.
void TPopEditFrame::SetFontSize(int size) {
    size = std::clamp(size, kMinFont, kMaxFont);
    if (size == FontSize()) return;
    const bool modified = IsModified();
    const bool readOnly = readOnly_;
    // Unlocks the widget directly instead of through SetReadOnly(), so readOnly_ and the caption
    // stay as they are during the change.
    edit_->setReadOnly(false);
    QFont font = edit_->font();
    font.setPointSize(size);
    edit_->setFont(font);
    edit_->setReadOnly(readOnly);
    if (!modified) helper_->ClearModified();
    SaveAppearance();
    helper_->SetFormatChanged(true);
}

// Works on copies of the font and colours, so cancelling leaves the editor and the stored settings
// untouched. A font that comes back in pixels is turned into points at 96 pixels per inch: 16 px *
// 72 / 96 = 12 points. SaveAppearance() relies on that conversion.
void TPopEditFrame::ChooseFont() {
    const bool modified = IsModified();
    QFont font = edit_->font();
    QPalette palette = edit_->palette();
    QColor text = palette.color(QPalette::Text);
    CChangeFontDialog dialog(this, &font, &text, palette.color(QPalette::Base), false, kFontShowBackColor);
    dialog.SetSizeRange(kMinFont, kMaxFont);
    if (!dialog.Execute()) return;
    // The dialog gives the size in pixels; the editor keeps points (its
    // size commands step them).
    if (font.pointSize() <= 0 && font.pixelSize() > 0)
        font.setPointSize(std::clamp(qRound(font.pixelSize() * 72.0 / 96.0), kMinFont, kMaxFont));
    const bool readOnly = readOnly_;
    edit_->setReadOnly(false);
    edit_->setFont(font);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, dialog.GetBackColor());
    edit_->setPalette(palette);
    edit_->setReadOnly(readOnly);
    SaveAppearance();
    if (!modified) helper_->ClearModified();
    helper_->SetFormatChanged(true);
}

// --- files --------------------------------------------------------------

void TPopEditFrame::ClearEditor() {
    fileName_.clear();
    SetReadOnly(false);
    // While loading_ is set OnTextChanged() returns at once, so the caption does not flicker, and
    // the line map and modifiedCache_ have to be reset by hand below.
    loading_ = true;
    helper_->Clear();
    loading_ = false;
    lineMap_.Clear();
    lineMapDirty_ = true;
    modifiedCache_ = false;
    pendingWpm_ = -1;
}

// On failure it returns false with fileName_ unchanged. The name is kept as it was passed; only
// the load itself uses the full path. A position of -1 puts the caret at the start, which fits the
// -1 that GetLastPosition() gives for a file without a record.
bool TPopEditFrame::LoadFromFile(const std::u16string& file, int position, int length) {
    loading_ = true;
    const std::u16string local = utils_->ToFullPath(file);
    int error = 0;
    const bool ok = helper_->LoadFile(local.c_str(), &error, -1, 0, 0);
    loading_ = false;
    if (!ok) {
        switch (error) {
        case 2: {
            FileStatInfo info;
            // The same error code gets one of two messages, depending on whether the path exists
            // at all.
            const bool exists = Fio().StatPath(U16ToUtf8(local), &info) == 0;
            Show(this, exists ? 0x100000DF : 0x100001F9, 0x10000317, kMbIconWarning, local.c_str());
            break;
        }
        case 3: Show(this, 0x10000279, 0, kMbIconWarning); break;
        case 5: Show(this, 0x100000DA, 0, kMbIconWarning, local.c_str()); break;
        default: break;
        }
        return false;
    }
    SetReadOnly(false);
    fileName_ = file;
    // OnTextChanged() was held off during the load, so the map still describes the previous text.
    // It must be marked before ApplyBookmarkMarks() converts positions with it.
    lineMapDirty_ = true;
    pendingWpm_ = -1;
    ResetWpm();
    // Code 1 comes with a successful load: the text is kept, but counts as modified and the user
    // gets a warning.
    if (error == 1) {
        helper_->SetModified();
        Show(this, 0x10000137, 0, kMbIconWarning);
    }
    modifiedCache_ = IsModified();
    // Comes before the move to position because ApplyBookmarkMarks() leaves the caret at the
    // start. One bookmark is enough to lock the editor: typing ahead of it would shift the text
    // away from its stored position.
    if (ApplyBookmarkMarks()) SetReadOnly(true);
    if (position != -1) MoveToPosition(position, length);
    else helper_->SetSel(0, 0);
    edit_->setFocus();
    SetWpmMeasuring(true);
    ui_->UpdateCaption();
    return true;
}

// A read-only editor refuses without a message. fileName_, the modified state and pendingWpm_
// change only after the write succeeded, so a failed save can be repeated.
bool TPopEditFrame::SaveToFile(const std::u16string& file) {
    if (readOnly_) return false;
    // Cutting off the folders first keeps a dot in a folder name from counting: "a.b/Note.RTF"
    // gives "rtf", "a.b/note" gives an empty extension. Only ASCII capitals are lowered, which is
    // enough for the comparison.
    const size_t slash = file.find_last_of(u"/:");
    const std::u16string last = slash == std::u16string::npos ? file : file.substr(slash + 1);
    const size_t dot = last.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? u"" : last.substr(dot + 1);
    for (char16_t& c : ext) c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
    helper_->SetRtfMode(ext == u"rtf");
    const std::u16string local = utils_->ToFullPath(file);
    int error = 0;
    if (!helper_->SaveFile(local.c_str(), &error)) {
        switch (error) {
        case 2: Show(this, 0x1000021D, 0x10000318, kMbIconWarning); break;
        case 4: Show(this, 0x10000278, 0x10000318, kMbIconWarning); break;
        case 5: Show(this, 0x100000DA, 0x10000318, kMbIconWarning, local.c_str()); break;
        default: break;
        }
        return false;
    }
    helper_->ClearModified();
    modifiedCache_ = false;
    fileName_ = file;
    // Values from 0 to 500 are passed on, so -1 (nothing pending) and larger ones are skipped. The
    // value is dropped either way and cannot be recorded twice.
    if (pendingWpm_ >= 0 && pendingWpm_ <= kMaxWpm && g_wpmRecorder) g_wpmRecorder(file, pendingWpm_);
    pendingWpm_ = -1;
    ui_->UpdateCaption();
    return true;
}

// The result is a stored position, not an editor offset; it can go to LoadFromFile() or
// MoveToPosition() as it is.
int TPopEditFrame::GetLastPosition(const std::u16string& file) {
    OpenPSBookmarkShared();
    int32_t position = 0;
    const bool ok = PSBookmarkGetFileInfo(utils_->ToDbxPath(file).c_str(), &position, nullptr);
    ClosePSBookmarkShared();
    return ok ? position : -1;
}

void TPopEditFrame::CopyPath() {
    if (fileName_.empty()) return;
    QApplication::clipboard()->setText(QString::fromStdU16String(utils_->ToFullPath(fileName_)));
}

// --- states -------------------------------------------------------------

bool TPopEditFrame::IsModified() { return !readOnly_ && helper_->IsModified(); }

// IsModified() is false for a read-only editor, so clearing returns early there. modifiedCache_ is
// updated along with the flag so that the next OnTextChanged() does not see a change of state that
// was already shown.
void TPopEditFrame::SetModified(bool modified) {
    if (modified == IsModified()) return;
    if (modified) helper_->SetModified();
    else helper_->ClearModified();
    modifiedCache_ = IsModified();
    ui_->UpdateCaption();
}

// The early return limits caption updates to real changes. readOnly_ is the state the other
// methods trust; the widget's own flag is lifted for a moment by the font methods.
void TPopEditFrame::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    edit_->setReadOnly(readOnly);
    ui_->UpdateCaption();
}

void TPopEditFrame::SetText(const std::u16string& text, bool markModified) {
    edit_->setPlainText(QString::fromStdU16String(text));
    lineMapDirty_ = true;
    if (markModified) helper_->SetModified();
}

// Runs on every edit, so it just marks the map for a later rebuild and refreshes the caption only
// when the modified state flips.
void TPopEditFrame::OnTextChanged() {
    if (loading_) return;
    lineMapDirty_ = true;
    if (IsModified() != modifiedCache_) {
        modifiedCache_ = IsModified();
        ui_->UpdateCaption();
    }
}

// --- positions ----------------------------------------------------------

void TPopEditFrame::RebuildLineMap() {
    // Cheap when nothing changed, so each position method calls it first instead of relying on its
    // caller.
    if (!lineMapDirty_) return;
    lineMap_.Clear();
    QTextDocument* doc = edit_->document();
    // One entry per paragraph. QTextBlock::length() includes the paragraph separator: a block
    // holding "abc" has length 4 and is added as 3 characters plus a break of 1.
    lineMap_.Reserve(static_cast<size_t>(doc->blockCount()));
    // The helper counts a paragraph break as one unit.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lineMap_.Add(b.length() - 1, 1);
    lineMapDirty_ = false;
}

// The column is added as editor units to the start of the paragraph; it is not checked against the
// length of that line.
void TPopEditFrame::MoveToLine(int line, int column, int length) {
    RebuildLineMap();
    const int start = lineMap_.ParagraphStart(line) + column;
    helper_->SetSelStartLength(start, length);
}

// Takes a stored position, as bookmarks hold it. Only the position is converted; length goes to
// the editor unchanged.
void TPopEditFrame::MoveToPosition(int position, int length) {
    RebuildLineMap();
    helper_->SetSelStartLength(lineMap_.StoredToEditor(position), length);
}

int TPopEditFrame::GetCaretPosition() {
    RebuildLineMap();
    return lineMap_.EditorToStored(helper_->GetSelStart());
}

void TPopEditFrame::CaretParagraph(int* paragraph, int* offset) {
    RebuildLineMap();
    lineMap_.ParagraphOf(helper_->GetSelStart(), paragraph, offset);
}

// --- bookmarks ----------------------------------------------------------

std::vector<TPSBMItem> TPopEditFrame::ReadBookmarks() {
    // Each access to the bookmark store here is wrapped in an open and close pair, held only for
    // the single call so that it is not kept open while the user works.
    OpenPSBookmarkShared();
    std::vector<TPSBMItem> items;
    PSBookmarkGetItems(utils_->ToDbxPath(fileName_).c_str(), items);
    ClosePSBookmarkShared();
    return items;
}

// Paints by selecting each item in turn, which destroys the selection: it ends at the start of the
// text, and a caller that needs the old one must save it. Returns true if the file has at least
// one bookmark.
bool TPopEditFrame::ApplyBookmarkMarks() {
    const std::vector<TPSBMItem> items = ReadBookmarks();
    RebuildLineMap();
    // Asks the helper directly, since IsModified() would report false for a read-only editor and
    // the real flag would then be cleared below.
    const bool modified = helper_->IsModified();
    for (const TPSBMItem& item : items) {
        helper_->SetSelStartLength(lineMap_.StoredToEditor(item.position), item.length);
        // A colour of 0 leaves the background alone. AddBookmark() passes colours through the same
        // swap before storing them, so the two places must change together.
        if (item.colour) helper_->SetBackColor(SwapRedBlue(static_cast<uint32_t>(item.colour)));
        if (item.style & 1) helper_->ToggleBold();
        if (item.style & 2) helper_->ToggleItalic();
        if (item.style & 4) helper_->ToggleUnderline();
        if (item.style & 8) helper_->ToggleStrikeOut();
    }
    if (!modified) helper_->ClearModified();
    helper_->SetSel(0, 0);
    return !items.empty();
}

// Needs a named file without unsaved changes, because the bookmark is stored under the file's name
// with a position in its text. Without a name it only offers to save; the bookmark has to be asked
// for again afterwards.
void TPopEditFrame::AddBookmark() {
    if (fileName_.empty()) {
        if (ShowMessageBox(this, GetResText(0x100002A9), GetResText(0x1000032C), kMbYesNo) == kIdYes) ui_->SaveAs();
        return;
    }
    if (IsModified()) {
        Show(this, 0x1000025C, 0x1000032C, kMbOk);
        return;
    }
    int start = 0, end = 0;
    // The selection and its text are taken before the dialog opens, so what is stored is what was
    // selected when the command was given.
    helper_->GetSel(&start, &end);
    const std::u16string selected = helper_->SelectedText();
    uint32_t colour = 0x008080FF;
    std::u16string comment;
    bool ok = false;
    if (g_propRunner) {
        ok = g_propRunner(this, selected, &colour, &comment);
    } else {
        TPSBookmarkPropDialog dialog(this);
        dialog.SetColour(colour);
        dialog.SetText(selected);
        ok = dialog.exec() == QDialog::Accepted;
        colour = dialog.Colour();
        comment = dialog.Comment();
    }
    if (ok) {
        RebuildLineMap();
        TPSBMItem item;
        item.position = lineMap_.EditorToStored(start);
        // A selection from 120 to 125 gives length 5 and the stored form of 120. With no selection
        // the length is 0: the item marks a bare position, gets no text and no colour, and the
        // editor stays writable.
        item.length = end - start;
        item.colour = static_cast<int32_t>(SwapRedBlue(colour));
        if (item.length > 0) item.text = selected;
        item.comment = comment;
        OpenPSBookmarkShared();
        PSBookmarkPutItem(utils_->ToDbxPath(fileName_).c_str(), item);
        ClosePSBookmarkShared();
        if (item.length > 0) {
            helper_->SetBackColor(colour);
            SetReadOnly(true);
        }
        helper_->SetSel(end, end);
    }
    // The colour mark is no change of the text.
    helper_->ClearModified();
    modifiedCache_ = IsModified();
    ui_->UpdateCaption();
}

// With bookmarks at 10, 50 and 90 and index 0 found, a caret at 5 goes to 10 and one at 30 goes to
// 50. Index -1 or the last index leaves the caret where it is.
void TPopEditFrame::GotoNextBookmark() {
    const std::vector<TPSBMItem> items = ReadBookmarks();
    const int p = GetCaretPosition();
    const int i = PSBookmarkFindIndex(p, items);
    const int count = static_cast<int>(items.size());
    if (i == -1 || i >= count - 1) return;
    const int target = p < items[i].position ? items[i].position : items[i + 1].position;
    MoveToPosition(target, 0);
}

// A caret past the end of the found item goes to that item's start, otherwise to the one before.
// With items at 10 and 50, the second 4 long, and index 1 found, a caret at 60 goes to 50 (54 <
// 60) and one at 52 goes to 10. Index 0 does not move.
void TPopEditFrame::GotoPrevBookmark() {
    const std::vector<TPSBMItem> items = ReadBookmarks();
    const int p = GetCaretPosition();
    const int i = PSBookmarkFindIndex(p, items);
    if (i < 1) return;
    const TPSBMItem& item = items[static_cast<size_t>(i)];
    MoveToPosition(item.position + item.length < p ? item.position : items[static_cast<size_t>(i) - 1].position, 0);
}

// Paints all text in the base colour first, so that the background of a deleted bookmark
// disappears before the remaining ones are drawn. Selection and modified flag are saved up front:
// ApplyBookmarkMarks() moves the caret and sees the flag only after the repaint.
void TPopEditFrame::RefreshBookmarkMarks() {
    int start = 0, end = 0;
    helper_->GetSel(&start, &end);
    const bool modified = helper_->IsModified();
    const QColor base = edit_->palette().color(QPalette::Base);
    helper_->SetAllBackColor(static_cast<uint32_t>(base.red() | (base.green() << 8) | (base.blue() << 16)));
    ApplyBookmarkMarks();
    if (!modified) helper_->ClearModified();
    helper_->SetSel(start, end);
}

// --- context menu, styles, registration ----------------------------------

void TPopEditFrame::BuildContextMenu() {
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
    struct Row {
        const char* name;
        const char16_t* caption;
        QKeySequence keys;
        std::function<void()> run;
    };
    // A row without a caption becomes a separator, and one without a function is not connected.
    // The names matter: the aboutToShow handler below finds its actions by them.
    const Row rows[] = {
        {"miCopy", u"コピー(&C)", {}, [this] { edit_->copy(); }},
        {"miPaste", u"貼り付け(&V)", {}, [this] { edit_->paste(); }},
        {"miCut", u"切り取り(&T)", {}, [this] { edit_->cut(); }},
        {"miSep1", nullptr, {}, nullptr},
        {"miBold", u"太字(&B)", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ToggleStyle(1); }},
        {"miUnderline", u"下線(&U)", QKeySequence(Qt::CTRL | Qt::Key_U), [this] { ToggleStyle(4); }},
        {"miItalic", u"斜体(&I)", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ToggleStyle(2); }},
        {"miStrikeOut", u"取り消し線(&S)", {}, [this] { ToggleStyle(8); }},
        {"miConfig", u"設定...", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { ui_->ShowConfig(); }},
        {"miPrevBookmark", u"前のブックマークへ(&P)", QKeySequence(Qt::ALT | Qt::Key_Up), [this] { GotoPrevBookmark(); }},
        {"miNextBookmark", u"次のブックマークへ(&N)", QKeySequence(Qt::ALT | Qt::Key_Down), [this] { GotoNextBookmark(); }},
    };
    for (const Row& row : rows) {
        QAction* a = row.caption ? popupMenu_->addAction(QString::fromUtf16(row.caption)) : popupMenu_->addSeparator();
        a->setObjectName(QString::fromLatin1(row.name));
        if (row.run) connect(a, &QAction::triggered, this, row.run);
        if (row.keys.isEmpty()) continue;
        a->setShortcut(row.keys);
        // The window's own Ctrl+G runs the same command.
        if (row.keys == QKeySequence(Qt::CTRL | Qt::Key_G)) continue;
        // Adding the action to the frame as well makes its shortcut work while the menu is closed,
        // and this context limits it to when the focus is in the frame or one of its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // States are refreshed at each opening, since the RTF mode and readOnly_ can change in
    // between. findChild returns null for an unknown name, so renaming a row means changing these
    // lists too.
    connect(popupMenu_, &QMenu::aboutToShow, this, [this] {
        const bool rtf = helper_->RtfMode();
        for (const char* name : {"miSep1", "miBold", "miUnderline", "miItalic", "miStrikeOut"})
            popupMenu_->findChild<QAction*>(QString::fromLatin1(name))->setVisible(rtf);
        popupMenu_->findChild<QAction*>(QStringLiteral("miBold"))->setEnabled(rtf);
        popupMenu_->findChild<QAction*>(QStringLiteral("miPaste"))->setEnabled(!readOnly_);
        popupMenu_->findChild<QAction*>(QStringLiteral("miCut"))->setEnabled(!readOnly_);
    });
}

// Uses the same bits as a bookmark's style: 1 bold, 2 italic, 4 underline; any other value strikes
// out. Without a selection it acts on the word at the caret.
void TPopEditFrame::ToggleStyle(int bit) {
    if (!edit_->textCursor().hasSelection()) helper_->SelectWordAtCaret();
    switch (bit) {
    case 1: helper_->ToggleBold(); break;
    case 2: helper_->ToggleItalic(); break;
    case 4: helper_->ToggleUnderline(); break;
    default: helper_->ToggleStrikeOut(); break;
    }
}

// pos is in viewport coordinates. popup() returns at once, so the chosen command runs later
// through its action.
void TPopEditFrame::ShowContextMenu(QPoint pos) { popupMenu_->popup(edit_->viewport()->mapToGlobal(pos)); }

// Drops a scheduled search first. Nothing is registered without an active group or a word at the
// caret, and the service hook may be empty.
void TPopEditFrame::RegisterWord() {
    CancelScheduledSearch();
    __tnstrW text;
    int wordOffset = 0, caretOffset = 0, length = 0;
    MultiQarn* group = GetActiveDicGroup();
    if (!group || !helper_->GetCaretWord(text, 1, 0, &wordOffset, &caretOffset, group, &length)) return;
    // A negative offset counts as 0, as it would otherwise turn into a huge size_t and make substr
    // throw.
    std::u16string word(text.view().substr(static_cast<size_t>(std::max(0, wordOffset))));
    std::u16string joined;
    // Each run of line breaks becomes one space, so "data\r\nbase" is registered as "data base".
    // Spaces already next to a break are kept.
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == u'\r' || word[i] == u'\n') {
            while (i + 1 < word.size() && (word[i + 1] == u'\r' || word[i + 1] == u'\n')) ++i;
            joined += u' ';
        } else {
            joined += word[i];
        }
    }
    if (PopupServices().registerWord) PopupServices().registerWord(joined);
}
