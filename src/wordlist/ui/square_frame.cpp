/*
 * Runs the word list's tabbed pages. pages_ owns the TSquareIF objects in tab order while Qt owns
 * their sheets and views, so the destructor and ClosePage detach a view before its page goes. A
 * tab change reaches SquareTabChange, which finds the page by its sheet, swaps the active engine,
 * tells the main window and records the visit. Many other calls are passed to activePage_ and do
 * nothing without one. The pages share one item view and item bar, and the profile keeps tabs and
 * visits between runs: RestoreTabs rebuilds the pages, then RestoreActiveTab selects one.
 */
#include "wordlist/ui/square_frame.h"

#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/debug_monitor.h"
#include "groups/dic_group.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/ui/item_bar.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_if.h"
#include "wordlist/ui/square_view.h"

namespace {

constexpr char16_t kCommon[] = u"Common";
// Read by the static getters, so they exist without a frame: 320 by 640 until a frame's
// constructor has read the profile.
int g_browserHeight = 320;
int g_browserWidth = 640;


}  // namespace

int TSquareFrame::BrowserHeight() { return g_browserHeight; }
int TSquareFrame::BrowserWidth() { return g_browserWidth; }

TSquareFrame::TSquareFrame(QWidget* owner, TSquUIWord* wordEdit, TSquUIMain* main)
    : QWidget(owner), main_(main), wordEdit_(wordEdit), objectEdits_(std::make_unique<TEditObjListNone>()) {
    setObjectName(QStringLiteral("SquareFrame"));
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlItemBar_ = new QWidget(this);
    pnlItemBar_->setObjectName(QStringLiteral("pnlItemBar"));
    pnlItemBar_->setFixedHeight(16);
    auto* barLayout = new QVBoxLayout(pnlItemBar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlItemBar_);
    scrollBox1_ = new QWidget(this);
    scrollBox1_->setObjectName(QStringLiteral("ScrollBox1"));
    auto* boxLayout = new QVBoxLayout(scrollBox1_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    squareTab_ = new QTabWidget(scrollBox1_);
    squareTab_->setObjectName(QStringLiteral("SquareTab"));
    squareTab_->setTabPosition(QTabWidget::South);
    // No frame around the pages: a page's list starts at the frame's left
    // edge, under the item bar's first section.
    squareTab_->setDocumentMode(true);
    squareTab_->setFont(face);
    squareTab_->setMovable(true);
    squareTab_->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    boxLayout->addWidget(squareTab_);
    layout->addWidget(scrollBox1_, 1);
    pmTab_ = new QMenu(this);
    pmTab_->setObjectName(QStringLiteral("pmTab"));
    pmTab_->addAction(QString::fromUtf16(u"閉じる(&C)"))->setObjectName(QStringLiteral("miClose"));
    connect(squareTab_, &QTabWidget::currentChanged, this, &TSquareFrame::SquareTabChange);
    connect(squareTab_->tabBar(), &QTabBar::tabMoved, this, &TSquareFrame::OnTabMoved);

    SetSquareFrameWindow(this);
    if (main_) SetSquareMainWindow(main_->GetHandle());
    itemBar_ = new TItemBarHdrFrame(pnlItemBar_, new ISquItemBar(this));
    barLayout->addWidget(itemBar_);
    // The bar is not told of these defaults yet; it shows its design sections until LoadSettings
    // or RefreshItemBar rebuilds it.
    SetItemViewDefaults(itemView_);
    g_browserHeight = AppProfile().ReadInteger(kCommon, u"BrowserHeight", 320);
    g_browserWidth = AppProfile().ReadInteger(kCommon, u"BrowserWidth", 640);
}

// The pages are destroyed here by hand, while the frame's other members and the child widgets
// still exist. The raw pointers in history_ and activePage_ go first, so a call back into the
// frame finds no active page, and each view is detached because it outlives its page until QWidget
// deletes the children.
TSquareFrame::~TSquareFrame() {
    history_.clear();
    activePage_ = nullptr;
    for (auto& page : pages_) {
        if (TSquareView* view = page->View()) {
            view->SetHandler(nullptr);
            view->Attach(nullptr);
        }
        page.reset();
    }
    pages_.clear();
    if (SquareFrameWindow() == this) SetSquareFrameWindow(nullptr);
}

TSquareIF* TSquareFrame::Page(int i) const {
    return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(i)].get() : nullptr;
}

