// The view's font settings as the options dialog and the font steps see
// them: the record TRChangeFont filled from the page (LoadFontSettings) and
// its entries taken back and written (Save): entry 0 the common font with
// the view's text colour, entries 1 to 5 the fonts of items 2, 3, 5, 6 and
// 7 with their colours, own-font and normal-size bits. The fonts go to the
// group's own settings key when the record's scope flag is set (the group's
// Uniq bit 1), else to Common.
//
// Threads: GUI thread only.
#include <cstdlib>
#include <memory>

#include "foundation/debug_monitor.h"
#include "foundation/message_texts.h"
#include "render/squ_font.h"
#include "settings/batched_writes.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squ_ui_main.h"
#include "wordlist/squre.h"
#include "wordlist/view_config.h"

namespace {

constexpr uint32_t kMsgObjectItemName = 0x10000080;

void SetBit(int& bits, int bit, bool on) { bits = on ? bits | bit : bits & ~bit; }

}  // namespace

void Squre::LoadFontSettings(TRChangeFont* record) {
    if (!record) return;
    SquFontTable& fonts = SquFonts();
    record->uniq = (GroupUniq() & kUniqFonts) != 0;
    record->backColor = static_cast<int>(bkColor);
    record->items[0].SetFromFontAttr(u"Common", fonts.common, static_cast<int>(textColor),
                                     static_cast<int>(fonts.linkColors[0]), false,
                                     (fonts.normalSize & NormalSizeBit(kSquCommonFont)) != 0);
    for (int i = 1; i < TRChangeFont::kItems; ++i) {
        const int item = TRChangeFont::ItemOfEntry(i);
        const char16_t* title =
            item == kSquItemObject ? GetResText(kMsgObjectItemName) : (itemView ? itemView->items[item].name.c_str() : u"");
        const COLORREF color = itemView ? itemView->items[item].color : kColorDefault;
        record->items[i].SetFromFontAttr(title, fonts.items[item], static_cast<int>(color),
                                         static_cast<int>(fonts.linkColors[item]), fonts.OwnFont(item),
                                         NormalSizeBit(item) && (fonts.normalSize & NormalSizeBit(item)) != 0);
    }
}

void Squre::Save(const TRChangeFont& record, int entry, bool redraw) {
    if (entry < 0 || entry >= TRChangeFont::kItems) {
        ShowAssertionFailure(u"%hs:%hs:%d", "wordlist/squre_font_settings.cpp", "Squre::Save", __LINE__);
        return;
    }
    // The scope flag goes into the group's Uniq; the fonts follow it.
    int uniq = 0;
    std::unique_ptr<TRegKey> groupKey(OpenGroupSettings(&uniq));
    if (groupKey) {
        const int wanted = record.uniq ? uniq | kUniqFonts : uniq & ~kUniqFonts;
        if (wanted != uniq) groupKey->WriteInteger(u"Uniq", wanted);
    }
    TRegKey* key = record.uniq && groupKey ? groupKey.get() : AppProfile().GetCommonKey();
    if (!key) return;
    const TBatchedWrites writes(key);
    if (record.backColor != static_cast<int>(bkColor)) {
        bkColor = static_cast<COLORREF>(record.backColor);
        key->WriteInteger(u"BackColor", record.backColor);
        ApplyBackColor();
    }
    SquFontTable& fonts = SquFonts();
    int link = 0;
    bool own = false;
    bool normal = false;
    if (entry == 0) {
        textColor = static_cast<COLORREF>(record.items[0].GetFontAttr(&fonts.common, &link, &own, &normal));
        fonts.linkColors[0] = static_cast<COLORREF>(link);
        SetBit(fonts.normalSize, NormalSizeBit(kSquCommonFont), normal);
        key->WriteInteger(u"NormalSize", fonts.normalSize);
        SaveFontAttr(key, kSquCommonFont, &fonts.common, textColor, fonts.linkColors[0], nullptr);
    } else {
        const int item = TRChangeFont::ItemOfEntry(entry);
        const int color = record.items[entry].GetFontAttr(&fonts.items[item], &link, &own, &normal);
        if (itemView) itemView->items[item].color = static_cast<COLORREF>(color);
        fonts.linkColors[item] = static_cast<COLORREF>(link);
        fonts.SetOwnFont(item, own);
        if (NormalSizeBit(item)) {
            SetBit(fonts.normalSize, NormalSizeBit(item), normal);
            key->WriteInteger(u"NormalSize", fonts.normalSize);
        }
        SaveItemColor(key, item, &fonts.items[item], nullptr);
    }
    if (redraw) {
        ResetLayout();
        InvalidateView();
    }
}

int Squre::StepFontSize(int size, bool larger) {
    const int magnitude = std::abs(size);
    if (larger) {
        if (magnitude >= 100) return size;
        return size > 0 ? size + 1 : size - 1;
    }
    if (magnitude <= 1) return size;
    return size > 0 ? size - 1 : size + 1;
}

void Squre::FontLarger() { StepViewFonts(true); }

void Squre::FontSmaller() { StepViewFonts(false); }

void Squre::FontsZoomed() {
    // The steps were saved as they ran; the other pages (and the word
    // input) take the fonts up from the settings.
    if (!uiMain) return;
    uiMain->MarkViewChanged();
    uiMain->ApplyViewChanges();
}

void Squre::StepViewFonts(bool larger) {
    TRChangeFont record;
    LoadFontSettings(&record);
    std::unique_ptr<TRegKey> groupKey(record.uniq ? OpenGroupSettings(nullptr) : nullptr);
    const TBatchedWrites writes(groupKey ? groupKey.get() : AppProfile().GetCommonKey());
    for (int i = 0; i < TRChangeFont::kItems; ++i) {
        const int stepped = StepFontSize(record.items[i].height, larger);
        if (stepped == record.items[i].height) continue;
        record.items[i].height = stepped;
        Save(record, i, false);
    }
    ResetLayout();
    InvalidateView();
}
