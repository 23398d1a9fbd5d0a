#include "groups/ui/label_menu.h"

#include "foundation/seams.h"

namespace {

TLabelMenuSource* g_source = nullptr;

}  // namespace

QARN_SEAM("SetLabelMenuSource", [] { return g_source == nullptr; });

TLabelMenuSource& LabelMenuSource() {
    static TLabelMenuSource none;
    return g_source ? *g_source : none;
}

TLabelMenuSource* SetLabelMenuSource(TLabelMenuSource* source) {
    TLabelMenuSource* old = g_source;
    g_source = source;
    return old;
}
