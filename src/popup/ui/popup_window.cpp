/*
 * Builds the result window's widgets and menu once, then fills and sizes them for each entry.
 * SetEntry parks an entry until Prepare hands it to the frame, adds media panels, lets
 * AdjustSizeToContent measure and places everything with LayoutPanels. Clicks, keys and menu items
 * mostly end as numeric codes sent to the owner, whose answer can close the window. Playing and
 * speaking are also requested by messages the window posts to itself, so they run after the
 * current event. shownAt_, set in Prepare, is the time base for closing on lost focus and for
 * recording history in Cleanup.
 */
#include "popup/ui/popup_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>
#include <QThread>

#include <algorithm>

#include "desktop/ui/window_utils.h"
#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_kinds.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"
#include "langproc/web_search_counter.h"
#include "platform/ui/app_message.h"
#include "popup/popup_options.h"
#include "popup/ui/japa_frame.h"
#include "popup/ui/media_panel.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/vk_keys.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"

namespace {
// A result window made ahead of need (never shown), or null.
TPopupWindow* g_spare = nullptr;
// True from the moment MakeSpareSoon queues its timer until that timer runs, so several requests
// in a row still make one window.
bool g_spareQueued = false;
}  // namespace

// The spare is built without a parent, so a caller with an owner gets a new window instead. The
// global is cleared before the return: the window then belongs to the caller and cannot be handed
// out twice. The flags are rebuilt whole, giving 0x1 with the SetFocus option on and 0x1001 with
// it off.
TPopupWindow* TPopupWindow::TakeSpare(QWidget* owner) {
    if (owner || !g_spare) return new TPopupWindow(owner);
    TPopupWindow* w = g_spare;
    g_spare = nullptr;
    // The options may have changed since it was made.
    w->flags_ = (PopupOptions().SetFocus ? 0u : 0x1000u) | 0x1;
    return w;
}

// A zero-delay timer fires once control is back in the event loop, so the cost of building falls
// after the work in hand. Nothing is queued while a spare waits or a timer is pending.
void TPopupWindow::MakeSpareSoon() {
    if (g_spare || g_spareQueued) return;
    g_spareQueued = true;
    QTimer::singleShot(0, qApp, [] {
        g_spareQueued = false;
        if (g_spare) return;
        g_spare = new TPopupWindow(nullptr);
        // Its native window too: creating that is most of a first show.
        g_spare->create();
    });
}

