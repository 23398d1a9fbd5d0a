// qarn-wmsg: the window-message test client. Finds windows, sends and
// posts messages and prints the answers; as "listen" it is a window of
// its own that prints what it receives.
//
//   qarn-wmsg list [CLASS]                      handle, pid, class, title of each window
//   qarn-wmsg find CLASS [TITLE]                the handle of the newest match (exit 1: none)
//   qarn-wmsg send TARGET MSG [WPARAM [LPARAM]] [--timeout MS] [--text T | --hex HEX]
//   qarn-wmsg copydata TARGET CODE [TEXT] [--timeout MS]
//   qarn-wmsg post TARGET MSG [WPARAM [LPARAM]]
//   qarn-wmsg listen CLASS [--title T] [--accept M,M,...] [--answer N] [--echo]
//                          [--delay MS] [--count N] [--deadline MS]
//
// TARGET is a handle (16 hexadecimal digits) or a class name (the newest
// window of that class). Numbers are decimal or 0x-prefixed hexadecimal.
// send prints "result N" and, when the answer carries data, "data HEX";
// copydata texts go as UTF-16 with their NUL. listen prints "ready HANDLE",
// then one line per message ("msg 0x004A wparam 0 lparam 1 bytes 12 post 0
// text ..."), answers --answer (default 1) after --delay ms, echoes the data
// back with --echo, and ends after --count messages, on WM_CLOSE, or on
// SIGINT/SIGTERM. Exit codes: 0 done, 1 not found or failed, 2 usage.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/strings.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qarn-wmsg list [CLASS] | find CLASS [TITLE] |\n"
                 "       send TARGET MSG [WPARAM [LPARAM]] [--timeout MS] [--text T | --hex HEX] |\n"
                 "       copydata TARGET CODE [TEXT] [--timeout MS] | post TARGET MSG [WPARAM [LPARAM]] |\n"
                 "       listen CLASS [--title T] [--accept M,...] [--answer N] [--echo] [--delay MS]\n"
                 "              [--count N] [--deadline MS]\n");
    return 2;
}

bool ParseNumber(const std::string& text, uint64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno || *end) {
        long long s = std::strtoll(text.c_str(), &end, 0);  // negative answers and lParams
        if (errno || *end) return false;
        v = static_cast<unsigned long long>(s);
    }
    *out = v;
    return true;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

bool FromHex(const std::string& text, std::vector<uint8_t>* out) {
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint64_t v;
        if (!ParseNumber("0x" + text.substr(i, 2), &v)) return false;
        out->push_back(static_cast<uint8_t>(v));
    }
    return true;
}

WindowHandle Target(const std::string& text) {
    if (text.size() == 16 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        return ParseWindowHandle(text);
    }
    return FindWindowByClass(text, nullptr, true);
}

// Options after the positional arguments: "--name value" pairs and flags.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;
    bool Has(const char* name) const {
        for (auto& n : named) {
            if (n.first == name) return true;
        }
        return false;
    }
    std::string Get(const char* name, const std::string& fallback) const {
        for (auto& n : named) {
            if (n.first == name) return n.second;
        }
        return fallback;
    }
};

