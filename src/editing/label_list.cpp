/*
 * Reads, writes and numbers the tree of labels. Reading recurses: ReadLabelFile calls itself at
 * ";BeginChild" and returns at ";EndChild", so the shared file position tells which list the next
 * line belongs to. WriteList mirrors that recursion, and SaveLabelFile puts its text on disk
 * through a temporary file. GetLabelText finds a label by its number with Walk, which passes one
 * counter through all levels, and LabelInsertText turns the label into the text to insert.
 */
#include "editing/label_list.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"

namespace {

constexpr std::u16string_view kBeginChild = u"BeginChild";
constexpr std::u16string_view kEndChild = u"EndChild";
constexpr std::u16string_view kOptions = u"Options\t";
constexpr char16_t kNoTitle[] = u"<<NoTitle>>";

bool OnlyControls(std::u16string_view line) {
    for (char16_t c : line)
        if (c >= 0x20) return false;
    return true;
}

// The directive names are compared right after the ';', on their own
// length, so text directly behind a name does not hide it.
bool IsDirective(std::u16string_view line, std::u16string_view name) {
    // The size test comes first: it makes sure that line[0] exists and that the whole name fits
    // behind the ';'.
    return line.size() > name.size() && line[0] == u';' && line.substr(1, name.size()) == name;
}

void SetOptions(ListArray* list, std::u16string_view rest) {
    // The fields are left, right and the comment flag: "(", ")" and "1" between tabs give
    // decoration with brackets and the comment option on. A field that is absent leaves the list's
    // value as it was.
    std::vector<std::u16string_view> fields;
    for (;;) {
        const size_t tab = rest.find(u'\t');
        fields.push_back(rest.substr(0, tab));
        if (tab == std::u16string_view::npos) break;
        rest.remove_prefix(tab + 1);
    }
    if (fields.size() > 0) list->left = fields[0];
    if (fields.size() > 1) list->right = fields[1];
    if (fields.size() > 2) list->comment = fields[2] == u"1";
    list->decorate = !list->left.empty() || !list->right.empty();
}

// Passes over the lines of a sub-list whose ";BeginChild" was just read,
// through its matching ";EndChild" (nested sub-lists included).
void SkipSubList(TIFile& file) {
    std::u16string line;
    int depth = 1;
    // The end of the file also ends the loop, so a missing ";EndChild" cannot keep it running.
    while (depth > 0 && file.ReadLine(line) >= 0) {
        if (IsDirective(line, kBeginChild)) ++depth;
        else if (IsDirective(line, kEndChild)) --depth;
    }
}

void WriteList(const ListArray& list, std::u16string& out) {
    // Written before the entries, and only when an option is set; a list without the line reads
    // back with the defaults of ListArray.
    if (list.decorate || list.comment) {
        out += u";Options\t";
        out += list.left;
        out += u'\t';
        out += list.right;
        if (list.comment) out += u"\t1";
        out += u"\r\n";
    }
    for (const auto& item : list.items) {
        if (item->sub) {
            out += u";BeginChild\t";
            out += item->text;
            out += u"\r\n";
            WriteList(*item->sub, out);
            out += u";EndChild\r\n";
        } else if (!item->text.empty() && item->text[0] >= 0x20) {
            out += item->text;
            out += u"\r\n";
        }
    }
}

// Depth-first search for the label numbered `wanted`. With the entries A, "-", a sub-list holding
// B, and C, the numbers are A 0, B 1 and C 2. The counter is a pointer so that numbers used up
// inside a sub-list still count after the return.
bool Walk(std::u16string* out, const ListArray& list, int wanted, int* counter, const ListArray** out_list,
          int* out_index) {
    for (int i = 0; i < list.Count(); ++i) {
        const ListItem& item = list.Item(i);
        if (item.sub) {
            if (Walk(out, *item.sub, wanted, counter, out_list, out_index)) return true;
            continue;
        }
        if (IsLabelSeparator(item.text) || IsLabelColumnBreak(item.text)) continue;
        // The increment happens on the match too, which leaves the counter one past the label
        // found.
        if ((*counter)++ != wanted) continue;
        if (out) *out = LabelInsertText(list, item.text);
        if (out_list) *out_list = &list;
        if (out_index) *out_index = i;
        return true;
    }
    return false;
}

}  // namespace

