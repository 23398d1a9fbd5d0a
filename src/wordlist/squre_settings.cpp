// The display settings and metrics of a page.
#include <algorithm>
#include <memory>

#include "dictionary/multi_word.h"
#include "foundation/seams.h"
#include "render/draw4_params.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squre.h"
#include "wordlist/view_switches.h"

namespace {

SquPopupSettings& PopupSettings() {
    static SquPopupSettings settings;
    return settings;
}

bool ReadFlag(TRegKey* key, const char16_t* name, bool current) { return key->ReadInteger(name, current ? 1 : 0) != 0; }

// Beyond any tab width a dialog offers; keeps tab stops far from overflow.
constexpr int kMaxTabCol = 1000;

}  // namespace

QARN_SEAM("SquPopupSettings.load", [] { return PopupSettings().load == nullptr; });
QARN_SEAM("SquPopupSettings.save", [] { return PopupSettings().save == nullptr; });

void SetSquPopupSettings(const SquPopupSettings& settings) { PopupSettings() = settings; }

TRegKey* Squre::OpenGroupSettings(int* uniq) const {
    if (uniq) *uniq = 0;
    if (!dicGroup || dicGroup->name.IsEmpty()) return nullptr;
    return OpenGroupKey(dicGroup->name.c_str(), uniq);
}

int Squre::GroupUniq() const {
    int uniq = 0;
    std::unique_ptr<TRegKey> key(OpenGroupSettings(&uniq));
    return uniq;
}

void Squre::LoadSettings() {
    TRegKey* common = AppProfile().GetCommonKey();
    ReadDisplayOptions(common);
    ReadColors(common);
}

void Squre::ReloadSettings(TRegKey* group_key, TRegKey* common_key, DrawContext* context) {
    const int uniq = group_key ? group_key->ReadInteger(u"Uniq", 0) : 0;
    ReadDisplayOptions((uniq & kUniqOptions) ? group_key : common_key);
    ReadColors((uniq & kUniqFonts) ? group_key : common_key);
    if (PopupSettings().load) PopupSettings().load();
    if (context) UpdateMetrics(context);
}

void Squre::ReloadSettingsFromProfile() {
    std::unique_ptr<TRegKey> group_key(OpenGroupSettings(nullptr));
    DrawContext* context = view ? view->AcquireDC() : nullptr;
    ReloadSettings(group_key.get(), AppProfile().GetCommonKey(), context);
    if (view) view->ReleaseDC();
}

void Squre::ReadDisplayOptions(TRegKey* key) {
    if (!key) return;
    if (itemView) itemView->Read(key);
    if (frameSettings) frameSettings->ReadFrameSettings(key);
    longBar = ReadFlag(key, u"LongBar", longBar);
    jMerge = ReadFlag(key, u"JMerge", jMerge);
    pronCR = ReadFlag(key, u"PronCR", pronCR);
    htmlEnabled = key->ReadInteger(u"HTMLEnabled", htmlEnabled);
    dispDicName = ReadFlag(key, u"DispDicName", dispDicName);
    ApplyMergeMode();
    levelValue = key->ReadInteger(u"LevelValue", levelValue);
    fileLinkMode = key->ReadInteger(u"Iconic", fileLinkMode);
    tabCol = key->ReadInteger(u"TabCol", tabCol);
    SquSwitches().tempCopy = key->ReadInteger(u"TempCopy", SquSwitches().tempCopy);
    // One-line mode is a diagnostic: stored on, it is taken only in debug mode.
    if (AppProfile().IsDebug()) oneLine = ReadFlag(key, u"OneLine", oneLine);
    concatExp = ReadFlag(key, u"ConcatExp", concatExp);
    if (active) PublishDisplayOptions();
}

