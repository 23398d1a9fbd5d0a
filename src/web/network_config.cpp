/*
 * Moves the network page's values between the application profile and the struct's fields, and
 * converts between stored speech rates and choice indices. Load first works out the section of the
 * current speech language and reads the voice entries from it; Save writes them under the section
 * that is current when it runs. The key passes through the profile's own accessors instead of the
 * plain string reads.
 */
#include "web/network_config.h"

#include "settings/qn_profile.h"
#include "web/cloud_voices.h"

namespace qarn::web {
namespace {

constexpr int kRates[] = {125, 150, 175, 200};

std::u16string ReadText(QnProfile& p, const std::u16string& section, const char16_t* name, const std::u16string& def) {
    return std::u16string(p.ReadString(section.c_str(), name, def.c_str()).view());
}

}  // namespace

// A rate between two table values rounds down: 160 is not below 125 and 150, so it gives 2, which
// RateOfIndex turns into 150. Below 125 the result is 0, from 200 up it is 4.
int RateIndex(int rate) {
    int index = 0;
    for (int value : kRates)
        if (value <= rate) ++index;
    return index;
}

int RateOfIndex(int index) { return index >= 1 && index <= 4 ? kRates[index - 1] : 0; }

void TRNetworkConfig::Load() {
    QnProfile& p = AppProfile();
    GoogleSuggest = p.ReadInteger(u"Search", u"GoogleSuggest", 1) != 0;
    GoogleTransKey = std::u16string(p.GetGoogleTransKey().view());
    UseGoogleTTS = p.ReadInteger(u"Common", u"UseGoogleTTS", 0) != 0;
    const std::u16string language = GetSpeechLanguage();
    const std::u16string section = SpeechSectionFor(language);
    LanguageCode = ReadText(p, section, u"LanguageCode", u"");
    // The read above has an empty default, so a missing entry and one stored empty both arrive
    // here.
    if (LanguageCode.empty()) LanguageCode = language;
    Gender = p.ReadInteger(section.c_str(), u"Gender", 1);
    Name = ReadText(p, section, u"Name", u"");
    Rate = p.ReadInteger(section.c_str(), u"Rate", 0);
    LocalMode = p.ReadInteger(u"Network", u"LocalMode", 0) != 0;
    UseProxy = p.ReadInteger(u"Network", u"UseProxy", 0) != 0;
    Proxy = ReadText(p, u"Network", u"Proxy", Proxy);
    ProxyPort = p.ReadInteger(u"Network", u"ProxyPort", 80);
}

void TRNetworkConfig::Save() const {
    QnProfile& p = AppProfile();
    p.WriteInteger(u"Search", u"GoogleSuggest", GoogleSuggest ? 1 : 0);
    // Compared before the new key is stored, while the old one can still be read. An unchanged key
    // leaves its validity mark alone.
    if (GoogleTransKey != std::u16string(p.GetGoogleTransKey().view())) p.SetGoogleTransKeyValid(false);
    p.SetGoogleTransKey(GoogleTransKey.c_str());
    p.WriteInteger(u"Common", u"UseGoogleTTS", UseGoogleTTS ? 1 : 0);
    const std::u16string section = GetSpeechSection();
    p.WriteString(section.c_str(), u"LanguageCode", LanguageCode.c_str());
    p.WriteInteger(section.c_str(), u"Gender", Gender);
    p.WriteString(section.c_str(), u"Name", Name.c_str());
    p.WriteInteger(section.c_str(), u"Rate", Rate);
    p.WriteInteger(u"Network", u"LocalMode", LocalMode ? 1 : 0);
    p.WriteInteger(u"Network", u"UseProxy", UseProxy ? 1 : 0);
    p.WriteString(u"Network", u"Proxy", Proxy.c_str());
    p.WriteInteger(u"Network", u"ProxyPort", ProxyPort);
}

}  // namespace qarn::web
