/*
 * Keeps the view's font settings in one process-wide table and builds fonts from it in two ways.
 * LoadFontAttr and SaveFontAttr move records between the table and the registry key; FontHandles
 * makes control fonts per object, while BeginSquFonts and EndSquFonts share one counted set of
 * drawing fonts. In both sets an item without its own font points at the common one, and a
 * separate owning array holds just the fonts really made. Which items have their own font is read
 * when a set is made, so a changed mask shows after the set is deleted and made again.
 */
#include "render/squ_font.h"

#include <cstdlib>
#include <string>

#include "foundation/debug_monitor.h"
#include "foundation/message_texts.h"
#include "settings/reg_key.h"

namespace {

struct SharedFonts {
    int uses = 0;
    std::unique_ptr<TNFONT> made[8];  // 0 the common font, else own fonts
    TNFONT* fonts[8] = {};
};

SharedFonts& Shared() {
    static SharedFonts shared;
    return shared;
}

// Only -1 is remapped; other numbers pass through unchecked, so the caller must test them before
// indexing.
int SharedIndex(int item) { return item == -1 ? 0 : item; }

bool IsFontItem(int item) {
    for (int n : kSquFontItems)
        if (n == item) return true;
    return false;
}

COLORREF ReadColor(TRegKey* key, const __tnstrW& name, COLORREF def) {
    // The colour passes through int both here and in SaveFontAttr, which keeps its bits.
    return static_cast<COLORREF>(key->ReadInteger(name.c_str(), static_cast<int>(def)));
}

int g_live_fonts = 0;

}  // namespace

int NormalSizeBit(int item) {
    switch (item) {
        case -1:
        case 0: return 0x80;
        case 2: return 0x10;
        case 3: return 0x08;
        case 5: return 0x01;
        case 6: return 0x02;
        default: return 0;
    }
}

SquFontTable::SquFontTable() {
    for (COLORREF& c : linkColors) c = kDefaultLinkColor;
}

void SquFontTable::SetOwnFont(int item, bool on) {
    if (item < 0 || item >= 8) return;
    if (on)
        fontUseUniq |= 1u << item;
    else
        fontUseUniq &= ~(1u << item);
}

// IsFontItem comes first and keeps -1 and other numbers out of items; a set bit for item 4, say,
// still gives the common record.
TFontAttr& SquFontTable::RecordOf(int item) { return IsFontItem(item) && OwnFont(item) ? items[item] : common; }

SquFontTable& SquFonts() {
    static SquFontTable table;
    return table;
}

__tnstrW SquKeyName(const char16_t* name, int n) {
    __tnstrW key(name ? name : u"");
    // Only one digit can be appended, so 10 and above give the bare name, just as -1 does.
    if (n >= 0 && n <= 9) {
        char16_t digit[2] = {static_cast<char16_t>(u'0' + n), 0};
        key.tnstrAppend(digit, 1);
    }
    return key;
}

__tnstrW SquKeyName(uint32_t id, int n) { return SquKeyName(LoadResString(id), n); }

void LoadFontAttr(TRegKey* key, int n, TFontAttr* attr, COLORREF* color, COLORREF* link_color, TFontAttr* ascii) {
    if (!key || !attr) return;
    SquFontTable& table = SquFonts();
    // Stays false when the face name is empty, so the call at the end clears the item's bit.
    bool own = false;
    __tnstrW face = key->ReadString(SquKeyName(u"FontName", n).c_str(), attr->faceName.c_str());
    if (!face.IsEmpty()) {
        attr->faceName = face;
        // The record keeps a signed byte: a stored height outside -128..127
        // is kept as its low 8 bits.
        int height = key->ReadInteger(SquKeyName(u"FontHeight", n).c_str(), attr->height);
        // A stored 200 is 0xC8 and becomes -56, while -12 comes through unchanged.
        attr->height = static_cast<int8_t>(static_cast<uint8_t>(height & 0xFF));
        attr->charSet = static_cast<uint8_t>(key->ReadInteger(SquKeyName(u"FontCharSet", n).c_str(), attr->charSet));
        int bold = key->ReadInteger(SquKeyName(u"FontBold", n).c_str(), attr->style & kStyleBold);
        // Only the bold bit is replaced; the other style bits of the record survive.
        attr->style = static_cast<uint8_t>(bold ? attr->style | kStyleBold : attr->style & ~kStyleBold);
        if (color) *color = ReadColor(key, SquKeyName(u"Color", n), *color);
        if (link_color) *link_color = ReadColor(key, SquKeyName(u"LinkColor", n), *link_color);
        // The copy is taken after the main values are read, so the ASCII record shares their
        // height and style, and its face and character set default to the main ones.
        if (ascii) {
            *ascii = *attr;
            ascii->faceName = key->ReadString(SquKeyName(u"FontNameASC", n).c_str(), ascii->faceName.c_str());
            ascii->charSet =
                static_cast<uint8_t>(key->ReadInteger(SquKeyName(u"FontCharSetASC", n).c_str(), ascii->charSet));
        }
        // The bit now in the table is the default, so a missing value leaves the item's choice as
        // it was.
        if (n >= 0) own = key->ReadInteger(SquKeyName(u"FontUseUniq", n).c_str(), table.OwnFont(n)) != 0;
    }
    if (n >= 0) table.SetOwnFont(n, own);
}

