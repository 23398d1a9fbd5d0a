// The relay's messages: see relay_message.h.
#include "relay_message.h"

#include <picojson.h>

#include "foundation/strings.h"

std::string DecodeRelayText(std::string_view message) {
    if (message.empty() || message.front() != '"') return std::string(message);
    picojson::value v;
    std::string err;
    picojson::parse(v, message.begin(), message.end(), &err);
    // A message that opens with a quote but fails to parse goes on raw, quote included, so
    // ParseRelayCommand finds no "p:" and sends nothing.
    if (!err.empty() || !v.is<std::string>()) return std::string(message);
    return v.get<std::string>();
}

RelayCommand ParseRelayCommand(std::string_view text) {
    RelayCommand c;
    auto prefix_of = [&](std::string_view whole) { return whole.substr(0, text.size()) == text; };
    if (text.size() <= 10 && (prefix_of("open_pipe") || prefix_of("close_pipe"))) return c;
    // Removes the prefix only on a match, so a failed try leaves the text whole for the next one.
    auto eat = [&](std::string_view p) {
        if (text.substr(0, p.size()) != p) return false;
        text.remove_prefix(p.size());
        return true;
    };
    if (!eat("p:")) return c;
    if (eat("Dictionary,")) {
        if (eat("SetUrl,")) c.code = 263;
        else if (eat("PopupSearch3,")) c.code = 258;
        else if (eat("Close,")) {
            // Returns before with_text is set, so main() passes null data.
            c.code = 129;
            return c;
        }
    } else if (eat("Simulate,") && eat("InputWord3,")) {
        c.code = 291;
    }
    // "p:Dictionary,SetUrl,abc" arrives here as 263 with "abc" left; an empty rest still counts as
    // text.
    if (c.code) {
        c.with_text = true;
        c.text = Utf8ToU16(text);
    }
    return c;
}
