/*
 * Shows the item columns as header sections and carries changes both ways. Header clicks, resizes
 * and menu choices go through bar_ to ISquItemBar, which updates the frame's shared item view and
 * has the active page lay itself out again; the frame sends stored settings back through
 * SetVisible and SetWidth, then Rebuild. visible_ says what should show, while order_ describes
 * the sections now in the header, so the two can differ until Rebuild runs. The example takes a
 * place in order_ but no section, and loops that map ids to sections have to skip it.
 */
#include "wordlist/ui/item_bar.h"

#include <QHBoxLayout>
#include <QMenu>

#include "desktop/ui/header_control.h"
#include "foundation/debug_monitor.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "platform/ui/app_message.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr int kTranslation = 5;
constexpr int kExample = 6;
// Indexed by item id; entry 0 is not read, as Rebuild starts at id 1. The table ends at the
// translation, so the example must be skipped before a lookup.
constexpr uint32_t kTitles[] = {0, 0x1000000E, 0x1000000F, 0x10000010, 0x10000011, 0x10000012};
constexpr uint32_t kExampleTitle = 0x10000014;
constexpr uint32_t kMsgResetWidths = 0x100000CE;
constexpr uint32_t kCapResetWidths = 0x100000CD;

QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }

}  // namespace

// --- ISquItemBar --------------------------------------------------------------

void ISquItemBar::SetItemWidth(int item, int width) {
    frame_->ItemView().SetWidth(item, width);
    if (TSquareIF* page = frame_->ActivePage()) page->ApplyItemLayout();
}

void ISquItemBar::SetItemVisible(int item, bool visible) {
    // Showing a column of width 0 calls back into SetItemWidth before this returns; the layout
    // call at the end then covers the width and the visibility together.
    frame_->ItemBar()->SetVisible(item, visible, true);
    frame_->ItemView().SetVisible(item, visible);
    if (TSquareIF* page = frame_->ActivePage()) page->ApplyItemLayout();
}

void ISquItemBar::SetFileLinkMode(int mode) {
    if (TSquareIF* page = frame_->ActivePage()) page->SetFileLinkMode(mode);
}

int ISquItemBar::GetFileLinkMode() {
    TSquareIF* page = frame_->ActivePage();
    return page ? page->GetFileLinkMode() : 0;
}

void ISquItemBar::ShowItemSettings() {
    if (TSquUIMain* main = frame_->Main()) PostAppMessage(main->GetHandle(), kMsgOpenSettings, 1, 0);
}

void ISquItemBar::ResetItemWidths() {
    SetItemViewDefaults(frame_->ItemView());
    frame_->RefreshItemBar();
    if (TSquareIF* page = frame_->ActivePage()) page->ApplyItemLayout();
}

// --- TItemBarHdrFrame -----------------------------------------------------------