Args Split(int argc, char** argv, int from) {
    Args args;
    for (int i = from; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--echo") {
            args.named.push_back({a, ""});
        } else if (a.rfind("--", 0) == 0 && i + 1 < argc) {
            args.named.push_back({a, argv[++i]});
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}

int List(const Args& args) {
    FindOptions options;
    options.with_titles = true;
    for (const WindowInfo& w : EnumWindowsOfClass(args.positional.empty() ? "" : args.positional[0], options)) {
        std::printf("%s %u %s \"%s\"\n", FormatWindowHandle(w.handle).c_str(), w.pid, w.class_name.c_str(),
                    w.title.c_str());
    }
    return 0;
}

int Find(const Args& args) {
    if (args.positional.empty()) return Usage();
    WindowHandle h = FindWindowByClass(args.positional[0], args.positional.size() > 1 ? args.positional[1].c_str() : nullptr);
    if (!h) return 1;
    std::printf("%s\n", FormatWindowHandle(h).c_str());
    return 0;
}

int SendOrPost(const Args& args, bool post) {
    if (args.positional.size() < 2) return Usage();
    uint64_t message = 0, wparam = 0, lparam = 0, timeout = 1000;
    if (!ParseNumber(args.positional[1], &message) ||
        (args.positional.size() > 2 && !ParseNumber(args.positional[2], &wparam)) ||
        (args.positional.size() > 3 && !ParseNumber(args.positional[3], &lparam)) ||
        !ParseNumber(args.Get("--timeout", "1000"), &timeout)) {
        return Usage();
    }
    std::vector<uint8_t> data;
    if (args.Has("--text")) {
        std::string t = args.Get("--text", "");
        data.assign(t.begin(), t.end());
    } else if (args.Has("--hex") && !FromHex(args.Get("--hex", ""), &data)) {
        return Usage();
    }
    WindowHandle to = Target(args.positional[0]);
    if (!to) {
        std::fprintf(stderr, "qarn-wmsg: no such window\n");
        return 1;
    }
    if (post) {
        bool ok = PostWindowMessage(to, static_cast<uint32_t>(message), wparam, lparam, data.data(), data.size());
        std::printf("posted %d\n", ok ? 1 : 0);
        return ok ? 0 : 1;
    }
    SendResult r = SendWindowMessage(to, static_cast<uint32_t>(message), wparam, lparam, data.data(), data.size(),
                                     static_cast<int>(timeout));
    std::printf("result %lld\n", static_cast<long long>(r.result));
    if (!r.data.empty()) std::printf("data %s\n", Hex(r.data).c_str());
    return r.status == SendStatus::kAnswered ? 0 : 1;
}

int CopyData(const Args& args) {
    if (args.positional.size() < 2) return Usage();
    uint64_t code = 0, timeout = 1000;
    if (!ParseNumber(args.positional[1], &code) || !ParseNumber(args.Get("--timeout", "1000"), &timeout)) {
        return Usage();
    }
    WindowHandle to = Target(args.positional[0]);
    if (!to) {
        std::fprintf(stderr, "qarn-wmsg: no such window\n");
        return 1;
    }
    std::u16string text;
    if (args.positional.size() > 2) text = Utf8ToU16(args.positional[2]);
    int64_t r = SendCopyData(to, code, args.positional.size() > 2 ? text.c_str() : nullptr, static_cast<int>(timeout));
    std::printf("result %lld\n", static_cast<long long>(r));
    return 0;
}

int Listen(const Args& args) {
    if (args.positional.empty()) return Usage();
    uint64_t answer = 1, delay = 0, count = 0, deadline = 1000;
    if (!ParseNumber(args.Get("--answer", "1"), &answer) || !ParseNumber(args.Get("--delay", "0"), &delay) ||
        !ParseNumber(args.Get("--count", "0"), &count) || !ParseNumber(args.Get("--deadline", "1000"), &deadline)) {
        return Usage();
    }
    WindowEndpoint::Options options;
    options.class_name = args.positional[0];
    options.title = args.Get("--title", "");
    options.frame_deadline_ms = static_cast<int>(deadline);
    std::string accepts = args.Get("--accept", "0x0010,0x004A,0x0421,0x0422");
    for (size_t at = 0; at <= accepts.size();) {
        size_t comma = accepts.find(',', at);
        if (comma == std::string::npos) comma = accepts.size();
        uint64_t m;
        if (comma > at) {
            if (!ParseNumber(accepts.substr(at, comma - at), &m)) return Usage();
            options.accepts.push_back(static_cast<uint32_t>(m));
        }
        at = comma + 1;
    }
    bool echo = args.Has("--echo");
    uint64_t seen = 0;

    BlockTerminationSignals();

    WindowEndpoint endpoint;
    int err = endpoint.Open(options, [&](const WindowMessage& m, std::vector<uint8_t>& reply) -> int64_t {
        std::string text;
        if (m.message == kWmCopyData && m.data.size() % 2 == 0) {
            std::u16string units;
            for (size_t i = 0; i + 1 < m.data.size(); i += 2) {
                char16_t u = static_cast<char16_t>(m.data[i] | (m.data[i + 1] << 8));
                if (u == 0) break;
                units.push_back(u);
            }
            text = U16ToUtf8(units);
        }
        std::printf("msg 0x%04X wparam %llu lparam %llu bytes %zu post %d text %s\n", m.message,
                    static_cast<unsigned long long>(m.wparam), static_cast<unsigned long long>(m.lparam),
                    m.data.size(), m.posted ? 1 : 0, text.c_str());
        std::fflush(stdout);
        if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (echo) reply = m.data;
        if (m.message == kWmClose || (count && ++seen >= count)) PostQuitWindowMessage(0);
        return static_cast<int64_t>(answer);
    });
    if (err) {
        std::fprintf(stderr, "qarn-wmsg: cannot listen: %s\n", std::strerror(err));
        return 1;
    }
    std::printf("ready %s\n", FormatWindowHandle(endpoint.Handle()).c_str());
    std::fflush(stdout);
    return ServeEndpoint(endpoint);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    Args args = Split(argc, argv, 2);
    if (command == "list") return List(args);
    if (command == "find") return Find(args);
    if (command == "send") return SendOrPost(args, false);
    if (command == "post") return SendOrPost(args, true);
    if (command == "copydata") return CopyData(args);
    if (command == "listen") return Listen(args);
    return Usage();
}
