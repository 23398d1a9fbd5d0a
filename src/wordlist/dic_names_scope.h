// DicNamesWhileReading: the group's switch that names dictionaries in
// merged entries, forced on for one read when the page shows names
// without merging, and restored afterwards. GUI thread only.
#pragma once

#include "dictionary/multi_word.h"

class DicNamesWhileReading {
public:
    explicit DicNamesWhileReading(bool on) : old_(ShowDicNames()) {
        if (on) SetShowDicNames(true);
    }
    ~DicNamesWhileReading() { SetShowDicNames(old_); }
    DicNamesWhileReading(const DicNamesWhileReading&) = delete;
    DicNamesWhileReading& operator=(const DicNamesWhileReading&) = delete;

private:
    bool old_;
};