// Texts and positions set here are mostly placeholders, since Prepare, AdjustSizeToContent and
// LayoutPanels replace them for each entry. The explicit hide() calls matter: the layout code asks
// isVisibleTo(this), which tells whether a panel would show with the window and so works before
// the window itself is visible.
TPopupWindow::TPopupWindow(QWidget* owner) : TPopupBaseWindow(owner) {
    setObjectName("PopupWindow");
    resize(481, 236);
    pnlTitle_ = new QWidget(this);
    pnlTitle_->setObjectName("pnlTitle");
    lbTitle_ = new QLabel(pnlTitle_);
    lbTitle_->setObjectName("lbTitle");
    lbTitle_->move(9, 8);
    QPalette blue = lbTitle_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lbTitle_->setPalette(blue);
    pnlInfo_ = new QWidget(pnlTitle_);
    pnlInfo_->setObjectName("pnlInfo");
    pnlInfo_->resize(91, 31);
    imgMemory_ = new QLabel(pnlInfo_);
    imgMemory_->setObjectName("imgMemory");
    imgMemory_->setGeometry(50, 0, 32, 16);
    imgMemory_->setText(QStringLiteral("\u2605"));
    imgMemory_->hide();
    imgNotMemory_ = new QLabel(pnlInfo_);
    imgNotMemory_->setObjectName("imgNotMemory");
    imgNotMemory_->setGeometry(50, 0, 40, 20);
    imgNotMemory_->hide();
    lbNums_ = new QLabel(QStringLiteral("10/10"), pnlInfo_);
    lbNums_->setObjectName("lbNums");
    lbNums_->move(0, 3);
    pnlProgress_ = new QWidget(this);
    pnlProgress_->setObjectName("pnlProgress");
    pnlProgress_->hide();
    pnlProgressBar_ = new QWidget(pnlProgress_);
    pnlProgressBar_->setObjectName("pnlProgressBar");
    pnlProgressBar_->setAutoFillBackground(true);
    QPalette hl = pnlProgressBar_->palette();
    hl.setColor(QPalette::Window, hl.color(QPalette::Highlight));
    pnlProgressBar_->setPalette(hl);
    pnlProgressBar_->setGeometry(0, 0, 100, 2);
    pnlJapa_ = new QWidget(this);
    pnlJapa_->setObjectName("pnlJapa");
    pnlMCIBase_ = new QWidget(this);
    pnlMCIBase_->setObjectName("pnlMCIBase");
    pnlMCIBase_->hide();
    frame_ = new TJapaFrame(pnlJapa_);
    // These children cover most of the window and would get the mouse events themselves; the
    // filter passes their presses on, so a drag can start on the title as well as on the window.
    for (QWidget* w : {pnlTitle_, static_cast<QWidget*>(lbTitle_), pnlJapa_}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    for (QLabel* l : {imgMemory_, imgNotMemory_, lbNums_}) l->installEventFilter(this);
    flags_ |= 0x1;

    // The timers are members that also have a Qt parent. Members are destroyed before the QObject
    // base deletes its children, so each timer has left the child list by then and is not deleted
    // twice.
    tmDelayedTTSPlay_.setParent(this);
    tmDelayedTTSPlay_.setObjectName("tmDelayedTTSPlay");
    tmDelayedTTSPlay_.setInterval(30);
    connect(&tmDelayedTTSPlay_, &QTimer::timeout, this, [this] {
        // While the fade-in runs the timer keeps ticking every 30 ms; the first tick after it
        // stops the timer and posts one speak message.
        if (tmFadeIn.isActive()) return;
        tmDelayedTTSPlay_.stop();
        PostAppMessage(this, kMsgPopupSpeak);
    });
    tmWebSearchCountUpdater_.setParent(this);
    tmWebSearchCountUpdater_.setObjectName("tmWebSearchCountUpdater");
    tmWebSearchCountUpdater_.setInterval(500);
    connect(&tmWebSearchCountUpdater_, &QTimer::timeout, this, &TPopupWindow::UpdateProgress);

    menu_ = new QMenu(this);
    menu_->setObjectName("PopupMenu");
    // Makes a handler that sends one fixed code. Codes such as 0x80000146 do not fit a signed int
    // as literals, hence the casts; they arrive as negative numbers.
    auto code = [this](int c) { return [this, c] { NotifyAndClose(c); }; };
    QMenu* web = menu_->addMenu(QString::fromUtf16(u"We&bで検索"));
    web->menuAction()->setObjectName("miSearchWeb");
    // A shortcut is a modifier bit combined with a virtual key code, letters being their capital
    // character. Function keys follow one another, so kVkF1 + 1 below is F2.
    AddMenuItem("miGoogleTrans", QString::fromUtf16(u"Google翻訳"), kScCtrl | kScShift | kVkSpace,
                [this] { ShowTranslation(); })
        ->setVisible(false);
    menu_->addSeparator()->setObjectName("N5");
    AddMenuItem("miCopyLink", QString::fromUtf16(u"コピー (リンク)(&X)"), 0, [this] {
        if (!copyLinkText_.empty())
            CopyTextToClipboard(this, copyLinkText_.c_str(), static_cast<int>(copyLinkText_.size()));
    })->setVisible(false);
    // 31 sets every bit CopyParts tests (1, 2 and 4). The three items below pick parts: 1 the
    // word, 4 the translation, 5 both.
    AddMenuItem("miCopy", QString::fromUtf16(u"コピー(&C)"), kScCtrl | 'C', [this] { CopyParts(31); });
    AddMenuItem("miCopyWord", QString::fromUtf16(u"コピー(見)(&W)"), kScCtrl | 'W', [this] { CopyParts(1); });
    AddMenuItem("miCopyJapa", QString::fromUtf16(u"コピー(訳)(&J)"), kScCtrl | 'J', [this] { CopyParts(4); });
    AddMenuItem("miCopyBoth", QString::fromUtf16(u"コピー(見+訳)"), kScCtrl | 'B', [this] { CopyParts(5); });
    menu_->addSeparator()->setObjectName("N1");
    AddMenuItem("miNextHit", QString::fromUtf16(u"次ヒット単語(&N)"), kVkSpace, [this] {
        // The search's window flag 0x80000 turns the command off. Otherwise translated_ is cleared
        // first, because UpdateContent leaves the window alone while it is set and the next hit
        // would not be shown.
        if (search_ && (search_->GetWindowFlags() & 0x80000)) return;
        translated_ = false;
        NotifyAndClose(static_cast<int>(0x80000020));
    });
    AddMenuItem("miList", QString::fromUtf16(u"検索語の表示(&L)"), kScCtrl | kVkSpace, [this] {
        translated_ = false;
        NotifyAndClose(static_cast<int>(0x80000120));
    })->setVisible(false);
    AddMenuItem("miForwardLink", QString::fromUtf16(u"リンクをポップアップ(&F)"), kScCtrl | 'F',
                code(static_cast<int>(0x80000146)));
    AddMenuItem("miPlay", QString::fromUtf16(u"音声再生(&L)"), kScAlt | kVkReturn, [this] { PlayMedia(true); });
    AddMenuItem("miTTS", QString::fromUtf16(u"人工音声再生(&H)"), kScCtrl | 'R', [this] { SpeakWord(); });
    menu_->addSeparator()->setObjectName("N2");
    AddMenuItem("miToggleMemory", QString::fromUtf16(u"暗記マーク設定/解除(&M)"), kVkTab, code(9));
    AddMenuItem("miRegisterHistory", QString::fromUtf16(u"履歴へ登録(&I)"), kScShift | kVkTab,
                code(static_cast<int>(0x80000209)));
    AddMenuItem("miDeleteHistory", QString::fromUtf16(u"履歴から削除"), kScCtrl | 'D', [this] {
        NotifyAndClose(static_cast<int>(0x80000144));
        recordHistory_ = false;
    });
    menu_->addSeparator()->setObjectName("N3");
    AddMenuItem("miEdit", QString::fromUtf16(u"編集(&E)..."), kScCtrl | kVkReturn, [this] { Command(168); });
    AddMenuItem("miSelEdit", QString::fromUtf16(u"辞書選択+編集(&D)..."), kScShift | kVkReturn,
                code(static_cast<int>(0x8000020D)));
    AddMenuItem("miToMain", QString::fromUtf16(u"本体へ(&P)"), kVkReturn, [this] { Command(302); });
    AddMenuItem("miToPopupWindow", QString::fromUtf16(u"ポップアップ検索ウィンドウへ(&S)"), kScCtrl | 'S',
                code(static_cast<int>(0x80000153)))
        ->setVisible(false);
    AddMenuItem("miSearchWord", QString::fromUtf16(u"見出語部検索(&2)"), kVkF1 + 1, code(113));
    AddMenuItem("miSearchJapa", QString::fromUtf16(u"訳語部検索(&3)"), kVkF1 + 2, code(114));
    QAction* add = AddMenuItem("miAddWordMap", QString::fromUtf16(u"第一候補に登録"), kVkF1 + 10, code(122));
    add->setVisible(false);
    add->setEnabled(false);
    menu_->addSeparator()->setObjectName("N4");
    AddMenuItem("miConfig", QString::fromUtf16(u"設定(&G)..."), kScCtrl | 'G', [this] { Command(1); });
    AddMenuItem("miHelp", QString::fromUtf16(u"ヘルプ(&H)"), kVkF1, [this] { Command(114); });
    findChild<QAction*>("miGoogleTrans")->setEnabled(false);
    // A second key for the code of miForwardLink. It is added to the window and not to the menu,
    // so it has no visible item.
    auto* follow = new QAction(this);
    follow->setObjectName("actFollowLink");
    follow->setProperty("vkShortcut", kScAlt | kVkRight);
    connect(follow, &QAction::triggered, this, code(static_cast<int>(0x80000146)));
    addAction(follow);
    connect(menu_, &QMenu::aboutToShow, this, &TPopupWindow::UpdateMenuStates);
    LayoutPanels();
}

// Gives back the reference on the counter if the search was still running. The map holds plain
// pointers, so clearing it frees no widget.
TPopupWindow::~TPopupWindow() {
    TWebSearchCounterDestructor(counter_);
    media_.clear();
}

// The tab puts the shortcut text in the menu's right-hand column. The key itself is stored only as
// the property "vkShortcut"; it is not set as a Qt shortcut, so Qt does not trigger the action by
// it. The object name is what UpdateMenuStates finds the action by.
QAction* TPopupWindow::AddMenuItem(const char* name, const QString& caption, int vk, std::function<void()> run) {
    QAction* a = menu_->addAction(vk ? caption + "\t" + ShortcutText(vk) : caption);
    a->setObjectName(name);
    a->setProperty("vkShortcut", vk);
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

// The frame keeps its own owner and search, so both setters must pass the value on or the two
// would disagree.
void TPopupWindow::SetOwner(QObject* control) {
    TPopupBaseWindow::SetOwner(control);
    frame_->SetOwnerControl(control);
}

void TPopupWindow::SetPopupSearch(IPopupSearch* search) {
    TPopupBaseWindow::SetPopupSearch(search);
    frame_->SetPopupSearch(search);
}

IPopupSearch* TPopupWindow::GetChildSearch() { return search_ ? search_->GetChild() : nullptr; }
// A child search may exist without being open. Keys are passed on only when it is open, while
// changeEvent keeps this window up as soon as one exists.
bool TPopupWindow::HasChildOpen() {
    IPopupSearch* c = GetChildSearch();
    return c && c->IsOpen();
}
void TPopupWindow::CloseChild() {
    if (IPopupSearch* c = GetChildSearch()) c->Close();
}

// Takes ownership of the entry and deletes one still waiting. The frame goes on showing the old
// entry until Prepare, but Entry() already answers with the new one.
void TPopupWindow::SetEntry(Japa* entry) { pending_.reset(entry); }
const Japa* TPopupWindow::Entry() const { return pending_ ? pending_.get() : frame_->Entry(); }

void TPopupWindow::SetMemoryMark(bool on) {
    memoryMark_ = on;
    imgMemory_->setVisible(on);
    imgNotMemory_->setVisible(!on);
}

// Takes over one reference from the caller and releases the one held before. With a null counter
// the next tick just stops the timer and hides the bar.
void TPopupWindow::SetWebSearchCounter(TWebSearchCounter* counter) {
    TWebSearchCounterDestructor(counter_);
    counter_ = counter;
    tmWebSearchCountUpdater_.start();
}

// The word may carry a part before a tab that is not shown: "abc\tABC" gives "ABC", and a word
// without a tab is given whole. Cleanup records the full word_, tab included.
std::u16string TPopupWindow::DisplayWord() const {
    const size_t tab = word_.find(u'\t');
    return tab == std::u16string::npos ? word_ : word_.substr(tab + 1);
}

int TPopupWindow::CollectLinks() { return frame_->CollectLinks(); }
void TPopupWindow::FollowFirstLink() { frame_->HasWordLink(false); }

// The order counts. BuildMediaPanels reads the entry from the frame, so the frame must have it
// first. AdjustSizeToContent reads the title font, the counter label's width and the media panels,
// so these must be ready before it, and Relayout needs the final width. A call without a waiting
// entry shows an empty one.
void TPopupWindow::Prepare() {
    TPopupBaseWindow::Prepare();
    maxWidth_ = PopupProfileInteger(u"PSWindow", u"Width", 640);
    maxHeight_ = PopupProfileInteger(u"PSWindow", u"Height", 400);
    historyMinTime_ = PopupProfileInteger(u"PSWindow", u"HistoryAddMinTime", 1000);
    frame_->SetFrameFlags(frame_->FrameFlags() | flags_);
    frame_->SetViewFlags(viewFlags_, 0x20800C0F);
    frame_->SetOwnerControl(owner_);
    const std::u16string display = DisplayWord();
    pnlTitle_->setVisible(!display.empty());
    lbTitle_->setText(QString::fromStdU16String(display));
    int remaining = 0, total = 0;
    if (search_) search_->GetHitCounter(&remaining, &total);
    // A single hit needs no counter. Hiding the label also takes its width out of the title width
    // in AdjustSizeToContent.
    if (total >= 2) {
        lbNums_->setText(QString::asprintf("%d/%d", remaining, total));
        lbNums_->adjustSize();
        lbNums_->show();
    } else {
        lbNums_->hide();
    }
    // The frame is laid out once the window has its size for the entry:
    // the links are found by the size loop's first measurement, and the
    // width the window had before (the narrow "Searching..." one) is never
    // laid out.
    frame_->SetEntry(pending_ ? pending_.release() : new Japa, (flags_ & 0x20) != 0, false);
    BuildMediaPanels();
    QFont title = CreateItemFont(kSquItemWord, false);
    title.setBold(true);
    lbTitle_->setFont(title);
    lbTitle_->adjustSize();
    AdjustSizeToContent();
    frame_->Relayout();
    // The owner answers code 31 with bits, 0x20 being the memory mark. Without an owner, or with
    // flag 0x100000, the mark set earlier stays.
    if (owner_ && !(flags_ & 0x100000)) memoryMark_ = (Notify(31) & 0x20) != 0;
    imgMemory_->setVisible(memoryMark_);
    // Starts the clock for the 200 ms in changeEvent and for the minimum time in Cleanup; a new
    // Prepare starts it again.
    shownAt_ = PopupTickCount();
    // Posted with 0, meaning not forced, so PlayMedia does nothing if this window has already
    // played.
    if (viewFlags_ & 0x800000) PostAppMessage(this, kMsgPopupPlay, 0);
    // Input methods are not switched here; the first counter only marks it.
    if (!ImeTouched() && lbNums_->isVisibleTo(this)) ImeTouched() = true;
    UpdateProgress();
}

// Stacks the progress strip and the title from the top and the media panels at the bottom; the
// entry gets what is left. With a client height of 232, a title of 20 and media of 40, the entry
// gets 172. Hidden panels take no room.
void TPopupWindow::LayoutPanels() {
    // Inside the resize frame.
    const QRect client = ClientRect();
    const int left = client.left(), w = std::max(client.width(), 0), bottom = client.top() + client.height();
    int top = client.top();
    if (pnlProgress_->isVisibleTo(this)) {
        pnlProgress_->setGeometry(left, top, w, 4);
        top += 4;
    }
    if (pnlTitle_->isVisibleTo(this)) {
        pnlTitle_->setGeometry(left, top, w, titleHeight_);
        pnlInfo_->setGeometry(w - 91, 0, 91, titleHeight_);
        top += titleHeight_;
    }
    const int mci = pnlMCIBase_->isVisibleTo(this) ? pnlMCIBase_->height() : 0;
    // A window lower than its title and media together would give a negative height, so it stops
    // at 0.
    pnlJapa_->setGeometry(left, top, w, std::max(0, bottom - top - mci));
    frame_->setGeometry(0, 0, pnlJapa_->width(), pnlJapa_->height());
    frame_->Scroller()->setGeometry(0, 0, pnlJapa_->width(), pnlJapa_->height());
    if (mci) pnlMCIBase_->setGeometry(left, bottom - mci, w, mci);
}

void TPopupWindow::resizeEvent(QResizeEvent* e) {
    TPopupBaseWindow::resizeEvent(e);
    LayoutPanels();
    // Only a resize by the user becomes the new limit and is stored. Sizes the window gives itself
    // must not be, or one short entry would shrink the limits for later ones.
    if (userSizing_) {
        userSizing_ = false;
        maxWidth_ = width();
        maxHeight_ = height();
        PopupProfileWriteInteger(u"PSWindow", u"Width", width());
        PopupProfileWriteInteger(u"PSWindow", u"Height", height());
    }
    // Whoever sized the window (the user, this window, or the window
    // manager confirming a size late, after an earlier one): the entry is
    // laid out at the width the window has now, so it never stays in the
    // column of a size the window had before.
    frame_->Relayout();
}

// With flag 0x40000 the window takes the stored size exactly. Otherwise it looks for a width that
// suits the length of the entry by measuring the frame at trial widths, then adds title and media
// and keeps the result within the stored height and the work area.
void TPopupWindow::AdjustSizeToContent() {
    const bool fixed = (flags_ & 0x40000) != 0;
    int width = 0, height = 0, limit = 0;
    if (fixed) {
        width = maxWidth_;
        height = limit = maxHeight_;
    } else {
        QRect work;
        GetMonitorRects(this, &work, nullptr);
        const int maxW = std::min(maxWidth_, work.width());
        const int workH = work.height();
        const int avg = QFontMetrics(font()).averageCharWidth();
        int titleW = 0, titleH = 0;
        const std::u16string display = DisplayWord();
        if (!display.empty()) {
            QFontMetrics fm(lbTitle_->font());
            // Room for the word, two average characters, the counter when shown, and 66 pixels
            // more. This becomes the least width below, so the title is not cut by a narrow entry.
            // It relies on Prepare having set the title font.
            titleW = fm.horizontalAdvance(QString::fromStdU16String(display)) + 2 * avg +
                     (lbNums_->isVisibleTo(this) ? lbNums_->width() : 0) + 66;
            titleH = std::max(fm.height(), 16);
            titleHeight_ = titleH + 4;
            lbTitle_->move(4, 2);
        }
        // Leaves room beside the text for a vertical scroll bar and two average characters.
        const int margin = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * avg;
        const int headH = display.empty() ? 0 : titleHeight_;
        limit = maxHeight_;
        const int minW = std::max(titleW, 48);
        int lo = minW;
        int w = std::max(maxW, lo);
        int h = 0, tw = 0, prevH = -1, same = 0;
        // w is the trial width and lo its lower bound. Example with maxW 640, margin 32 and a
        // title of 20: at 640 the entry measures 100 high and 600 wide, which leads to a trial at
        // 436. There it measures 160 high and 430 wide, so the target is 640 and lo rises to 538.
        // The third pass sees w - lo <= 16 and ends with w = 436. The limit of 64 passes
        // guarantees an end.
        for (int pass = 0; pass < 64; ++pass) {
            h = frame_->Measure(w, &tw);
            tw = std::max(tw, minW);
            // The wanted width as a percentage of the height, falling as the text gets wider. With
            // maxW 640, text 430 wide gives 1200 - 739 = 461, and text 600 wide gives 169, raised
            // to 200. Short entries thus become flat and wide, and long ones at least twice as
            // wide as high.
            const int ratio = std::clamp(1200 - tw * 1100 / std::max(maxW, 1), 200, 1500);
            h += headH;
            const int target = std::min(h * ratio / 100, maxW);
            // Text that fills the screen's width and is still too high for it gains nothing from a
            // narrower window.
            if (2 * margin + tw >= work.width() && h > workH) break;
            if (w - lo <= 16) break;
            // Three equal heights in a row end the search, as a narrower window no longer changes
            // the line breaks. prevH starts at -1 so that the first pass cannot match.
            same = h == prevH ? same + 1 : 0;
            if (same >= 2) break;
            prevH = h;
            if (pass == 0 && w > tw + margin) w = (w + tw + margin) / 2;
            // Too wide: go halfway towards the target, starting from the text's own width when w
            // has slack beyond it. In the example (600 + 240 + 32) / 2 = 436. In the other case lo
            // rises to w or above, so the next pass measures once more at the same width and
            // stops.
            if (target < w) {
                w = w > tw + margin ? (tw + target + margin) / 2 : (w + target) / 2;
                w = std::max(w, lo);
            } else {
                lo = w + std::min(target - w, maxW - w) / 2;
            }
        }
        // Read after measuring: the entry's fonts raise the line height.
        const int lineH = std::max(frame_->LineHeight(), 1);
        // A quarter line of space goes below the text, and width beyond text and margin is cut
        // off. Both w and tw are at least minW here, so the title still fits.
        height = h + lineH / 4;
        width = std::min(w, tw + margin);
        sizing_ = TSizing{w, tw, margin};
        // Media panels are not part of the frame's measurement: they add their height and may
        // widen the window.
        if (pnlMCIBase_->isVisibleTo(this)) {
            height += pnlMCIBase_->height();
            width = std::max(width, pnlMCIBase_->width());
        }
        contentSize_ = QSize(width, height);
    }
    QRect r(x(), y(), width, std::min(height, limit));
    r = ClampToWorkArea(r);
    // The measured size is that of the content, so the resize frame is added on both sides. The
    // stored size of the fixed mode was taken from the whole window and already includes it.
    int fw = fixed ? width : r.width() + 2 * kFrameWidth;
    int fh = fixed ? height : r.height() + 2 * kFrameWidth;
    setGeometry(r.left(), r.top(), fw, fh);
    // Needed even after setGeometry: an unchanged size brings no resize event, yet the title
    // height or the visible panels may differ.
    LayoutPanels();
}

// Once a translation has been asked for, new content is ignored until the next-hit or word-list
// command clears translated_.
void TPopupWindow::UpdateContent() {
    if (!translated_) Prepare();
}

// Runs from Prepare and every 500 ms. When no sites remain it fills the bar and releases the
// counter but leaves the timer running; the following tick finds no counter, stops the timer and
// hides the strip, so the full bar is seen for a moment.
void TPopupWindow::UpdateProgress() {
    if (!counter_) {
        tmWebSearchCountUpdater_.stop();
        pnlProgress_->hide();
        return;
    }
    int total = 0, remaining = 0;
    counter_->Read(&total, &remaining);
    if (remaining <= 0) {
        pnlProgressBar_->resize(pnlProgress_->width(), 2);
        TWebSearchCounterDestructor(counter_);
        counter_ = nullptr;
        return;
    }
    pnlProgress_->show();
    // With a strip 400 wide, 8 in total and 6 remaining, done is 100. A total of 0 would divide by
    // zero and counts as no progress.
    const int done = total ? pnlProgress_->width() * (total - remaining) / total : 0;
    // The bar does not step back: when the real progress is not ahead of it, it creeps on by 4
    // pixels to show that the search is alive.
    pnlProgressBar_->resize(done > pnlProgressBar_->width() ? done : pnlProgressBar_->width() + 4, 2);
}

// parts is a bit set: 1 the shown word, 2 the pronunciation, 4 the translation. Chosen parts are
// joined by line feeds and empty ones are skipped, so 5 with an empty translation gives the word
// alone. Entry() may be null, which leaves only the word.
bool TPopupWindow::CopyParts(int parts) {
    const Japa* e = Entry();
    std::u16string text;
    auto add = [&text](const std::u16string& s) {
        if (s.empty()) return;
        if (!text.empty()) text += u'\n';
        text += s;
    };
    if (parts & 1) add(DisplayWord());
    if (e && (parts & 2)) add(e->pronunciation.ToWideString());
    if (e && (parts & 4)) add(e->translation.ToWideString());
    return CopyTextToClipboard(this, text.c_str(), static_cast<int>(text.size()));
}

// Prefers the sentence around the word and falls back to the search text. translated_ is set only
// after text, key and service have been found, so a request that cannot be made leaves the window
// open to updates. The result goes to the window's lower left corner.
void TPopupWindow::ShowTranslation() {
    if (!search_ || translated_) return;
    std::u16string text = search_->GetSentence();
    if (text.empty()) text = search_->GetText();
    if (text.empty()) return;
    auto& s = PopupServices();
    if (!s.translationKey || s.translationKey().empty() || !s.translate) return;
    translated_ = true;
    const QPoint at = mapToGlobal(QPoint(0, height()));
    s.translate(this, at.x(), at.y(), text);
}

// An inline audio object goes before the media panels; without one every panel that has a player
// is started. played_ is set even if there was nothing to play, so unforced calls stay quiet until
// ClearPlayed.
void TPopupWindow::PlayMedia(bool forced) {
    if (played_ && !forced) return;
    if (JLink* audio = InlineAudio()) {
        audio->DoCommand(this, 0);
    } else {
        for (auto& [key, info] : media_)
            if (info.player) PlayMediaPanel(info.player);
    }
    played_ = true;
}

JLink* TPopupWindow::InlineAudio() const {
    const Japa* e = frame_->Entry();
    for (int i = 0; e && i < e->objects.Count(); ++i)
        if (e->objects.Get(i)->IsInlineAudio()) return e->objects.Get(i);
    return nullptr;
}

void TPopupWindow::SpeakWord() {
    auto& s = PopupServices();
    if (s.speak) s.speak(DisplayWord());
}

// Speaks only with view flag 0x20000000, and by way of the timer, so the voice waits for the
// fade-in.
void TPopupWindow::OnSpeechRequest() {
    if (viewFlags_ & 0x20000000) tmDelayedTTSPlay_.start();
}

// Receives the two messages this window posts to itself; a non-zero wparam means forced playing.
// All other codes belong to the base class.
bool TPopupWindow::OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    if (code == kMsgPopupPlay) {
        PlayMedia(wparam != 0);
        return true;
    }
    if (code == kMsgPopupSpeak) {
        SpeakWord();
        return true;
    }
    return TPopupBaseWindow::OnAppMessage(code, wparam, lparam, result);
}

// An open child gets the key and this window does nothing with it, though the key still counts as
// handled. Otherwise the frame may scroll by it and the owner is told of it too; a non-zero answer
// closes the window. Flag 0x10 closes on any key without asking the owner.
bool TPopupWindow::HandleKey(int key, int shiftCode) {
    if (HasChildOpen()) {
        if (auto* child = dynamic_cast<TPopupSearch*>(GetChildSearch()))
            if (TPopupBaseWindowUser* a = child->ActiveAdapter()) a->KeyDown(key, shiftCode);
        return true;
    }
    frame_->HandleScrollKey(key);
    if ((flags_ & 0x10) || (owner_ && Notify(key) != 0)) RequestClose();
    return true;
}

void TPopupWindow::UpdateMenuStates() {
    const bool textOnly = (flags_ & 0x4000000) != 0;
    const bool objectMode = (flags_ & 0x100000) != 0;
    // The link is looked up under the pointer as the menu opens and its text kept, because the
    // pointer has moved away by the time the copy item is chosen.
    const QPoint p = frame_->PaintBox()->mapFromGlobal(QCursor::pos());
    copyLinkText_ = frame_->LinkTextAt(p.x(), p.y());
    // The results are used without a null check, so each name here must match one given in the
    // constructor.
    auto act = [this](const char* name) { return findChild<QAction*>(name); };
    act("miCopyLink")->setVisible(!copyLinkText_.empty());
    act("miCopyWord")->setVisible(!objectMode);
    act("miCopyJapa")->setVisible(!objectMode);
    act("miCopyBoth")->setVisible(!objectMode);
    act("miPlay")->setVisible(!media_.empty() || InlineAudio());
    const bool link = !textOnly && frame_->HasWordLink(true);
    act("miForwardLink")->setVisible(link);
    act("miForwardLink")->setEnabled(link);
    const bool hasWord = !DisplayWord().empty() && !objectMode;
    act("miNextHit")->setVisible(hasWord && !textOnly);
    for (const char* n : {"miToggleMemory", "miRegisterHistory", "miDeleteHistory", "miEdit", "miSelEdit"}) {
        act(n)->setVisible(hasWord && !textOnly);
        act(n)->setEnabled(hasWord && !textOnly);
    }
    for (const char* n : {"miToMain", "miSearchWord", "miSearchJapa"}) {
        act(n)->setVisible(hasWord);
        act(n)->setEnabled(hasWord);
    }
    act("miConfig")->setVisible(!(flags_ & 0x10000));
    act("miConfig")->setEnabled(!(flags_ & 0x10000));
    act("miAddWordMap")->setVisible((flags_ & 0x2000000) != 0);
    act("miAddWordMap")->setEnabled((flags_ & 0x2000000) != 0);
    QMenu* web = act("miSearchWeb")->menu();
    // The submenu is filled anew at each opening. clear() deletes the actions it owns with their
    // connections, so sites do not pile up. The index is captured by value: site 2 sends command
    // 1402.
    web->clear();
    auto& s = PopupServices();
    const int sites = hasWord && s.webSiteCount ? s.webSiteCount() : 0;
    for (int i = 0; i < sites; ++i) {
        QAction* a = web->addAction(QString::fromStdU16String(s.webSiteName ? s.webSiteName(i) : u""));
        connect(a, &QAction::triggered, this, [this, i] { Command(1400 + i); });
    }
    act("miSearchWeb")->setVisible(sites > 0);
    const bool key = s.translationKey && !s.translationKey().empty() && !textOnly;
    act("miGoogleTrans")->setVisible(key);
    act("miGoogleTrans")->setEnabled(key);
}

void TPopupWindow::contextMenuEvent(QContextMenuEvent* e) {
    menu_->exec(e->globalPos());
}

// Both corners belong to the QRect. With the client's right edge at 400 the zone covers x 336 to
// 383, 48 columns, and 16 rows from the top.
QRect TPopupWindow::InfoZone() const {
    const QRect c = ClientRect();
    const int right = c.left() + c.width();
    return QRect(QPoint(right - 64, c.top()), QPoint(right - 17, c.top() + 15));
}

// State 1 is a press in the info zone, state 2 one anywhere else, which may become a drag. The
// grab sends later moves and the release to this window even when the press came in through a
// child or the pointer leaves the window.
void TPopupWindow::StartPress(const QPoint& client, const QPoint& global) {
    pressState_ = InfoZone().contains(client) ? 1 : 2;
    moved_ = false;
    pressPoint_ = global;
    grabMouse();
}

void TPopupWindow::DragTo(const QPoint& global) {
    if (pressState_ != 2) return;
    const QPoint d = global - pressPoint_;
    // A shift of up to 8 pixels on both axes still counts as a click; 9 on either starts the drag.
    // pressPoint_ stays put until then, so the first move covers the whole distance. Afterwards it
    // follows the pointer and each event moves the window by its own step.
    if (!moved_ && std::abs(d.x()) <= 8 && std::abs(d.y()) <= 8) return;
    move(pos() + d);
    pressPoint_ = global;
    moved_ = true;
    QThread::msleep(1);
}

void TPopupWindow::MouseUpAt(const QPoint& client, const QPoint& global) {
    (void)global;
    if (!pressState_) return;
    releaseMouse();
    const int state = pressState_;
    // Cleared before any action, so a further release that arrives meanwhile finds no press and
    // returns.
    pressState_ = 0;
    if (state == 1) {
        // The mark is toggled only when the button is both pressed and released inside the zone.
        if (InfoZone().contains(client) && owner_) Notify(9);
    } else if (!moved_) {
        if (flags_ & 0x4) {
            RequestClose();
        } else if (owner_) {
            // A plain click goes to the frame in its paint box's coordinates and returns at once,
            // so clicking in the text does not store a window position.
            frame_->MouseRelease(frame_->PaintBox()->mapFrom(this, client));
            return;
        }
    }
    // A window already closing does not store its position.
    if (!closing_) {
        PopupProfileWriteInteger(u"PSWindow", u"FixedX", x());
        PopupProfileWriteInteger(u"PSWindow", u"FixedY", y());
    }
}

bool TPopupWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == imgMemory_ || watched == imgNotMemory_ || watched == lbNums_) {
        if (e->type() == QEvent::MouseButtonRelease) {
            // The counter sends the same code as the next-hit item, the mark labels the same as
            // the memory item.
            NotifyAndClose(watched == lbNums_ ? static_cast<int>(0x80000020) : 9);
            return true;
        }
        return false;
    }
    // What remains are the three widgets registered in the constructor. Their local positions are
    // mapped to the window, because InfoZone and MouseUpAt work in its coordinates.
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        StartPress(w->mapTo(this, m->position().toPoint()), m->globalPosition().toPoint());
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        MouseUpAt(w->mapTo(this, m->position().toPoint()), m->globalPosition().toPoint());
        return true;
    }
    return false;
}

