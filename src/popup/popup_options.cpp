#include "popup/popup_options.h"

#include <memory>

#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

struct BoolValue {
    const char16_t* name;
    bool TPopupOptions::*field;
};

const BoolValue kBools[] = {
    {u"CaseSearch", &TPopupOptions::CaseSearch}, {u"Suffix", &TPopupOptions::Suffix},
    {u"Umlaut", &TPopupOptions::Umlaut},         {u"Deutch", &TPopupOptions::Deutch},
    {u"Longest", &TPopupOptions::Longest},       {u"Level", &TPopupOptions::Level},
    {u"Pron", &TPopupOptions::Pron},             {u"Exp", &TPopupOptions::Exp},
    {u"Object", &TPopupOptions::Object},         {u"Play", &TPopupOptions::Play},
    {u"TTSPlay", &TPopupOptions::TTSPlay},       {u"FixWidth", &TPopupOptions::FixWidth},
    {u"FixPos", &TPopupOptions::FixPos},         {u"ToFront", &TPopupOptions::ToFront},
    {u"SetFocus", &TPopupOptions::SetFocus},
};

// The key of the record; `owned` keeps "PSWindow" open for the call.
TRegKey* RecordKey(TRegKey* group_key, int group_uniq, std::unique_ptr<TRegKey>& owned) {
    if (group_key && (group_uniq & kUniqPopup)) return group_key;
    owned.reset(AppProfile().CreateKey(u"PSWindow"));
    return owned.get();
}

}  // namespace

TPopupOptions& PopupOptions() {
    static TPopupOptions options;
    return options;
}

TPopupSearchWindowSettings& PopupSearchWindowSettings() {
    static TPopupSearchWindowSettings settings;
    return settings;
}

uint32_t GetPopupSearchFlags(const TPopupOptions& o) {
    uint32_t flags = 0x080405F0;
    if (o.Suffix) flags |= 0xF000;
    if (o.Deutch) flags |= 0x07C09000;
    return flags;
}

uint32_t GetPopupDisplayFlags(const TPopupOptions& o) {
    uint32_t flags = kDispTranslation;
    if (o.Level) flags |= kDispLevel;
    if (o.Pron) flags |= kDispPron;
    if (o.Exp) flags |= kDispExample;
    if (o.Object) flags |= kDispObject;
    if (o.Play) flags |= kDispPlay;
    if (o.TTSPlay) flags |= kDispTTS;
    return flags;
}

uint32_t GetPopupSearchFlags() { return GetPopupSearchFlags(PopupOptions()); }
uint32_t GetPopupDisplayFlags() { return GetPopupDisplayFlags(PopupOptions()); }

void LoadPopupOptions(TPopupOptions& options, TRegKey* group_key, int group_uniq) {
    std::unique_ptr<TRegKey> owned;
    TRegKey* key = RecordKey(group_key, group_uniq, owned);
    if (!key) return;
    for (const BoolValue& v : kBools) options.*v.field = key->ReadInteger(v.name, options.*v.field ? 1 : 0) != 0;
    options.Alpha = key->ReadInteger(u"Alpha", options.Alpha);
}

void SavePopupOptions(const TPopupOptions& options, TRegKey* group_key, int group_uniq) {
    std::unique_ptr<TRegKey> owned;
    TRegKey* key = RecordKey(group_key, group_uniq, owned);
    if (!key) return;
    for (const BoolValue& v : kBools) key->WriteInteger(v.name, options.*v.field ? 1 : 0);
    key->WriteInteger(u"Alpha", options.Alpha);
}

void LoadPopupSearchWindowSettings(TPopupSearchWindowSettings& s) {
    QnProfile& p = AppProfile();
    s.Delay = p.ReadInteger(u"PSWindow", u"Delay", s.Delay);
    s.ClickSearch = p.ReadInteger(u"PSWindow", u"ClickSearch", s.ClickSearch ? 1 : 0) != 0;
    s.WordNum = p.ReadInteger(u"PSWindow", u"WordNum", s.WordNum);
}

void SavePopupSearchWindowSettings(const TPopupSearchWindowSettings& s) {
    QnProfile& p = AppProfile();
    p.WriteInteger(u"PSWindow", u"Delay", s.Delay);
    p.WriteInteger(u"PSWindow", u"ClickSearch", s.ClickSearch ? 1 : 0);
    p.WriteInteger(u"PSWindow", u"WordNum", s.WordNum);
}
