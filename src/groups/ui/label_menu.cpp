#include "groups/ui/label_menu.h"

namespace {

TLabelMenuSource* g_source = nullptr;

}  // namespace

TLabelMenuSource& LabelMenuSource() {
    static TLabelMenuSource none;
    return g_source ? *g_source : none;
}

TLabelMenuSource* SetLabelMenuSource(TLabelMenuSource* source) {
    TLabelMenuSource* old = g_source;
    g_source = source;
    return old;
}
