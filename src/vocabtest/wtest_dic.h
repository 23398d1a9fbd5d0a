// WTestDic: the audio dictionaries of a test. Dictionaries of the active
// group serve as they are (marked in a set); the others are opened into a
// private group for the length of a run. FindSound answers the playable
// object of a word's entry, looked up first in the active group's marked
// dictionaries, then in the private group.
//
// Ownership: the active group is not owned; the private group is.
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "groups/dic_set.h"

class JLink;
class Japa;
class MultiQarn;

class WTestDic {
public:
    explicit WTestDic(MultiQarn* group);
    ~WTestDic();
    WTestDic(const WTestDic&) = delete;
    WTestDic& operator=(const WTestDic&) = delete;

    // False with the private group's error code and the failing position.
    bool Open(const std::vector<std::u16string>& files, int* error, int* failed);
    // The playable object of the word's entry, read into `entry` (which
    // owns it), or null.
    JLink* FindSound(const char16_t* word, Japa* entry);
    // Deletes the private group and stops the playback.
    void Close();

    bool HasAny() const { return own_ || set_ != DicSet(); }

private:
    MultiQarn* group_;
    std::unique_ptr<MultiQarn> own_;
    DicSet set_;
};