Squre* TSquareFrame::GetActiveEngine() const { return activePage_ ? activePage_->Engine() : nullptr; }
MultiQarn* TSquareFrame::GetActiveDic() const { return activePage_ ? activePage_->GetDic() : nullptr; }

void TSquareFrame::SetObjectEdits(std::unique_ptr<EditObjListIF> edits) {
    // Null becomes a TEditObjListNone, so engines are given a real object in either case. They
    // hold a raw pointer to it, and as the assignment destroys the old list, each page has to be
    // pointed at the new one.
    if (!edits) edits = std::make_unique<TEditObjListNone>();
    objectEdits_ = std::move(edits);
    for (auto& page : pages_) page->Engine()->editObjs = objectEdits_.get();
}

// --- activation -------------------------------------------------------------------

bool TSquareFrame::SelectPageBySheet(QWidget* sheet) {
    for (auto& page : pages_) {
        if (page->Sheet() != sheet) continue;
        // A page that is already active is not activated twice. ActivatePage and
        // SetActivePageIndex rely on this: setCurrentIndex may have come here through the tab
        // signal, or sent none because the tab was already current, and they call again to cover
        // both cases.
        if (page.get() != activePage_) {
            SetActive(page.get());
            AfterActivate();
        }
        return true;
    }
    return false;
}

void TSquareFrame::SquareTabChange(int index) {
    // QTabWidget reports -1 when no tab is left.
    if (index < 0) return;
    if (!SelectPageBySheet(squareTab_->widget(index)))
        ShowAssertionFailure(u"%hs:%hs:%d", "wordlist/ui/square_frame.cpp", "TSquareFrame::SquareTabChange", __LINE__);
}

void TSquareFrame::SetActive(TSquareIF* page) {
    if (page == activePage_) return;
    // The old engine is stopped while it is still the active one; the new one starts only after
    // activePage_ is set, so what it reports through ShowStatus is not dropped.
    if (activePage_) {
        activePage_->Engine()->StopHover();
        activePage_->Engine()->Deactivate();
    }
    activePage_ = page;
    if (page) page->Engine()->Activate();
}

void TSquareFrame::AfterActivate() {
    if (main_) main_->PageChanged();
    if (recordHistory_) RecordActivePage();
}

// Moves the active page to the end of the visits and points historyPos_ at it: A, B, C with A
// activated becomes B, C, A and position 2. The oldest entries fall off beyond twice the page
// count.
int TSquareFrame::RecordActivePage() {
    historyMax_ = 2 * GetPageCount();
    history_.erase(std::remove(history_.begin(), history_.end(), activePage_), history_.end());
    if (activePage_) history_.push_back(activePage_);
    while (static_cast<int>(history_.size()) > historyMax_) history_.erase(history_.begin());
    historyPos_ = std::max(0, static_cast<int>(history_.size()) - 1);
    return historyPos_;
}

void TSquareFrame::ToggleTab(bool forward, bool record) {
    if (history_.size() < 2) return;
    int target = historyPos_;
    if (forward) {
        if (historyPos_ + 1 > static_cast<int>(history_.size()) - 1) return;
        target = historyPos_ + 1;
    } else {
        if (historyPos_ <= 0) return;
        target = historyPos_ - 1;
    }
    // With record false the activation leaves the visits in their order, so stepping can go both
    // ways: in A, B, C from position 2, back shows B at 1 and forward returns to C. The flag has
    // to be true again afterwards, or later tab changes would not be recorded.
    recordHistory_ = record;
    ActivatePage(history_[static_cast<size_t>(target)]);
    historyPos_ = target;
    recordHistory_ = true;
}

bool TSquareFrame::IsActiveOpen() const { return activePage_ && activePage_->IsOpen(); }