void SaveFontAttr(TRegKey* key, int n, const TFontAttr* attr, COLORREF color, COLORREF link_color,
                  const TFontAttr* ascii) {
    if (!key || !attr) return;
    if (n >= 0) key->WriteInteger(SquKeyName(u"FontUseUniq", n).c_str(), SquFonts().OwnFont(n) ? 1 : 0);
    key->WriteString(SquKeyName(u"FontName", n).c_str(), attr->faceName.c_str());
    key->WriteInteger(SquKeyName(u"FontHeight", n).c_str(), attr->height);
    key->WriteInteger(SquKeyName(u"FontCharSet", n).c_str(), attr->charSet);
    key->WriteInteger(SquKeyName(u"FontBold", n).c_str(), attr->style & kStyleBold);
    key->WriteInteger(SquKeyName(u"Color", n).c_str(), static_cast<int>(color));
    key->WriteInteger(SquKeyName(u"LinkColor", n).c_str(), static_cast<int>(link_color));
    if (ascii) {
        key->WriteString(SquKeyName(u"FontNameASC", n).c_str(), ascii->faceName.c_str());
        key->WriteInteger(SquKeyName(u"FontCharSetASC", n).c_str(), ascii->charSet);
    } else {
        // Stale values would otherwise be read back by the next LoadFontAttr; with them gone it
        // falls back to the main face and character set.
        key->DeleteValue(SquKeyName(u"FontNameASC", n).c_str());
        key->DeleteValue(SquKeyName(u"FontCharSetASC", n).c_str());
    }
}

TFontAttr* GetFontAttrFromSN(int n) {
    switch (n) {
        case 2:
        case 3:
        case 5:
        case 6: return &SquFonts().RecordOf(n);
        default:
            // Item 7 ends here too, although it can have a font of its own.
            ShowAssertionFailure(u"%hs:%hs:%d", "qarnLib\\squfont", "GetFontAttrFromSN", __LINE__);
            return nullptr;
    }
}

QFont CreateItemFont(int n, bool normal_size) { return SquFonts().RecordOf(n).CreateFont(normal_size); }

const TFontAttr& ItemFontRecord(unsigned item_bits, int* normal_size_bit) {
    // The order of the tests is the priority: 0x18 has both the headword and pronunciation bits
    // and gives item 2 with 0x10.
    int item = 0, bit = 0;
    if (item_bits & 0x10) {
        item = 2, bit = 0x10;
    } else if (item_bits & 0x08) {
        item = 3, bit = 0x08;
    } else if (item_bits & 0x01) {
        item = 5, bit = 0x01;
    } else if (item_bits & 0x02) {
        item = 6, bit = 0x02;
    } else if (item_bits & 0x100) {
        item = 7, bit = 0x100;
    } else {
        item = -1, bit = 0x80;
    }
    if (normal_size_bit) *normal_size_bit = bit;
    return SquFonts().RecordOf(item);
}

// Ties the live count to the font's lifetime, so resetting an owned_ slot both frees the font and
// lowers the count.
struct FontHandles::Owned {
    explicit Owned(const QFont& f) : font(f) { ++g_live_fonts; }
    ~Owned() { --g_live_fonts; }
    QFont font;
};

