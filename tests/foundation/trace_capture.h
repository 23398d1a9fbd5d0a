// Collects the foundation's debug traces while a test runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/debug_trace.h"

// Installs its sink on construction and puts the previous one back on destruction, so nested
// captures must end in reverse order. The lines are static and shared by all instances; a new
// capture empties them.
class TraceCapture {
public:
    TraceCapture() {
        Lines().clear();
        previous_ = SetDebugTraceSink(&Sink);
    }
    ~TraceCapture() { SetDebugTraceSink(previous_); }
    // Returns a copy under the lock and leaves the lines in place, so repeated calls and
    // CountContaining see them again.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(Mutex());
        return Lines();
    }
    int CountContaining(const std::string& part) {
        int n = 0;
        for (const std::string& line : Take()) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Sink(const char* text) {
        std::lock_guard<std::mutex> hold(Mutex());
        Lines().emplace_back(text);
    }
    DebugTraceSink previous_;
};
