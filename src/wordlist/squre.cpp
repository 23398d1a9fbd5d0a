/*
 * Builds and tears down a page's engine and connects it to its view. Measuring here runs inside a
 * DrawScope, which takes a context, the page's layout cache and the shared fonts, and gives them
 * back in reverse order. Changes of size, fonts or options zero the stored line heights, so lines
 * are measured anew. Without a view the scroll bar calls do nothing and measuring uses the
 * engine's own context.
 */
#include "wordlist/squre.h"

#include <algorithm>

#include "foundation/text_extension.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/mouse_capture.h"

TMultiAllSearchParams::TMultiAllSearchParams(MultiQarn* group) {
    for (auto& state : states_) state = std::make_unique<TMultiAllSearchParam>(group);
}

TMultiAllSearchParam* TMultiAllSearchParams::Next() {
    // Successive calls hand out states 0, 1, 0, so the state of the previous call is still intact
    // when the next one is set up.
    TMultiAllSearchParam* state = states_[next_].get();
    next_ = (next_ + 1) % kCount;
    return state;
}

Squre::DrawScope::DrawScope(Squre* page, DrawContext* lent) : page_(page), previous_(page->dc) {
    if (lent) {
        page->dc = lent;
    } else if (!page->dc) {
        DrawContext* borrowed = page->view ? page->view->AcquireDC() : nullptr;
        // Depends on the view alone, so the release in the destructor also runs when AcquireDC
        // answered null and measureDc_ stands in.
        acquired_ = page->view != nullptr;
        page->dc = borrowed ? borrowed : &page->measureDc_;
    }
    previousLayouts_ = page->dc->layouts;
    page->dc->layouts = &page->layouts;
    if (TNFONT* font = SquFont(kSquCommonFont)) font_dc_ = font->dc;
    BeginSquFonts(page->dc);
    SetSquFontsDC(page->dc);
}

Squre::DrawScope::~DrawScope() {
    EndSquFonts();
    // While an outer user still holds the shared fonts, they go back to the context they had
    // before this scope.
    if (SquFontUses() > 0 && font_dc_) SetSquFontsDC(font_dc_);
    // Must come before the release and the reset of page_->dc, since it writes through the context
    // this scope used.
    page_->dc->layouts = previousLayouts_;
    if (acquired_) page_->view->ReleaseDC();
    page_->dc = previous_;
}

Squre::Squre(TSquareFrame* owner_frame, TSquareViewIF* page_view, TSquItemView* item_view,
             SquFrameSettingsIF* frame_settings)
    : frame(owner_frame),
      view(page_view),
      dicGroup(std::make_unique<DicGroup>()),
      group(std::make_unique<MQarn>()),
      itemView(item_view),
      frameSettings(frame_settings),
      screenDpi(ScreenLogicalDpi()) {
    if (view) hwnd = view->Window();
    SetDefaultFonts();
}

Squre::~Squre() {
    // A web search must not report to a page that is gone.
    CancelWebSearch();
    ReleaseWebCounter();
    for (int i = 0; i < tempFiles.Count(); ++i) RemoveOwnTempFile(tempFiles.Text(i));
    DeletePopup();
    delete capture;
}

const char* Squre::ClassText() const { return "QARNSQU"; }

TSquare::~TSquare() = default;

int Squre::GetScrollPos() const { return view ? view->GetScrollPos(kSquScrollBar) : -1; }

void Squre::SetScrollPos(int position) {
    if (view) view->SetScrollPos(kSquScrollBar, position);
}

void Squre::SetScrollRange(int maximum) {
    // A maximum of 0 or less becomes the range 0..1, so the range is never empty.
    if (view) view->SetScrollRange(kSquScrollBar, 0, std::max(maximum, 1));
}

void Squre::ShowScrollBar(bool show) {
    if (view) view->ShowScrollBar(kSquScrollBar, show);
}

void Squre::ClearHeights() {
    // Zero means not measured, so each height is worked out again when next needed.
    std::fill(std::begin(lineHeights), std::end(lineHeights), 0);
    heightsCleared = true;
}

void Squre::InvalidateView() {
    for (int i = 0; i < pool.Count(); ++i) {
        const Japa* entry = EntryOf(i);
        if (!entry) continue;
        for (int k = 0; k < entry->objects.Count(); ++k) entry->objects.Get(k)->ReleaseView();
    }
    lastVisible = 0;
    if (view) view->InvalidatePaintBox();
}

void Squre::Setup(DrawContext* context) {
    {
        DrawScope scope(this, context);
        UpdateMetrics(scope.dc());
    }
    ShowScrollBar(false);
    GlobalTextExtension().Set(AppProfile().ReadString(u"Common", u"TextExt", TextExtension::kDefault).c_str());
    keepTop = AppProfile().ReadInteger(u"Common", u"KeepTop", 1) != 0;
    epwingFirst = AppProfile().GetEPWINGFirst();
}

void Squre::ResetLayout() {
    {
        DrawScope scope(this);
        UpdateMetrics(scope.dc());
    }
    ClearHeights();
    lastVisible = 0;
}

void Squre::RefreshLayout() {
    InvalidateView();
    ClearHeights();
    SaveDisplayOptions(nullptr);
}

void Squre::SetFileLinkMode(int mode) {
    // An unchanged mode returns early, which spares a full repaint and a write of the display
    // options.
    if (mode == fileLinkMode) return;
    fileLinkMode = mode;
    RefreshLayout();
}

TMultiAllSearchParam* Squre::GetAllSearch() {
    if (!subSearchStates) subSearchStates = std::make_unique<TMultiAllSearchParams>(group.get());
    // The old state's threads are told to stop before the ring moves on, so the new sub search
    // starts on the other state.
    if (subSearchState) subSearchState->StopThreads(false);
    subSearchState = subSearchStates->Next();
    subSearchState->SetMergeFlags(jMerge ? 2 : 4);
    return subSearchState;
}

void Squre::OnViewResized() {
    UpdateLayoutHeight();
    ClearHeights();
}