int TSquareFrame::OpenDicGroup(const DicGroup& group) {
    if (!activePage_) return -1;
    SetTabCaption(QString::fromUtf16(group.name.c_str()));
    const int r = activePage_->OpenDictionary(group);
    // After the open, because SaveTabs takes names from the pages' groups and not from the tab
    // captions.
    SaveTabs();
    return r;
}

bool TSquareFrame::TempReopenActive() {
    if (activePage_) activePage_->TempReopen();
    return true;
}

void TSquareFrame::TempCloseAll() {
    // The active page comes first, and the loop skips it so that it is not closed twice.
    if (activePage_) activePage_->TempClose();
    for (auto& page : pages_)
        if (page.get() != activePage_) page->TempClose();
}

bool TSquareFrame::AnyDicsChanged() {
    int sum = activePage_ ? activePage_->CountChangedDics() : 0;
    for (auto& page : pages_)
        if (page.get() != activePage_) sum += page->CountChangedDics();
    return sum != 0;
}

bool TSquareFrame::CloseAllDictionaries(bool ask) {
    // Stops at the first page that refuses; pages before it stay closed.
    for (auto& page : pages_)
        if (!page->CloseDictionary(ask)) return false;
    return true;
}

void TSquareFrame::SavePopupSettings(TRegKey* first, TRegKey* second) {
    if (activePage_) activePage_->SavePopupSettings(first, second);
}

void TSquareFrame::LoadViewSettings(TRegKey* groupKey, TRegKey* commonKey) {
    if (activePage_) activePage_->LoadViewSettings(groupKey, commonKey);
}

void TSquareFrame::LoadSettings() {
    itemBar_->Rebuild();
    autoLink_ = AppProfile().ReadInteger(kCommon, u"AutoLink", 1) != 0;
    for (auto& page : pages_) page->Engine()->autoLinkEnabled = autoLink_;
}

void TSquareFrame::CloseAllPages() {
    // Tabs are saved while the pages still have their groups. The page objects stay in pages_
    // until the destructor; clearing activePage_ is what turns the forwarding calls into no-ops.
    SaveTabs();
    for (auto& page : pages_) page->ClosePage();
    activePage_ = nullptr;
}

// --- item bar -----------------------------------------------------------------------

bool TSquareFrame::IsItemBarVisible() { return !pnlItemBar_->isHidden(); }
void TSquareFrame::SetItemBarVisible(bool visible) { pnlItemBar_->setVisible(visible); }
void TSquareFrame::SetHeaderWidth(int id, int width) { itemBar_->SetWidth(id, width); }
void TSquareFrame::SetHeaderVisible(int id, bool visible, bool rebuild) { itemBar_->SetVisible(id, visible, rebuild); }
// The item view has just been read (widths, visibility): the bar follows, so
// that its sections stand over the columns the pages draw.
void TSquareFrame::ReadFrameSettings(TRegKey*) { RefreshItemBar(); }

void TSquareFrame::RefreshItemBar() {
    // Id 5 carries the example's visibility but the translation's width, which is why the loop
    // needs no 6. The header is rebuilt once at the end instead of for each column; until then
    // order_ still matches the old sections.
    for (int id = 0; id <= 5; ++id) {
        itemBar_->SetVisible(id, itemView_.IsVisible(id), false);
        itemBar_->SetWidth(id, itemView_.Width(id));
    }
    itemBar_->Rebuild();
}

void TSquareFrame::LoadItemBar() {
    SetItemBarVisible(AppProfile().ReadInteger(kCommon, u"ItemBar", IsItemBarVisible() ? 1 : 0) != 0);
    RefreshItemBar();
    if (activePage_) activePage_->LoadSettings();
}

// IsItemBarVisible asks isHidden(), so a bar that is merely inside a window not on screen still
// counts as visible and is saved as 1.
void TSquareFrame::SaveItemBar() { AppProfile().WriteInteger(kCommon, u"ItemBar", IsItemBarVisible() ? 1 : 0); }

// --- forwarding ----------------------------------------------------------------------

bool TSquareFrame::GetOneLine() const { return activePage_ && activePage_->GetOneLine(); }

