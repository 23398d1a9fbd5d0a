// The book references of entries (JLEPWing) as the driver shows them.
#include <cstdio>
#include <cstring>
#include <string>

#include "dictionary/jlink.h"
#include "dictionary/qn_epwing.h"
#include "foundation/seams.h"

namespace {
EPWingRefDrawer g_drawer = nullptr;
}

QARN_SEAM("SetEPWingRefDrawer", [] { return g_drawer == nullptr; });

void SetEPWingRefDrawer(EPWingRefDrawer drawer) { g_drawer = drawer; }

int JLEPWing::Draw(DrawContext* dc, DrawRect* rect, unsigned flags) {
    // This path needs no separate frame step, because DrawCaption frames the caption itself when
    // the flags ask for it.
    if (AsBookDictionary(dictionary_) == nullptr || g_drawer == nullptr)
        return DrawCaption(dc, rect, flags, u"<<EPWING/EB>>", true);
    int height = g_drawer(this, dc, rect, flags);
    // The chosen object is framed, as other objects are.
    if ((flags & 0x01) && (flags & (0x08 | 0x20)) && height > 0)
        DrawFrame(dc, DrawRect{rect->left, rect->top, rect->right, rect->top + height});
    return height;
}

int JLEPWing::CopyToClipboard(void* owner_window) {
    QNEPWing* book = AsBookDictionary(dictionary_);
    YOVWIF& bridge = EPWingBridge();
    // An answer of 0 here means that the driver was not called: the dictionary is not a book, its
    // book is not open, or the driver offers no such function.
    if (book == nullptr || book->book() == nullptr || bridge.driver.CopyClipboard == nullptr) return 0;
    return bridge.driver.CopyClipboard(book->book(), owner_window, value16_, int32_t(value32_));
}

int JLEPWing::AppendToClipboardText(char16_t** block) {
    QNEPWing* book = AsBookDictionary(dictionary_);
    YOVWIF& bridge = EPWingBridge();
    if (book == nullptr || book->book() == nullptr || bridge.driver.CopyClipboardAppend == nullptr) return 0;
    return bridge.driver.CopyClipboardAppend(book->book(), value16_, int32_t(value32_), block);
}

int JLEPWing::AddToMenu(LinkMenu* menu, int position, int command_id) {
    QNEPWing* book = AsBookDictionary(dictionary_);
    YOVWIF& bridge = EPWingBridge();
    if (book == nullptr || book->book() == nullptr || bridge.driver.AddVerbMenu == nullptr) return 0;
    // The position and command id travel as integers in pointer parameters, not as addresses.
    // Going through intptr_t widens them with their sign, so -1 stays -1 in 64 bits.
    return bridge.driver.AddVerbMenu(book->book(), menu, reinterpret_cast<void*>(intptr_t(position)),
                                     reinterpret_cast<void*>(intptr_t(command_id)));
}

__tnstrW JLEPWing::Describe() const {
    char text[32];
    // The prefix takes 9 characters and the longest number, -2147483648, takes 11, so 21 bytes
    // with the final zero fit. Values above 0x7FFFFFFF print as negative: 0xFFFFFFFF gives -1.
    snprintf(text, sizeof text, "EPWING : %d", int32_t(value32_));
    std::u16string out(text, text + strlen(text));
    return __tnstrW(out.c_str());
}