void Squre::ReadColors(TRegKey* key) {
    if (!key) return;
    SquFontTable& fonts = SquFonts();
    textColor = bkColor = kColorDefault;
    LoadFontAttr(key, kSquCommonFont, &fonts.common, &textColor, &fonts.linkColors[0], nullptr);
    bkColor = static_cast<COLORREF>(key->ReadInteger(u"BackColor", static_cast<int>(bkColor)));
    fonts.normalSize = key->ReadInteger(u"NormalSize", fonts.normalSize);
    ApplyBackColor();
    for (int item : kSquFontItems) {
        COLORREF color = kColorDefault, link = kDefaultLinkColor;
        LoadFontAttr(key, item, &fonts.items[item], &color, &link, nullptr);
        if (!fonts.OwnFont(item)) {
            color = textColor;
            link = fonts.linkColors[0];
        }
        fonts.linkColors[item] = link;
        if (itemView) itemView->items[item].color = color;
    }
}

void Squre::SaveDisplayOptions(TRegKey* key) {
    std::unique_ptr<TRegKey> group_key;
    if (!key) {
        int uniq = 0;
        group_key.reset(OpenGroupSettings(&uniq));
        key = (uniq & kUniqOptions) && group_key ? group_key.get() : AppProfile().GetCommonKey();
    }
    if (!key) return;
    if (itemView) itemView->Write(key);
    key->WriteInteger(u"LevelValue", levelValue);
    key->WriteInteger(u"LongBar", longBar ? 1 : 0);
    key->WriteInteger(u"JMerge", jMerge ? 1 : 0);
    key->WriteInteger(u"PronCR", pronCR ? 1 : 0);
    key->WriteInteger(u"HTMLEnabled", htmlEnabled);
    key->WriteInteger(u"DispDicName", dispDicName ? 1 : 0);
    key->WriteInteger(u"Iconic", fileLinkMode);
    key->WriteInteger(u"TabCol", tabCol);
    key->WriteInteger(u"OneLine", oneLine ? 1 : 0);
    key->WriteInteger(u"ConcatExp", concatExp ? 1 : 0);
}

void Squre::SaveColors(TRegKey* key) {
    if (!key) return;
    SquFontTable& fonts = SquFonts();
    key->WriteInteger(u"BackColor", static_cast<int>(bkColor));
    key->WriteInteger(u"NormalSize", fonts.normalSize);
    SaveFontAttr(key, kSquCommonFont, &fonts.common, textColor, fonts.linkColors[0], nullptr);
}

void Squre::SaveItemColor(TRegKey* key, int item, const TFontAttr* font, const TFontAttr* ascii) {
    if (!key || item < 0 || item >= kSquItemCount) return;
    SquFontTable& fonts = SquFonts();
    const COLORREF color = itemView ? itemView->items[item].color : kColorDefault;
    SaveFontAttr(key, item, font ? font : &fonts.items[item], color, fonts.linkColors[item], ascii);
}

void Squre::SavePopupSettings() {
    if (PopupSettings().save) PopupSettings().save();
}

void Squre::GetViewConfig(TViewConfig* config) {
    if (!config) return;
    for (int i = 0; i < 6; ++i) config->itemVisible[i] = itemView && itemView->IsVisible(i);
    for (int i = 0; i < 7; ++i) config->itemNames[i] = itemView ? itemView->items[i].name : __tnstrW();
    config->lineInter = itemView ? itemView->lineInter : 0;
    config->jMerge = jMerge;
    config->pronCR = pronCR;
    config->longBar = longBar;
    config->concatExp = concatExp;
    config->iconic = fileLinkMode;
    config->dispDicName = dispDicName;
    config->levelValue = levelValue;
    config->itemBar = frameSettings ? frameSettings->IsItemBarVisible() : true;
    config->tabCol = tabCol;
    config->uniq = (GroupUniq() & kUniqOptions) != 0;
}

void Squre::SetViewConfig(const TViewConfig& config) {
    int uniq = 0;
    std::unique_ptr<TRegKey> group_key(OpenGroupSettings(&uniq));
    if (group_key) {
        const int wanted = config.uniq ? uniq | kUniqOptions : uniq & ~kUniqOptions;
        if (wanted != uniq) group_key->WriteInteger(u"Uniq", wanted);
    }
    for (int i = 0; i < 6; ++i) {
        if (itemView) itemView->SetVisible(i, config.itemVisible[i]);
        if (frameSettings) frameSettings->SetHeaderVisible(i, config.itemVisible[i], true);
    }
    if (itemView) itemView->SetLineInter(config.lineInter);
    levelValue = config.levelValue;
    if (frameSettings) frameSettings->SetItemBarVisible(config.itemBar);
    longBar = config.longBar;
    jMerge = config.jMerge;
    pronCR = config.pronCR;
    concatExp = config.concatExp;
    fileLinkMode = config.iconic;
    tabCol = config.tabCol;
    if (config.dispDicName != dispDicName) {
        SetDispDicName(config.dispDicName);
        RebuildList();
    }
    ApplyMergeMode();
    if (active) PublishDisplayOptions();
    SaveDisplayOptions(nullptr);
    UpdateLayoutHeight();
    ClearHeights();
    InvalidateView();
}

