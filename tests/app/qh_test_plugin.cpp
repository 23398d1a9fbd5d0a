// A pop-up hook plug-in for the tests, built twice: one accepts in
// QHHookInit, the other refuses (QH_INIT_ANSWER). Each call appends a line
// to the file that QH_TEST_LOG names:
//   "<tag> init zero=<n> hook=<0|1>"            at QHHookInit
//   "<tag> hook <record address> <event> <word>" at QHHook
// The record is declared here from its documented layout, as a plug-in
// written elsewhere would declare it.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

struct Record {
    uint16_t zero;
    uint32_t event;
    const char16_t* arg;
    void* hook;
    void* unused;
};
static_assert(sizeof(Record) == 32, "the documented record is 32 bytes");

void Log(const std::string& line) {
    const char* path = getenv("QH_TEST_LOG");
    if (!path) return;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return;
    std::string text = std::string(QH_TAG) + " " + line + "\n";
    (void)!write(fd, text.data(), text.size());
    close(fd);
}

std::string Utf8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) {
        uint32_t c = *s;
        if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (*++s - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int QHHookInit(Record* record) {
    Log("init zero=" + std::to_string(record->zero + record->event + (record->arg ? 1 : 0)) +
        " hook=" + (record->hook ? "1" : "0"));
    return QH_INIT_ANSWER;
}

extern "C" __attribute__((visibility("default"))) int QHHook(Record* record) {
    char address[32];
    snprintf(address, sizeof address, "%p", static_cast<void*>(record));
    Log(std::string("hook ") + address + " " + std::to_string(record->event) + " " + Utf8(record->arg));
    return 0;
}
