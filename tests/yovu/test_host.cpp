// A host module for the driver's binding tests: it exports HyperLinkAdd
// (and, unless built as the minimal host, SearchAutoLinkText) over a plain
// link list, and counts the calls.
#include <cstdint>
#include <vector>

#include "yovu.h"

struct TestLinks {
    std::vector<EPHyperLink> links;
    int autoCalls = 0;
};

extern "C" __attribute__((visibility("default"))) EPHyperLink* HyperLinkAdd(void* list) {
    auto* links = static_cast<TestLinks*>(list);
    links->links.reserve(1024);
    if (links->links.size() >= 1024) return nullptr;
    links->links.push_back(EPHyperLink{});
    return &links->links.back();
}

#ifndef YOVU_TEST_HOST_MIN
extern "C" __attribute__((visibility("default"))) int32_t SearchAutoLinkText(const char16_t*, int32_t, void* list,
                                                                              int32_t) {
    static_cast<TestLinks*>(list)->autoCalls++;
    return 0;
}
#endif