void TSquareFrame::SetOneLine(bool on) {
    if (activePage_) activePage_->SetOneLine(on);
}

void TSquareFrame::ReloadAllSettings() {
    for (auto& page : pages_) {
        page->ReloadSettings();
        page->ApplyBackColor();
    }
}

void TSquareFrame::ApplyBackColorAll() {
    for (auto& page : pages_) page->ApplyBackColor();
}

bool TSquareFrame::HasSelection(int itemMask) const { return activePage_ && activePage_->HasSelection(itemMask); }

int TSquareFrame::ReleaseMouse(bool keep) { return activePage_ ? activePage_->ReleaseMouse(keep) : 0; }

void TSquareFrame::StopTimers() {
    if (activePage_) activePage_->StopTimers();
}

void TSquareFrame::ShowStatus(Squre* engine, const char16_t* text, int elapsed, int count, int percent) {
    // Reports from engines of background pages are dropped, so they cannot overwrite the active
    // page's status.
    if (activePage_ && engine == activePage_->Engine() && main_) main_->ShowPageStatus(text, elapsed, count, percent);
}

void TSquareFrame::RefreshWord(uintptr_t wparam, intptr_t lparam) {
    if (activePage_) activePage_->RefreshWord(wparam, lparam);
}

bool TSquareFrame::IsAnySearching() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const auto& page) { return page->IsSearching(); });
}

bool TSquareFrame::IsAutoSearchAllText() const {
    return AppProfile().ReadInteger(kCommon, u"AutoSearchAllText", 1) != 0;
}

void TSquareFrame::SetAutoSearchAllText(bool on) {
    AppProfile().WriteInteger(kCommon, u"AutoSearchAllText", on ? 1 : 0);
    if (!on && activePage_) activePage_->EndSubSearch();
}

void TSquareFrame::SetAutoLink(bool on) {
    autoLink_ = on;
    // Engines keep their own flag, so the frame's copy, each engine and the profile are all set
    // here.
    for (auto& page : pages_) page->Engine()->autoLinkEnabled = on;
    AppProfile().WriteInteger(kCommon, u"AutoLink", on ? 1 : 0);
}

bool TSquareFrame::IdleAll() {
    bool all = true;
    // Idle() stands before all in the condition, so each page gets its turn even after another has
    // returned false.
    for (auto& page : pages_) all = page->Idle() && all;
    return all;
}

void TSquareFrame::AddTempFile(const char16_t* path) {
    if (activePage_) activePage_->AddTempFile(path);
}

bool TSquareFrame::event(QEvent* e) {
    if (e->type() != AppMessage::EventType()) return QWidget::event(e);
    auto* m = static_cast<AppMessage*>(e);
    // The message counts as handled even without a page or with an unknown code; its result is
    // then left as it was.
    if (!activePage_) return true;
    switch (m->code) {
        case kMsgLookupWord: m->result = activePage_->ShowWordInMain(m->wParam, m->lParam); break;
        case kMsgSquKeyCommand: m->result = activePage_->KeyCommand(m->wParam, m->lParam); break;
        case kMsgPopupLink: m->result = activePage_->PopupLink(m->wParam, m->lParam); break;
        case kMsgSquCharCommand: m->result = activePage_->CharCommand(m->wParam, m->lParam); break;
        default: break;
    }
    return true;
}

// --- pages ---------------------------------------------------------------------------

bool TSquareFrame::AddPage() {
    if (squareTab_->count() >= kMaxPages) return false;
    // Not lowered when a page closes, so object names are not used twice.
    ++pageSerial_;
    const QString name = QStringLiteral("Page%1").arg(pageSerial_);
    auto* sheet = new QWidget;
    sheet->setObjectName(name + QStringLiteral("Sheet"));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TSquareView(sheet);
    view->setObjectName(name);
    sheetLayout->addWidget(view);
    auto page = std::make_unique<TSquareIF>(this, view);
    view->Attach(page.get());
    view->SetHandler(page->Engine());
    TSquareIF* added = page.get();
    {
        // Signals are blocked because the page is not in pages_ yet: currentChanged would make
        // SquareTabChange look for the new sheet in vain and raise its assertion. Both lists
        // append, so tab index and page index stay equal.
        const QSignalBlocker block(squareTab_);
        const int index = squareTab_->addTab(sheet, QString());
        squareTab_->tabBar()->setTabVisible(index, tabsVisible_);
        squareTab_->setCurrentIndex(index);
    }
    pages_.push_back(std::move(page));
    added->SetWindow(view);
    added->LoadSettings();
    added->Setup();
    // Stands in for the blocked signal, once the page has its window and settings.
    SetActive(added);
    AfterActivate();
    return true;
}