TItemBarHdrFrame::TItemBarHdrFrame(QWidget* owner, IItemBar* bar) : QWidget(owner), bar_(bar) {
    setObjectName(QStringLiteral("ItemBarHdrFrame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hcHeader_ = new TTntHeaderControl(this);
    hcHeader_->setObjectName(QStringLiteral("hcHeader"));
    hcHeader_->SetDragReorder(false);
    layout->addWidget(hcHeader_);
    static const char16_t* const kDesign[] = {u"属性", u"見出語", u"発音記号", u"ﾚﾍﾞﾙ", u"訳"};
    // Design sections only: order_ stays empty until the first Rebuild, so clicks, resizes and
    // column toggles before it change nothing.
    for (int i = 0; i < 5; ++i) {
        TTntHeaderSection& s = hcHeader_->AddSection(QString::fromUtf16(kDesign[i]), i == 4 ? kLastWidth : 50);
        s.SetMinWidth(2);
    }

    pmViewItems_ = new QMenu(this);
    pmViewItems_->setObjectName(QStringLiteral("pmViewItems"));
    auto item = [this](const char* name, const char16_t* caption, QMenu* menu) {
        QAction* a = menu->addAction(QString::fromUtf16(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        return a;
    };
    miViewAttr_ = item("miViewAttr", u"属性", pmViewItems_);
    miViewPron_ = item("miViewPron", u"発音記号", pmViewItems_);
    miViewLevel_ = item("miViewLevel", u"レベル", pmViewItems_);
    miViewExp_ = item("miViewExp", u"用例", pmViewItems_);
    QMenu* links = pmViewItems_->addMenu(QString::fromUtf16(u"ファイルリンク表示"));
    links->setObjectName(QStringLiteral("N8"));
    miViewFL_[0] = item("miViewFL0", u"ファイル名のみ", links);
    miViewFL_[1] = item("miViewFL1", u"アイコン表示", links);
    miViewFL_[2] = item("miViewFL2", u"内容表示", links);
    QAction* config = pmViewItems_->addAction(QString::fromUtf16(u"表示項目の設定..."));
    config->setObjectName(QStringLiteral("miViewConfig"));
    QAction* reset = pmViewItems_->addAction(QString::fromUtf16(u"表示幅のリセット..."));
    reset->setObjectName(QStringLiteral("miResetWidth"));

    connect(miViewAttr_, &QAction::triggered, this, [this] { ToggleItem(1); });
    connect(miViewPron_, &QAction::triggered, this, [this] { ToggleItem(3); });
    connect(miViewLevel_, &QAction::triggered, this, [this] { ToggleItem(4); });
    connect(miViewExp_, &QAction::triggered, this, [this] { ToggleItem(kExample); });
    for (int m = 0; m < 3; ++m) connect(miViewFL_[m], &QAction::triggered, this, [this, m] { ChooseFileLinkMode(m); });
    connect(config, &QAction::triggered, this, [this] { bar_->ShowItemSettings(); });
    connect(reset, &QAction::triggered, this, [this] {
        if (ShowMessageBox(this, GetResText(kMsgResetWidths), GetResText(kCapResetWidths),
                           kMbYesNo | kMbIconQuestion) == kIdYes)
            bar_->ResetItemWidths();
    });
    connect(pmViewItems_, &QMenu::aboutToShow, this, &TItemBarHdrFrame::pmViewItemsPopup);
    hcHeader_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hcHeader_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmViewItems_->popup(hcHeader_->mapToGlobal(at)); });
    connect(hcHeader_, &TTntHeaderControl::SectionClick, this, &TItemBarHdrFrame::hcHeaderSectionClick);
    connect(hcHeader_, &TTntHeaderControl::SectionResize, this, &TItemBarHdrFrame::hcHeaderSectionResize);
}

TItemBarHdrFrame::~TItemBarHdrFrame() = default;

QString TItemBarHdrFrame::TranslationTitle() const {
    QString title = Res(kTitles[kTranslation]);
    if (visible_[kExample]) title += QStringLiteral(" / ") + Res(kExampleTitle);
    return title;
}

// Counts the listed ids ahead of this one: level is section 3 with all columns shown and 2 with
// the attribute hidden. Gives -1 for an id not in order_, for the example and for a section the
// header does not have.
int TItemBarHdrFrame::SectionOf(int id) const {
    int section = 0;
    for (int i = 0; i < orderCount_; ++i) {
        if (order_[i] == kExample) continue;
        if (order_[i] == id) return section < hcHeader_->SectionCount() ? section : -1;
        ++section;
    }
    return -1;
}

void TItemBarHdrFrame::Rebuild() {
    orderCount_ = 0;
    // The translation is always among these, since SetVisible turns its id into the example's and
    // leaves visible_[5] true; it is therefore the last section too.
    for (int id = 1; id <= kExample; ++id)
        if (visible_[id]) order_[orderCount_++] = id;
    hcHeader_->ClearSections();
    for (int i = 0; i < orderCount_; ++i) {
        const int id = order_[i];
        if (id == kExample) continue;
        TTntHeaderSection& s = hcHeader_->AddSection(id == kTranslation ? TranslationTitle() : Res(kTitles[id]));
        s.SetMinWidth(2);
        // -1 means no width has been given yet, and the header's own default stays.
        if (widths_[id] >= 0) s.SetWidth(widths_[id]);
        s.SetAllowClick(id == kTranslation);
    }
    if (hcHeader_->SectionCount() > 0) hcHeader_->Section(hcHeader_->SectionCount() - 1).SetWidth(kLastWidth);
}

void TItemBarHdrFrame::SetWidth(int id, int width) {
    if (id < 0 || id >= kIds) return;
    widths_[id] = width;
    const int section = SectionOf(id);
    // The last section is left alone because it has to keep kLastWidth; the width is stored all
    // the same, also for a hidden column.
    if (section >= 0 && section < hcHeader_->SectionCount() - 1) hcHeader_->Section(section).SetWidth(width);
}

void TItemBarHdrFrame::SetVisible(int id, bool visible, bool rebuild) {
    if (id == kTranslation) id = kExample;
    if (id < 0 || id >= kIds || visible_[id] == visible) return;
    if (id == kExample) {
        // Only the translation's title changes, so no Rebuild is needed. order_ may be out of date
        // about the example until the next one, which does not matter as it has no section.
        visible_[id] = visible;
        const int section = SectionOf(kTranslation);
        if (section >= 0) hcHeader_->Section(section).SetText(TranslationTitle());
        return;
    }
    // Read the sections before they are torn down, so that the remaining columns keep the widths
    // the user dragged and this one returns with its own.
    if (!visible) RememberWidths();
    visible_[id] = visible;
    if (rebuild) Rebuild();
    if (visible) {
        // A column of width 0 would come back unseen; it gets 40, and bar_ passes that on to the
        // item view and the page.
        if (widths_[id] == 0) {
            widths_[id] = 40;
            bar_->SetItemWidth(id, 40);
        }
        const int section = SectionOf(id);
        if (section >= 0 && widths_[id] >= 0) hcHeader_->Section(section).SetWidth(widths_[id]);
    }
}

int TItemBarHdrFrame::GetWidthIndex(int index) {
    if (index < 0 || index >= hcHeader_->SectionCount()) {
        ShowAssertionFailure(u"%hs:%hs:%d", "wordlist/ui/item_bar.cpp", "TItemBarHdrFrame::GetWidthIndex", __LINE__);
        return 0;
    }
    return hcHeader_->Section(index).Width();
}

// Walks order_ and the sections side by side, so both must come from the same Rebuild. Hidden
// columns keep what widths_ already held.
void TItemBarHdrFrame::RememberWidths() {
    int section = 0;
    for (int i = 0; i < orderCount_ && section < hcHeader_->SectionCount(); ++i) {
        if (order_[i] == kExample) continue;
        widths_[order_[i]] = hcHeader_->Section(section++).Width();
    }
}

// Turns a section index back into an item id: with the attribute hidden, section 1 is the
// pronunciation (3). An index past the sections changes nothing.
void TItemBarHdrFrame::hcHeaderSectionResize(int index) {
    int section = 0;
    for (int i = 0; i < orderCount_; ++i) {
        if (order_[i] == kExample) continue;
        if (section++ != index) continue;
        const int id = order_[i];
        bar_->SetItemWidth(id == kExample ? kTranslation : id, hcHeader_->Section(index).Width());
        return;
    }
}

void TItemBarHdrFrame::hcHeaderSectionClick(int index) {
    // Goes through bar_ instead of calling SetVisible here, so that the item view and the page
    // change along with the title.
    if (index == SectionOf(kTranslation)) bar_->SetItemVisible(kTranslation, !visible_[kExample]);
}

// Checks are set afresh at each opening, since a click flips a checkable action by itself and
// columns can change from elsewhere. A mode outside 0 to 2 checks none.
void TItemBarHdrFrame::pmViewItemsPopup() {
    miViewAttr_->setChecked(visible_[1]);
    miViewPron_->setChecked(visible_[3]);
    miViewLevel_->setChecked(visible_[4]);
    miViewExp_->setChecked(visible_[kExample]);
    const int mode = bar_->GetFileLinkMode();
    for (int m = 0; m < 3; ++m) miViewFL_[m]->setChecked(m == mode);
}

void TItemBarHdrFrame::ToggleItem(int id) {
    if (orderCount_ == 0) return;
    bar_->SetItemVisible(id == kExample ? kTranslation : id, !visible_[id]);
}

void TItemBarHdrFrame::ChooseFileLinkMode(int mode) {
    if (orderCount_ == 0) return;
    bar_->SetFileLinkMode(mode);
}
