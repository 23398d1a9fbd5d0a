/*
 * Applies the list view's font records to fonts and widgets, and moves fonts between QFont and
 * numbered settings values. SetItemFont picks the record for an item, puts in the application's
 * default size when the normal-size bit is set, then applies the record. LoadFontObject and
 * SaveFontObject both go through a LogFont and SquKeyName, so the value names must stay alike in
 * the two.
 */
#include "render/ui/item_font.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

#include "foundation/log_font.h"
#include "render/font_attr.h"
#include "render/squ_font.h"
#include "settings/reg_key.h"

namespace {

// As the read default it tells a missing name from a stored one, even an empty one.
constexpr char16_t kNoFace[] = u"@@@@";
// Qt fonts carry no character set; the default set is written.
constexpr int kDefaultCharSet = 1;

}  // namespace

void SetItemFont(unsigned item_bits, QFont* font, QWidget* control, int height_limit) {
    int normal_bit = 0;
    const TFontAttr& record = ItemFontRecord(item_bits, &normal_bit);
    const bool normal = (SquFonts().normalSize & normal_bit) != 0;
    // Without a font the control's own font is the start; a font that is given is changed as well
    // as the control.
    QFont local = control ? control->font() : QFont();
    QFont& target = font ? *font : local;
    if (normal) {
        // Height 0: the default size, not the size the font had.
        const QFont app = QGuiApplication::font();
        // pixelSize() is -1 for a font set in points, so the size must be copied in the unit it
        // was set in.
        if (app.pixelSize() > 0)
            target.setPixelSize(app.pixelSize());
        else
            target.setPointSizeF(app.pointSizeF());
    }
    if (!control) {
        SetFontFromData(target, record, normal);
        return;
    }
    const int height = SetFontFromDataEx(target, record, normal, control, false);
    control->setFont(target);
    // A height of 20 gives 22, or 18 under a limit of 18; a result of 0 or less leaves the
    // control's height alone.
    if (height > 0) control->setFixedHeight(height_limit < 0 ? height + 2 : std::min(height + 2, height_limit));
}

void LoadFontObject(TRegKey* key, int n, QFont* font, COLORREF* color, COLORREF* link_color) {
    if (!key || !font) return;
    __tnstrW face = key->ReadString(SquKeyName(u"FontName", n).c_str(), kNoFace);
    if (face.view() == kNoFace) {
        if (n >= 0) SquFonts().SetOwnFont(n, false);
        return;
    }
    LogFont lf;
    // Starting from the present font lets a missing height or style keep its value.
    LogFontFromFont(*font, &lf);
    lf.SetFaceName(face.c_str());
    lf.height = key->ReadInteger(SquKeyName(u"FontHeight", n).c_str(), lf.height);
    const unsigned styles =
        static_cast<unsigned>(key->ReadInteger(SquKeyName(u"FontBold", n).c_str(), static_cast<int>(StyleBitsOfFont(*font))));
    SetFontAttr(*font, lf, false);
    ApplyFontStyles(*font, FontStylesFromBits(styles));
    if (color) *color = static_cast<COLORREF>(key->ReadInteger(SquKeyName(u"Color", n).c_str(), static_cast<int>(*color)));
    if (link_color)
        *link_color =
            static_cast<COLORREF>(key->ReadInteger(SquKeyName(u"LinkColor", n).c_str(), static_cast<int>(*link_color)));
    if (n >= 0) SquFonts().SetOwnFont(n, true);
}

void SaveFontObject(TRegKey* key, int n, const QFont& font, COLORREF color, COLORREF link_color) {
    if (!key) return;
    LogFont lf;
    LogFontFromFont(font, &lf);
    key->WriteString(SquKeyName(u"FontName", n).c_str(), lf.faceName);
    key->WriteInteger(SquKeyName(u"FontHeight", n).c_str(), lf.height);
    key->WriteInteger(SquKeyName(u"FontCharSet", n).c_str(), kDefaultCharSet);
    key->WriteInteger(SquKeyName(u"FontBold", n).c_str(), static_cast<int>(StyleBitsOfFont(font)));
    key->WriteInteger(SquKeyName(u"Color", n).c_str(), static_cast<int>(color));
    key->WriteInteger(SquKeyName(u"LinkColor", n).c_str(), static_cast<int>(link_color));
}
