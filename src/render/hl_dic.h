// HLDic: the highlight words of one dictionary, kept in its highlight file,
// a one-line text dictionary ("headword /// translation" a line) that the
// engine serves through a temporary native mirror. docs/highlight-file.md
// gives the file's layout. An entry's translation lists the marks of that
// headword: items "kind|position|tags|word" joined by tabs, ordered by kind
// (1 translation, 2 example), then position. TagBuilder puts the tags of
// the marks around their words when an entry is shown.
//
// Which file belongs to which dictionary: the working folder, the file-name
// part of the dictionary's name, ".hl". The file's identifier line names
// the dictionary it was made for; a file there that names another
// dictionary (one with the same file name in another folder) is never read
// or written for this one, which keeps its marks in "<name>.<id>.hl".
//
// Lifetime: the owning Qarn deletes its HLDic. Closing the highlight
// dictionary writes the marks back into the highlight file; the last user
// also deletes the temporary native mirror, never the highlight file.
// Threads: GUI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/highlight_dic.h"

class Qarn;
class Japa;

class HLDic : public HighlightDic {
public:
    struct ItemInfo {
        int kind = 0;  // 1 "j" translation, 2 "x" example
        int pos = 0;
        std::u16string tag;
        std::u16string word;
    };
    // The identifier line's headword: never carries marks. Keys here are
    // headwords; the engine keeps a key's text as the word itself.
    static constexpr const char16_t* kReservedKey = u"! !";
    // Their translations frame every shown translation without marks.
    static constexpr const char16_t* kHeadKey = u"! !~head";
    static constexpr const char16_t* kTailKey = u"! !~tail";

    HLDic() = default;
    ~HLDic() override;
    HLDic(const HLDic&) = delete;
    HLDic& operator=(const HLDic&) = delete;

    // Opens the highlight file as a dictionary unless open; true when open.
    bool Load(const char16_t* path);
    bool Find(const char16_t* word, Japa& out);
    // 0 head, 1 tail.
    bool GetHeadTail(int which, Japa& out);
    void Apply(Japa& entry, const char16_t* list);
    Qarn* dic() const { return dic_; }
    bool span_mode() const { return span_mode_; }

    static std::vector<ItemInfo> ParseItems(std::u16string_view list);
    static std::u16string JoinItems(const std::vector<ItemInfo>& items);

    // HighlightDic
    void SetSpanMode(bool on) override { span_mode_ = on; }
    bool AddMark(const char16_t* key, int kind, int pos, const char16_t* tag, const char16_t* word) override;
    bool RemoveMarks(const char16_t* key, int kind, int pos, int length) override;
    bool IsMarked(const char16_t* key, int kind, int pos, int length) override;
    bool FindMark(const char16_t* key, int kind, int pos, int length, __tnstrW* tag, __tnstrW* word) override;
    // MultiWordHighlight
    bool IsHighlighted(const char16_t* word) override;
    void Apply(const char16_t* word, Japa& entry) override;
    const char16_t* HeadText() override;
    const char16_t* TailText() override;

private:
    // The marks of a key overlapping the range; false when the key has no
    // entry or is the reserved one.
    bool Overlapping(const char16_t* key, int kind, int pos, int length, std::vector<ItemInfo>& items,
                     std::vector<size_t>& hits);
    const char16_t* HeadTailText(int which, std::u16string& cache);
    __tnstrW KeyOf(const char16_t* key) const;
    // 0 record, 1 update, 2 erase the key's entry; the engine's answer.
    int Store(const char16_t* key, Japa* entry, int how);

    Qarn* dic_ = nullptr;
    bool span_mode_ = false;
    std::u16string head_, tail_;
};

// Decorates one text field with the tags of its marks, in position order.
class TagBuilder {
public:
    TagBuilder(std::u16string_view src, bool span_mode) : src_(src), span_mode_(span_mode) {}
    void Insert(int pos, std::u16string_view tag, std::u16string_view word);
    // Leaves the field as it was when nothing was inserted.
    void Finish(__tnstrW& target);

private:
    size_t copied_ = 0;
    std::u16string_view src_;
    std::u16string out_;
    bool span_mode_;
};

// The highlight file of a dictionary (see above); true when it exists.
bool FindHLDicFile(const char16_t* dic_name, const char16_t* id_text, __tnstrW& out);
// The highlight words of a dictionary, the file created when missing with
// the line "! ! /// " and the identifier; null on failure.
HLDic* CreateHLDic(const char16_t* dic_name, const char16_t* id_text);
// Makes the engine attach HLDic objects to its dictionaries.
void InstallHLDicMaker();