FontHandles::FontHandles() = default;

FontHandles::~FontHandles() {
    if (handles_[0]) Delete();
}

const QFont* FontHandles::Create(bool normal_size) {
    // handles_[0] doubles as the "made" flag. Until Delete, later calls return the same font,
    // whatever normal_size they pass.
    if (handles_[0]) return handles_[0];
    SquFontTable& table = SquFonts();
    owned_[0] = std::make_unique<Owned>(table.common.CreateFont(normal_size));
    handles_[0] = &owned_[0]->font;
    for (int k = 1; k < 6; ++k) {
        // Slot k belongs to kSquFontItems[k - 1], so slot 3 is item 5.
        const int item = kSquFontItems[k - 1];
        if (!table.OwnFont(item)) {
            handles_[k] = handles_[0];
            continue;
        }
        // NormalSizeBit gives 0 for item 7, so this is false for it whatever the mask holds.
        const bool item_normal = (table.normalSize & NormalSizeBit(item)) != 0;
        owned_[k] = std::make_unique<Owned>(table.items[item].CreateFont(item_normal));
        handles_[k] = &owned_[k]->font;
    }
    return handles_[0];
}

void FontHandles::Delete() {
    if (!handles_[0]) return;
    for (int k = 0; k < 6; ++k) {
        // A slot that shares the common handle has an empty owned_ entry, so the common font is
        // freed once, with slot 0.
        owned_[k].reset();
        handles_[k] = nullptr;
    }
}

int FontHandles::LiveFonts() { return g_live_fonts; }

void BeginSquFonts(DrawContext* dc) {
    SharedFonts& s = Shared();
    // A nested call only raises the count: its dc is ignored and the fonts keep drawing into their
    // present context. Each call needs its own EndSquFonts.
    if (++s.uses > 1) return;
    SquFontTable& table = SquFonts();
    // The common font must be made first, because items without their own font copy its pointer in
    // the loop.
    s.made[0] = std::make_unique<TNFONT>(dc, table.common, table.linkColors[0]);
    s.fonts[0] = s.made[0].get();
    for (int item : kSquFontItems) {
        if (table.OwnFont(item)) {
            s.made[item] = std::make_unique<TNFONT>(dc, table.items[item], table.linkColors[item]);
            s.fonts[item] = s.made[item].get();
        } else {
            s.fonts[item] = s.fonts[0];
        }
    }
}

void EndSquFonts() {
    SharedFonts& s = Shared();
    if (s.uses <= 0) return;
    if (--s.uses > 0) return;
    for (int i = 7; i >= 0; --i) {
        s.fonts[i] = nullptr;
        s.made[i].reset();
    }
}

void SetSquFontsDC(DrawContext* dc) {
    SharedFonts& s = Shared();
    if (s.uses <= 0) return;
    // Walks the owning array rather than fonts, so a shared common font is set just once.
    for (auto& font : s.made)
        if (font) font->dc = dc;
}

int SquFontUses() { return Shared().uses; }

TNFONT* SquFont(int item) {
    SharedFonts& s = Shared();
    if (s.uses <= 0) return nullptr;
    int i = SharedIndex(item);
    // Lets through only the slots that BeginSquFonts fills and keeps other numbers from indexing
    // the array.
    if (i != 0 && !IsFontItem(i)) return nullptr;
    return s.fonts[i];
}

int SquFontLineHeight(int item) {
    TNFONT* font = SquFont(item);
    return font ? font->lineHeight : 0;
}

int PixelsToPoints10(int pixels, int dpi) {
    if (dpi <= 0) return 0;
    // The product is computed in 64 bits so that it cannot overflow int. The division drops the
    // fraction: at 96 dpi, 16 pixels give 120 and 13 give 97.
    return static_cast<int>(std::llabs(static_cast<long long>(pixels)) * 720 / dpi);
}

__tnstrW PointsText(int tenths) {
    const int whole = tenths / 10;
    const int rest = tenths % 10;
    std::u16string text;
    for (char c : std::to_string(whole)) text.push_back(static_cast<char16_t>(c));
    // A remainder of 3 or more is shown as a half, never rounded up to the next point: 97 tenths
    // give "9.5".
    if (rest >= 3) text += u".5";
    return __tnstrW(std::u16string_view(text));
}
