// TRNetworkConfig: the values of the options dialog's network page and
// the settings behind them.
//
//   GoogleSuggest   Search\GoogleSuggest        default true
//   GoogleTransKey  Common\GoogleTransKey       sealed (QnProfile), default empty
//   UseGoogleTTS    Common\UseGoogleTTS         default false
//   LanguageCode    <speech section>\LanguageCode  default (and for a stored
//                                               empty value) the speech language
//   Gender          <speech section>\Gender     default 1
//   Name            <speech section>\Name       default empty
//   Rate            <speech section>\Rate       default 0
//   LocalMode       Network\LocalMode           default false
//   UseProxy        Network\UseProxy            default false
//   Proxy           Network\Proxy               default: the value held before
//   ProxyPort       Network\ProxyPort           default 80
//
// The speech language and section are taken anew at every Load and Save,
// so each language of the dictionary groups keeps its own voice.
//
// Rates: the rate choices "1", "1.25", "1.5", "1.75", "2" stand for the
// stored 0, 125, 150, 175, 200; a stored rate selects the number of table
// values not above it.
//
// Threads: GUI thread.
#pragma once

#include <string>

namespace qarn::web {

struct TRNetworkConfig {
    bool GoogleSuggest = true;
    std::u16string GoogleTransKey;
    bool UseGoogleTTS = false;
    std::u16string LanguageCode;
    int Gender = 1;
    std::u16string Name;
    int Rate = 0;
    bool LocalMode = false;
    bool UseProxy = false;
    std::u16string Proxy;
    int ProxyPort = 80;

    void Load();
    void Save() const;
};

inline constexpr int kRateChoices = 5;
// The choice index of a stored rate, and the stored rate of a choice.
int RateIndex(int rate);
int RateOfIndex(int index);

}  // namespace qarn::web