void TSquareFrame::ClosePage() {
    // The last page cannot be closed, and a refusal by CloseDictionary leaves all as it was.
    if (pages_.size() <= 1 || !activePage_) return;
    TSquareIF* page = activePage_;
    if (!page->CloseDictionary(true)) return;
    for (size_t i = 0; i < history_.size();) {
        if (history_[i] != page) {
            ++i;
            continue;
        }
        // Entries before the position shift it, so it keeps pointing at the same visit. In A, B, C
        // at position 2, removing A gives position 1, still C; removing C leaves 2, which the
        // clamp below lowers to 1, B.
        if (static_cast<int>(i) < historyPos_) --historyPos_;
        history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    historyPos_ = std::clamp(historyPos_, 0, std::max(0, static_cast<int>(history_.size()) - 1));
    page->ClosePage();
    page->Engine()->Deactivate();
    QWidget* sheet = page->Sheet();
    const int index = squareTab_->indexOf(sheet);
    {
        // Removing the tab selects a neighbour; its signal would activate that page while the
        // closing one is still activePage_ and half taken down.
        const QSignalBlocker block(squareTab_);
        squareTab_->removeTab(index);
        // The tab on the left becomes current; for the first tab, the one that moves into its
        // place.
        squareTab_->setCurrentIndex(std::max(0, index - 1));
    }
    if (TSquareView* view = page->View()) {
        view->SetHandler(nullptr);
        view->Attach(nullptr);
    }
    const int at = IndexOfPage(page);
    // Cleared before the erase destroys the page, since SetActive in the last line would otherwise
    // call the engine of a deleted page.
    activePage_ = nullptr;
    pages_.erase(pages_.begin() + at);
    // removeTab does not delete the sheet; this does, together with the view on it.
    delete sheet;
    SelectPageBySheet(squareTab_->currentWidget());
}

void TSquareFrame::PrevPage() {
    const int n = squareTab_->count();
    // Adding n keeps the value from going negative: from tab 0 of 3, (0 + 3 - 1) % 3 gives tab 2.
    if (n > 0) squareTab_->setCurrentIndex((squareTab_->currentIndex() + n - 1) % n);
}

void TSquareFrame::NextPage() {
    const int n = squareTab_->count();
    if (n > 0) squareTab_->setCurrentIndex((squareTab_->currentIndex() + 1) % n);
}

void TSquareFrame::SetTabCaption(const QString& text) {
    const int index = squareTab_->currentIndex();
    if (index >= 0) squareTab_->setTabText(index, text);
}

int TSquareFrame::IndexOfPage(const TSquareIF* page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) return static_cast<int>(i);
    return -1;
}

int TSquareFrame::TabIndexOf(const TSquareIF* page) const { return page ? squareTab_->indexOf(page->Sheet()) : -1; }

int TSquareFrame::GetPageCount() const { return squareTab_->count(); }

void TSquareFrame::SetActivePageIndex(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    squareTab_->setCurrentIndex(index);
    SelectPageBySheet(squareTab_->widget(index));
}

bool TSquareFrame::ActivatePage(TSquareIF* page) {
    const int index = TabIndexOf(page);
    if (IndexOfPage(page) < 0 || index < 0) return false;
    squareTab_->setCurrentIndex(index);
    SelectPageBySheet(page->Sheet());
    return true;
}