void TPopupWindow::mousePressEvent(QMouseEvent* e) {
    // Presses on the resize frame are left to the base class; taking them here would turn sizing
    // into dragging.
    if (e->button() == Qt::LeftButton && !FrameEdgesAt(e->position().toPoint())) {
        StartPress(e->position().toPoint(), e->globalPosition().toPoint());
        return;
    }
    TPopupBaseWindow::mousePressEvent(e);
}

void TPopupWindow::mouseMoveEvent(QMouseEvent* e) {
    if (pressState_ == 2) {
        DragTo(e->globalPosition().toPoint());
        return;
    }
    TPopupBaseWindow::mouseMoveEvent(e);
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && pressState_) {
        MouseUpAt(e->position().toPoint(), e->globalPosition().toPoint());
        return;
    }
    TPopupBaseWindow::mouseReleaseEvent(e);
}

void TPopupWindow::changeEvent(QEvent* e) {
    TPopupBaseWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // A press cut off by losing activation is dropped and the grab given back, as its release
        // may not come here.
        if (pressState_) {
            releaseMouse();
            pressState_ = 0;
        }
        // Flag 0x1 makes the window close when it loses activation, but not in its first 199 ms,
        // when activation may still be changing, nor while a child search exists, whose window may
        // be what took it.
        if (!GetChildSearch() && (flags_ & 0x1) && PopupTickCount() - shownAt_ > 199) RequestClose();
    }
}

