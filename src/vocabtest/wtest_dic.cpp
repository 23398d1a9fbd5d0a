/*
 * Finds the playable object of a word among the audio dictionaries of a test. Open sorts the files
 * into own_, the privately opened ones, and set_, the positions of those the active group already
 * holds; FindSound searches both, and Close empties both and stops the playback.
 */
#include "vocabtest/wtest_dic.h"

#include "dictionary/file_link_view.h"
#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "groups/multi_qarn.h"

namespace {

JLink* LookUp(Qarn* dic, const char16_t* word, Japa* entry) {
    if (!dic || dic->FindWord(word, entry) != 1) return nullptr;
    // The object belongs to `entry`, so the pointer is valid only while the caller keeps that
    // entry unchanged.
    return entry->objects.GetMainObject(true);
}

}  // namespace

WTestDic::WTestDic(MultiQarn* group) : group_(group) {}

WTestDic::~WTestDic() { own_.reset(); }

bool WTestDic::Open(const std::vector<std::u16string>& files, int* error, int* failed) {
    set_ = DicSet();
    own_ = std::make_unique<MultiQarn>();
    for (size_t i = 0; i < files.size(); ++i) {
        const char16_t* file = files[i].c_str();
        if (own_->Open(static_cast<int>(i), file, nullptr, nullptr, nullptr, 0, nullptr) == 0) continue;
        const int code = own_->GetError();
        // A file that the active group holds (open there, so perhaps locked
        // against a second open) is used through the group.
        const int in_group = group_ ? group_->FindDicByPath(file) : -1;
        if (in_group >= 0) {
            set_.Set(in_group, true);
            continue;
        }
        if (error) *error = code;
        if (failed) *failed = static_cast<int>(i);
        own_.reset();
        return false;
    }
    // An empty private group is dropped because HasAny takes a non-null own_ as proof of audio.
    if (own_->Count() == 0) own_.reset();
    return true;
}

JLink* WTestDic::FindSound(const char16_t* word, Japa* entry) {
    if (!word || !entry) return nullptr;
    for (int i = 0; group_ && i < MultiQarn::kMaxDics && i < group_->Count(); ++i) {
        if (!set_.Has(i)) continue;
        // A dictionary that has the word but no playable object does not end the search; the next
        // one is tried.
        if (JLink* link = LookUp(group_->Dic(i), word, entry)) return link;
    }
    for (int i = 0; own_ && i < own_->Count(); ++i)
        if (JLink* link = LookUp(own_->Dic(i), word, entry)) return link;
    return nullptr;
}

void WTestDic::Close() {
    own_.reset();
    set_ = DicSet();
    AudioPlayer().Stop();
}