void TSquareFrame::OnTabMoved(int from, int to) {
    // moveTab in MovePage raises this signal too, after pages_ has already been reordered.
    if (movingTab_) return;
    TSquareIF* moved = Page(from);
    if (moved && moved != activePage_) {
        // Only the dragged tab moves; it is the active one once pressed.
        auto item = std::move(pages_[static_cast<size_t>(from)]);
        pages_.erase(pages_.begin() + from);
        pages_.insert(pages_.begin() + to, std::move(item));
        SaveTabs();
        return;
    }
    // The tab bar has moved the tab already, so MovePage only has to reorder pages_ and save.
    MovePage(to);
}

// newIndex is the place after the move, the same meaning moveTab gives it, so it needs no
// correction after the erase: in A, B, C, D, moving A to 2 gives B, C, A, D.
void TSquareFrame::MovePage(int newIndex) {
    const int old = IndexOfPage(activePage_);
    if (old < 0 || newIndex < 0 || newIndex >= static_cast<int>(pages_.size()) || old == newIndex) return;
    auto item = std::move(pages_[static_cast<size_t>(old)]);
    pages_.erase(pages_.begin() + old);
    pages_.insert(pages_.begin() + newIndex, std::move(item));
    const int tab = TabIndexOf(activePage_);
    if (tab != newIndex) {
        movingTab_ = true;
        squareTab_->tabBar()->moveTab(tab, newIndex);
        movingTab_ = false;
    }
    SaveTabs();
}

void TSquareFrame::SaveTabs() {
    QStringList names;
    for (auto& page : pages_) {
        const __tnstrW& name = page->GetDicGroup().name;
        if (!name.IsEmpty()) names << QString::fromUtf16(name.c_str());
    }
    QStringList visits;
    // Visits are stored as tab indices, since page pointers mean nothing in the next run.
    for (TSquareIF* page : history_) visits << QString::number(TabIndexOf(page));
    AppProfile().WriteString(kCommon, u"TabNames", reinterpret_cast<const char16_t*>(names.join(u'\t').utf16()));
    AppProfile().WriteInteger(kCommon, u"ActiveTab", squareTab_->currentIndex());
    AppProfile().WriteString(kCommon, u"TabHistory", reinterpret_cast<const char16_t*>(visits.join(u',').utf16()));
}

void TSquareFrame::RestoreTabs() {
    const int remembered = AppProfile().ReadInteger(kCommon, u"ActiveTab", 0);
    int active = remembered;
    const QString names = QString::fromUtf16(AppProfile().ReadString(kCommon, u"TabNames", u"").c_str());
    GroupArray groups;
    groups.ReadGroupDicList();
    int restored = 0;
    for (const QString& name : names.split(u'\t', Qt::SkipEmptyParts)) {
        const std::u16string text = name.toStdU16String();
        const int n = groups.FindName(text.c_str());
        if (n < 0) {
            // A group that no longer exists gets no tab, so an active index at or after it moves
            // one to the left. With A, B, C and active 2, a missing B is met with one tab
            // restored, active becomes 1, and C does land on tab 1.
            if (active >= restored) --active;
            continue;
        }
        if (!AddPage()) break;
        ++restored;
        // AddPage has just made the new page active and its tab current, so both calls reach it.
        activePage_->SetDicGroup(*groups[n]);
        SetTabCaption(name);
    }
    // RestoreActiveTab reads the index from the profile again, so the corrected one has to be
    // written back.
    if (active != remembered) AppProfile().WriteInteger(kCommon, u"ActiveTab", active);
    const QString visits = QString::fromUtf16(AppProfile().ReadString(kCommon, u"TabHistory", u"").c_str());
    for (const QString& part : visits.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int index = part.toInt(&ok);
        if (!ok || index < 0 || index >= GetPageCount()) continue;
        for (auto& page : pages_)
            if (page->Sheet() == squareTab_->widget(index)) history_.push_back(page.get());
    }
}

// Needs the tabs from RestoreTabs; an index outside them is ignored and the page added last stays
// active.
void TSquareFrame::RestoreActiveTab() { SetActivePageIndex(AppProfile().ReadInteger(kCommon, u"ActiveTab", 0)); }
