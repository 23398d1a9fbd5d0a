#include "wordlist/squre.h"

#include <algorithm>

#include "settings/reg_key.h"
#include "wordlist/squ_font.h"

TMultiAllSearchParams::TMultiAllSearchParams(MultiQarn* group) {
    for (auto& state : states_) state = std::make_unique<TMultiAllSearchParam>(group);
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

Squre::~Squre() = default;

const char* Squre::ClassText() const { return "QARNSQU"; }

TSquare::~TSquare() = default;

int Squre::GetScrollPos() const { return view ? view->GetScrollPos(kSquScrollBar) : -1; }

void Squre::SetScrollPos(int position) {
    if (view) view->SetScrollPos(kSquScrollBar, position);
}

void Squre::SetScrollRange(int maximum) {
    if (view) view->SetScrollRange(kSquScrollBar, 0, std::max(maximum, 1));
}

void Squre::ShowScrollBar(bool show) {
    if (view) view->ShowScrollBar(kSquScrollBar, show);
}

void Squre::ClearHeights() {
    std::fill(std::begin(lineHeights), std::end(lineHeights), 0);
    heightsCleared = true;
}

void Squre::InvalidateView() {
    lastVisible = 0;
    if (view) view->InvalidatePaintBox();
}

void Squre::OnViewResized() {
    UpdateLayoutHeight();
    ClearHeights();
}