// Media panels are deleted here so that the next entry starts without them; deleting a null panel
// left by a failed creation does nothing. The word is recorded only if recording is on, the
// History option has one of its two low bits set and the window stayed up long enough: with a
// minimum of 1000 ms, closing after 999 records nothing.
void TPopupWindow::Cleanup() {
    pnlMCIBase_->hide();
    for (auto& [key, info] : media_) delete info.panel;
    media_.clear();
    if (recordHistory_ && (PopupProfileInteger(u"Common", u"History", 3) & 3) &&
        PopupTickCount() - shownAt_ >= historyMinTime_) {
        auto& s = PopupServices();
        if (s.recordHistory) s.recordHistory(word_, historyText_);
    }
    TPopupBaseWindow::Cleanup();
}

void TPopupWindow::BuildMediaPanels() {
    const Japa* e = frame_->Entry();
    if (!e) return;
    for (int i = 0; i < e->objects.Count(); ++i) {
        JLink* link = e->objects.Get(i);
        // Objects of kind 2 and 5 must be JLFileCommon, since the result of the cast below is used
        // directly.
        if ((link->kind() != 2 && link->kind() != 5) || !HasMediaPanel(link)) continue;
        __tnstrW path;
        dynamic_cast<JLFileCommon*>(link)->GetFullPath(path);
        char key[16];
        // The id as eight hex digits is the key, 26 giving "0000001a", so two objects with the
        // same id share one panel.
        std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(link->id()));
        AddMediaPanel(Utf8ToU16(key), path.ToWideString(), link);
    }
}

// The map entry is made first. A key that already has a panel only gets the new link. If creation
// fails the entry stays with a null panel, which the loop below skips and a later call with the
// same key tries again.
bool TPopupWindow::AddMediaPanel(const std::u16string& key, const std::u16string& path, JLink* link) {
    TMMInfo& info = media_[key];
    info.link = link;
    pnlMCIBase_->show();
    if (info.panel) return true;
    MakeOpaque(true);
    QMediaPlayer* player = nullptr;
    QWidget* panel = CreateMediaPanel(pnlMCIBase_, path, &player);
    if (!panel) {
        DbgPrintf("MCIWndCreate error");
        return false;
    }
    info.panel = panel;
    info.player = player;
    int total = 0, widest = 0;
    // Restacks all panels in key order, not in the order they were added: heights of 30 and 200 go
    // to y 0 and 30, 230 in all. The base's width only grows here.
    for (auto& [k, m] : media_) {
        if (!m.panel) continue;
        m.panel->move(0, total);
        total += m.panel->height();
        widest = std::max(widest, m.panel->width());
    }
    pnlMCIBase_->resize(std::max(widest, pnlMCIBase_->width()), total);
    LayoutPanels();
    return true;
}
