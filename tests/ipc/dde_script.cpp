// dde_script: a DDE client for the tests, in a process of its own. It
// connects to the service argv[1] and runs the lines of standard input,
// fields separated by TABs, printing one answer line for each:
//   connect TOPIC [CODEPAGE]   "conv" or "noconv" (CODEPAGE: a context)
//   p ITEM TEXT                poke UTF-16 text: "ack" or "nak"
//   pa ITEM HEX                poke CF_TEXT bytes: "ack" or "nak"
//   r ITEM [1]                 request (CF_TEXT with 1): "=TEXT" (UTF-8),
//                              "hex:..." for CF_TEXT, or "none"
// TEXT may hold \t and \n escapes.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "ipc/dde_client.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 't' || s[i + 1] == 'n')) {
            out += s[++i] == 't' ? '\t' : '\n';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    DdeTestClient client;
    const std::u16string service = Utf8ToU16(argv[1]);
    HCONV conv = 0;
    for (std::string line; std::getline(std::cin, line);) {
        std::vector<std::string> f = Split(line);
        std::string out;
        if (f[0] == "connect" && f.size() >= 2) {
            if (conv) DdeDisconnect(conv);
            CONVCONTEXT cc;
            if (f.size() >= 3) cc.iCodePage = std::stoi(f[2]);
            conv = client.Connect(service, Utf8ToU16(f[1]), f.size() >= 3 ? &cc : nullptr);
            out = conv ? "conv" : "noconv";
        } else if (f[0] == "p" && f.size() >= 2) {
            out = client.Poke(conv, Utf8ToU16(f[1]), Utf8ToU16(Unescape(f.size() >= 3 ? f[2] : ""))) ? "ack" : "nak";
        } else if (f[0] == "pa" && f.size() >= 3) {
            std::vector<uint8_t> b = FromHex(f[2]);
            b.push_back(0);
            out = client.PokeBytes(conv, Utf8ToU16(f[1]), b, CF_TEXT) ? "ack" : "nak";
        } else if (f[0] == "r" && f.size() >= 2) {
            const bool ansi = f.size() >= 3 && f[2] == "1";
            bool ok = false;
            std::vector<uint8_t> b = client.RequestBytes(conv, Utf8ToU16(f[1]), ansi ? CF_TEXT : CF_UNICODETEXT, &ok);
            if (!ok) {
                out = "none";
            } else if (ansi) {
                out = "hex:";
                for (uint8_t c : b) {
                    char h[3];
                    std::snprintf(h, sizeof h, "%02x", c);
                    out += h;
                }
            } else {
                std::u16string s;
                for (size_t i = 0; i + 1 < b.size(); i += 2) {
                    char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
                    if (!c) break;
                    s += c;
                }
                out = "=" + U16ToUtf8(s);
            }
        } else {
            out = "?";
        }
        std::printf("%s\n", out.c_str());
        std::fflush(stdout);
    }
    if (conv) DdeDisconnect(conv);
    return 0;
}