void Squre::UpdateMetrics(DrawContext* context) {
    if (!context) return;
    SquFontTable& fonts = SquFonts();
    const int old_min = minLineHeight, old_char = charWidth;
    BeginSquFonts(context);
    TNFONT* common = SquFont(kSquCommonFont);
    charWidth = common->Metrics().AverageWidth();
    fontLineHeight = common->lineHeight;
    boxWidth = boxHeight = screenDpi * 16 / 96;
    int smallest = fontLineHeight;
    for (int item : kSquFontItems) {
        if (fonts.OwnFont(item))
            smallest = std::min(smallest, SquFontLineHeight(item));
        else if (itemView)
            itemView->items[item].color = textColor;
    }
    EndSquFonts();
    minLineHeight = std::max(boxHeight, smallest);
    if (minLineHeight != old_min || charWidth != old_char) ClearHeights();
    UpdateLayoutHeight();
    const COLORREF word = fonts.OwnFont(kSquItemWord) && itemView ? itemView->items[kSquItemWord].color : textColor;
    hiliteColor = MixCursorColor(ResolveTextColor(word), ResolveBackColor(bkColor));
}

void Squre::UpdateLayoutHeight() {
    const int client = view ? view->ClientHeight() : viewHeight;
    const int pitch = minLineHeight + (itemView ? itemView->lineInter : 0);
    if (minLineHeight <= 0 || pitch <= 0) {
        viewHeight = client;
        return;
    }
    const int lines = client / pitch;
    if (lines < 5)
        viewHeight = 5 * pitch;
    else if (lines > kPoolWindow)
        viewHeight = kPoolWindow * pitch;
    else
        viewHeight = client;
}

void Squre::ApplyBackColor() {
    if (view) view->SetBackgroundColor(bkColor);
}

void Squre::SetDefaultFonts() {
    SquFontTable& fonts = SquFonts();
    const int height = std::max(-128, -(screenDpi * 11 / 72));
    const __tnstrW face = AppProfile().GetDefaultFontName();
    fonts.common.height = static_cast<int8_t>(height);
    fonts.common.faceName = face;
    for (int item : kSquFontItems) {
        fonts.items[item].height = static_cast<int8_t>(height);
        fonts.items[item].faceName = face;
    }
    fonts.items[kSquItemPron].faceName = AppProfile().GetDefaultPronFontName();
}

void Squre::ApplyMergeMode() {
    const int32_t mode = jMerge ? 2 : 4;
    if (group) group->SetMergeFlags(mode);
    for (TMultiAllSearchParams* ring : {searchStates.get(), subSearchStates.get()}) {
        if (!ring) continue;
        for (int i = 0; i < TMultiAllSearchParams::kCount; ++i) ring->State(i)->SetMergeFlags(mode);
    }
    SetDicHeadingFormat(AppProfile().ReadString(u"Common", u"DicNameTemplate", u"").c_str());
}

void Squre::PublishDisplayOptions() {
    SquSwitches().htmlEnabled = htmlEnabled;
    SquSwitches().levelValue = levelValue;
    SetShowDicNames(!jMerge && dispDicName);
    SetDraw4TabCol(std::clamp(tabCol, 0, kMaxTabCol));
}

void Squre::SetHTMLEnabled(int mask) {
    htmlEnabled = mask;
    if (active) SquSwitches().htmlEnabled = mask;
}

void Squre::SetDispDicName(bool on) {
    dispDicName = on;
    if (active) SetShowDicNames(!jMerge && dispDicName);
}