ListItem& ListArray::AddLabel(std::u16string text) {
    items.push_back(std::make_unique<ListItem>());
    items.back()->text = std::move(text);
    return *items.back();
}

ListArray& ListArray::AddSubList(std::u16string title) {
    ListItem& item = AddLabel(std::move(title));
    // The new list gets this one as its parent; lists cannot be copied, so the pointer is set once
    // here.
    item.sub = std::make_unique<ListArray>(this);
    return *item.sub;
}

bool ReadLabelFile(TIFile& file, ListArray* list) {
    bool overflow = false;
    std::u16string line;
    while (file.ReadLine(line) >= 0) {
        if (line.empty()) continue;
        if (line[0] == u';') {
            if (IsDirective(line, kBeginChild)) {
                // Tested before the sub-list is made. Its lines must still be consumed, or its
                // labels would land in this list and its ";EndChild" would end this list early.
                if (list->Count() >= kLabelListLimit) {
                    overflow = true;
                    SkipSubList(file);
                    continue;
                }
                size_t at = 1 + kBeginChild.size();
                while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
                std::u16string title = line.substr(at);
                if (title.empty()) title = kNoTitle;
                ListArray& sub = list->AddSubList(std::move(title));
                // The call stands left of the || so that it runs even when overflow is already
                // true; the other way round the sub-list would stay unread.
                overflow = ReadLabelFile(file, &sub) || overflow;
                continue;
            }
            if (IsDirective(line, kEndChild)) return overflow;
            if (IsDirective(line, kOptions)) {
                SetOptions(list, std::u16string_view(line).substr(1 + kOptions.size()));
                continue;
            }
        }
        // A line that starts with ';' but is no known directive also gets here and is kept as a
        // label.
        if (OnlyControls(line)) continue;
        if (list->Count() >= kLabelListLimit) {
            overflow = true;
            continue;
        }
        list->AddLabel(line);
    }
    return overflow;
}

bool LoadLabelFile(const char16_t* path, ListArray* list) {
    TIFile file;
    if (!path || !*path || file.Open(path, 0) < 0) return false;
    // The overflow answer is dropped: true from this function means that the file was opened, not
    // that every entry fitted.
    ReadLabelFile(file, list);
    file.Close();
    return true;
}

std::u16string WriteLabelFile(const ListArray& list) {
    std::u16string out;
    WriteList(list, out);
    return out;
}

int SaveLabelFile(const char16_t* path, const ListArray& list) {
    const std::u16string text = WriteLabelFile(list);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    // Splitting each unit by hand gives low byte first on any machine: U+3042 becomes 42 30.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    const std::string target = PathToNative(path);
    const std::string temp = target + "." + std::to_string(::getpid()) + ".tmp";
    FileIo& io = Fio();
    // Clears a leftover of the same name, which would make the exclusive create below fail.
    io.Remove(temp);
    const int fd = io.Open(temp, kFioWrite | kFioCreate | kFioExclusive, 0600);
    if (fd < 0) return errno ? errno : EIO;
    int error = 0;
    // A write may take only part of the bytes, so the loop goes on from `done`. A result of 0
    // counts as EIO, or the loop would never end.
    for (size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t n = io.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) error = n < 0 && errno ? errno : EIO;
        else done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the target name is not given to data still waiting to be
    // written.
    if (!error && io.Flush(fd) != 0) error = errno ? errno : EIO;
    // Runs after an error as well, so the descriptor is not leaked; the first error is the one
    // kept.
    if (io.Close(fd) != 0 && !error) error = errno ? errno : EIO;
    if (!error && io.Rename(temp, target) != 0) error = errno ? errno : EIO;
    if (error) {
        io.Remove(temp);
        return error;
    }
    io.FlushFolderOf(target);
    return 0;
}

std::u16string LabelInsertText(const ListArray& list, const std::u16string& label) {
    std::u16string text = label;
    // The cut comes before the decoration, so a ';' inside left or right survives: "abc;note"
    // between "(" and ")" gives "(abc)".
    if (list.comment) {
        const size_t semi = text.find(u';');
        if (semi != std::u16string::npos) text.resize(semi);
    }
    if (list.decorate) return list.left + text + list.right;
    return text;
}

bool GetLabelText(std::u16string* out, const ListArray& list, int wanted, int* counter, const ListArray** out_list,
                  int* out_index) {
    int local = 0;
    return Walk(out, list, wanted, counter ? counter : &local, out_list, out_index);
}
