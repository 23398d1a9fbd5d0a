// qarn-dbgmon: the debug monitor window. Listens as class "TDbgMsgForm"
// titled "Debug Messenger" and prints every trace text it receives, one
// line each: "1: text" for 8-bit texts (WM_COPYDATA kind 1), "5: text" for
// UTF-16 ones (kind 5, printed as UTF-8). The first line, "ready <handle>",
// says it listens. Ends on SIGINT or SIGTERM, removing its socket.
//
// Usage: qarn-dbgmon [--title TITLE]

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/strings.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

namespace {

std::string Utf16LeToUtf8(const std::vector<uint8_t>& bytes) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return U16ToUtf8(units);
}

int64_t OnMessage(const WindowMessage& m, std::vector<uint8_t>&) {
    if (m.message != kWmCopyData) return 0;
    std::string text;
    if (m.lparam == 5) {
        text = Utf16LeToUtf8(m.data);
    } else {
        text.assign(m.data.begin(), m.data.end());
    }
    // One line per text: line breaks inside a text would split it.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::printf("%llu: %s\n", static_cast<unsigned long long>(m.lparam), text.c_str());
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string title = kDebugMonitorTitle;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else {
            std::fprintf(stderr, "usage: qarn-dbgmon [--title TITLE]\n");
            return 2;
        }
    }
    BlockTerminationSignals();

    WindowEndpoint endpoint;
    WindowEndpoint::Options options;
    options.class_name = kDebugMonitorClass;
    options.title = title;
    options.accepts = kDebugMonitorAccepts;
    if (int err = endpoint.Open(options, OnMessage)) {
        std::fprintf(stderr, "qarn-dbgmon: cannot listen: %s\n", std::strerror(err));
        return 1;
    }
    std::printf("ready %s\n", FormatWindowHandle(endpoint.Handle()).c_str());
    std::fflush(stdout);
    return ServeEndpoint(endpoint);
}
