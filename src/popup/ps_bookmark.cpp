/*
 * Keeps bookmarks and caret positions in a text file made of sections. A section line starts with
 * a path; the item lines under it start with a TAB and ascend by position. Queries scan the file
 * from the top and use the first section of a path. Changes all go through Update, which copies
 * the file line by line into a scratch file, merges the one change in, and commits only if every
 * step succeeded. The free functions at the end forward to the single open store and need
 * OpenPSBookmark first.
 */
#include "popup/ps_bookmark.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "conversion/file_replacement.h"
#include "foundation/debug_monitor.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"
#include "foundation/time_utils.h"
#include "settings/qn_profile.h"

namespace {

std::unique_ptr<TPSBookmark> g_store;

// Leading blanks, an optional sign, then digits up to the first other unit;
// no digits read as 0. Clamped to the 64-bit range.
int64_t ReadNumber(std::u16string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        // Tested before the multiplication, so that value * 10 + 9 still fits. Further digits are
        // ignored, and the number read so far is already far beyond the range ReadInt32 clamps to.
        if (value > (INT64_MAX - 9) / 10) break;
        value = value * 10 + (s[i] - u'0');
    }
    return negative ? -value : value;
}

int32_t ReadInt32(std::u16string_view s) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadNumber(s), INT32_MIN, INT32_MAX));
}

// Empty fields are kept, so indexes stay fixed: a line that starts with a TAB has an empty field
// 0. The views point into `line`, which must outlive them.
std::vector<std::u16string_view> SplitTabs(std::u16string_view line) {
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find(u'\t', start);
        fields.push_back(line.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
        if (tab == std::u16string_view::npos) return fields;
        start = tab + 1;
    }
}

std::u16string_view Field(const std::vector<std::u16string_view>& fields, size_t i) {
    return i < fields.size() ? fields[i] : std::u16string_view();
}

void AppendNumber(std::u16string& out, int64_t n) {
    const std::string digits = std::to_string(n);
    out.append(digits.begin(), digits.end());
}

bool IsItemLine(std::u16string_view line) { return !line.empty() && line[0] == u'\t'; }

std::u16string SectionPath(std::u16string_view line) {
    const size_t tab = line.find(u'\t');
    return std::u16string(line.substr(0, tab));
}

// The text file code and byte-order mark of the profile's text files.
void PrepareOutput(TOFile& file) {
    file.SetCodePage(static_cast<unsigned>(AppProfile().GetTextFileCode()));
    if (AppProfile().GetTextFileBOM()) file.WriteBOM();
}

TPSBookmark* NeedStore() {
    if (!g_store) DbgPrintf("!!!Need OpenPSBookmark");
    return g_store.get();
}

}  // namespace

uint32_t SwapRedBlue(uint32_t colour) {
    // 0x112233 becomes 0x332211; a second call restores it.
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Keeps a text within one field and one line of the file. Doubling the backslash lets a typed
// backslash followed by "t" come back as typed and not as a TAB. A carriage return is dropped, so
// CR LF is stored as a line feed alone.
std::u16string EscapeBookmarkText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\n') out += u"\\n";
        else if (c == u'\t') out += u"\\t";
        else if (c == u'\\') out += u"\\\\";
        else if (c >= 0x20) out += c;
    }
    return out;
}

std::u16string UnescapeBookmarkText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) break;
        if (text[i] == u't') out += u'\t';
        else if (text[i] == u'n') out += u'\n';
        else if (text[i] == u'\\') out += u'\\';
    }
    return out;
}

std::u16string PSBookmarkTimeNow() {
    int64_t now = GetUnixTime64(nullptr);
    const struct tm* t = LocalTimeOf(&now);
    // The twelve zeros remain as the stamp when no local time is available.
    char buffer[32] = "000000000000";
    if (t)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                      t->tm_hour, t->tm_min);
    return Utf8ToU16(buffer);
}

std::u16string FormatPSBMItemLine(const TPSBMItem& item, std::u16string_view time) {
    std::u16string line = u"\t";
    line += time;
    for (int32_t n : {item.position, item.length, item.style, item.colour}) {
        line += u'\t';
        AppendNumber(line, n);
    }
    std::u16string_view text = item.text;
    // Cut before escaping, so the limit counts the original units and no escape pair is split. If
    // unit 39 is the first half of a surrogate pair, 39 units are kept instead of 40.
    if (item.length > kPSBookmarkTextMax && text.size() > kPSBookmarkTextMax) {
        size_t cut = kPSBookmarkTextMax;
        // A surrogate pair stays whole.
        if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
        text = text.substr(0, cut);
    }
    line += u'\t';
    line += EscapeBookmarkText(text);
    line += u'\t';
    line += EscapeBookmarkText(item.comment);
    return line;
}

// Path and extra text go in unescaped, so neither may hold a line feed, and the path may not be
// empty or hold a TAB, which would end it early or make the line look like an item.
std::u16string FormatPSBMFileLine(std::u16string_view path, int32_t position, const char16_t* extra,
                                  std::u16string_view time) {
    std::u16string line(path);
    line += u'\t';
    line += time;
    line += u'\t';
    AppendNumber(line, position);
    if (extra) {
        line += u'\t';
        line += extra;
    }
    return line;
}

TPSBMItem ParsePSBMItemLine(std::u16string_view line) {
    const auto f = SplitTabs(line);
    TPSBMItem item;
    // Field 0 is the empty one before the leading TAB and field 1 the time stamp, which the item
    // does not keep.
    item.position = ReadInt32(Field(f, 2));
    item.length = ReadInt32(Field(f, 3));
    item.style = ReadInt32(Field(f, 4));
    item.colour = ReadInt32(Field(f, 5));
    item.text = UnescapeBookmarkText(Field(f, 6));
    item.comment = UnescapeBookmarkText(Field(f, 7));
    return item;
}

TPSBMFile ParsePSBMFileLine(std::u16string_view line) {
    const auto f = SplitTabs(line);
    TPSBMFile file;
    file.path = std::u16string(Field(f, 0));
    file.time = ReadNumber(Field(f, 1));
    file.position = ReadInt32(Field(f, 2));
    // The extra text is the rest of the line, TABs included.
    if (f.size() > 3) {
        size_t start = 0;
        // More than three fields mean at least three TABs, so find succeeds each time. For fields
        // p, time, 5, a, b the extra text is "a", a TAB and "b".
        for (int i = 0; i < 3; ++i) start = line.find(u'\t', start) + 1;
        file.extra = std::u16string(line.substr(start));
    }
    return file;
}

// `found` says that the path's section has been reached, `done` that the item change has been
// made; from then on the lines are only copied. Without an item `done` stays false and only the
// section line can change.
bool TPSBookmark::Update(std::u16string_view path, int32_t position, const char16_t* extra, const TPSBMItem* item,
                         bool erase) {
    const std::u16string now = PSBookmarkTimeNow();
    // Made even for position -1, because a path without a section needs a new line, which then
    // starts at position 0.
    const std::u16string section_line = FormatPSBMFileLine(path, position < 0 ? 0 : position, extra, now);
    TIFile in;
    const bool exists = in.Open(file_name_.c_str()) >= 0;
    // Nothing can be erased from a missing file, so none is created.
    if (!exists && erase) return true;

    FileReplacement replacement;
    if (replacement.Prepare(PathToNative(file_name_.c_str()), false) != 0) return false;
    TOFile out;
    if (out.Create(Utf8ToU16(replacement.write_path()).c_str()) < 0) return false;
    PrepareOutput(out);
    bool ok = true;
    auto put = [&](std::u16string_view line) {
        // A failed write only clears `ok`; the loop and the commit below both test it.
        if (out.WriteText(line.data(), static_cast<int>(line.size())) < 0 || out.WriteText(u"\n", 1) < 0) ok = false;
    };

    bool found = false;
    bool done = false;
    if (exists) {
        std::u16string line;
        while (ok && in.ReadLine(line) >= 0) {
            if (line.empty()) continue;
            if (done) {
                put(line);
                continue;
            }
            if (IsItemLine(line)) {
                if (!found || !item) {
                    put(line);
                    continue;
                }
                const TPSBMItem old = ParsePSBMItemLine(line);
                // The new item goes before the first one that is not smaller. With 10 and 30
                // stored, putting 20 writes 10, 20, 30, and putting 30 replaces the old 30.
                if (old.position < item->position) {
                    put(line);
                    continue;
                }
                if (!erase) put(FormatPSBMItemLine(*item, now));
                // Also set for an erase: erasing 30 leaves the line out, while erasing 20 has met
                // 30, so 20 is not there and 30 is copied.
                done = true;
                if (old.position != item->position) put(line);
                continue;
            }
            // The next section begins and no item was at or after the position, so the new one
            // closes the path's section. The section line just read is still copied below.
            if (found && item) {
                if (!erase) put(FormatPSBMItemLine(*item, now));
                done = true;
            }
            const std::u16string line_path = SectionPath(line);
            if (line_path.empty()) continue;
            if (!found && line_path == path) {
                found = true;
                if (position != -1) {
                    put(section_line);
                    continue;
                }
            }
            put(line);
        }
        // A read that broke off would drop the rest of the bookmarks.
        if (in.ReadFailed()) ok = false;
        in.Close();
    }
    // The end of the file came first: the path has no section yet, or its section is the last one
    // and the item belongs at its end.
    if (ok && !done && !erase) {
        if (!found) put(section_line);
        if (item) put(FormatPSBMItemLine(*item, now));
    }
    // Closed before the commit, and a failed close keeps the old bookmark file in place.
    if (out.Close() < 0) ok = false;
    if (!ok) return false;
    if (const int error = replacement.Commit()) {
        DbgPrintfW(u"MoveFile failed: %ws (%d)", file_name_.c_str(), error);
        return false;
    }
    return true;
}

bool TPSBookmark::Read(std::u16string_view path, int32_t* position, std::u16string* extra,
                       std::vector<TPSBMItem>* items) {
    // Zeroed before the file is opened, so a failure or an unknown path leaves 0. An unknown path
    // still answers true, with `extra` and `items` untouched.
    if (position) *position = 0;
    TIFile in;
    if (in.Open(file_name_.c_str()) < 0) return false;
    std::u16string line;
    bool found = false;
    while (in.ReadLine(line) >= 0) {
        if (line.empty()) continue;
        if (!IsItemLine(line)) {
            if (found) break;
            TPSBMFile file = ParsePSBMFileLine(line);
            if (file.path.empty() || file.path != path) continue;
            found = true;
            if (position) *position = file.position;
            if (extra) *extra = std::move(file.extra);
            // Leaving here without an item list is what makes the items-> call below valid.
            if (!items) break;
        } else if (found) {
            items->push_back(ParsePSBMItemLine(line));
        }
    }
    in.Close();
    return true;
}

bool TPSBookmark::ReadFiles(std::vector<std::u16string>& files) {
    TIFile in;
    if (in.Open(file_name_.c_str()) < 0) return false;
    std::u16string line;
    while (in.ReadLine(line) >= 0) {
        if (line.empty() || IsItemLine(line)) continue;
        std::u16string path = SectionPath(line);
        // Paths are appended in file order; earlier content of `files` stays, and a path with two
        // sections appears twice.
        if (!path.empty()) files.push_back(std::move(path));
    }
    in.Close();
    return true;
}

void OpenPSBookmark(const char16_t* file_name) {
    if (!g_store) g_store = std::make_unique<TPSBookmark>(file_name ? file_name : u"");
}

void ClosePSBookmark() { g_store.reset(); }

TPSBookmark* PSBookmarkStore() { return g_store.get(); }

bool PSBookmarkPutItem(const char16_t* path, const TPSBMItem& item) {
    TPSBookmark* s = NeedStore();
    // Position -1 keeps the remembered caret position of a file that already has a section.
    return s && s->Update(path ? path : u"", -1, nullptr, &item, false);
}

bool PSBookmarkDeleteItem(const char16_t* path, const TPSBMItem& item) {
    TPSBookmark* s = NeedStore();
    // Only item.position selects the bookmark; its other fields are not compared. The section line
    // stays even when its last item goes.
    return s && s->Update(path ? path : u"", -1, nullptr, &item, true);
}

bool PSBookmarkPutFileInfo(const char16_t* path, int32_t position, const char16_t* extra) {
    TPSBookmark* s = NeedStore();
    // A negative position becomes 0 here, because Update takes -1 as "leave the section line
    // alone".
    return s && s->Update(path ? path : u"", position < 0 ? 0 : position, extra, nullptr, false);
}

bool PSBookmarkGetItems(const char16_t* path, std::vector<TPSBMItem>& items) {
    TPSBookmark* s = NeedStore();
    int32_t position = 0;
    return s && s->Read(path ? path : u"", &position, nullptr, &items);
}

bool PSBookmarkGetFileInfo(const char16_t* path, int32_t* position, std::u16string* extra) {
    if (position) *position = 0;
    TPSBookmark* s = NeedStore();
    return s && s->Read(path ? path : u"", position, extra, nullptr);
}

bool PSBookmarkGetFiles(std::vector<std::u16string>& files) {
    TPSBookmark* s = NeedStore();
    return s && s->ReadFiles(files);
}

// The pointer belongs to the store and is valid until ClosePSBookmark.
const char16_t* PSBookmarkGetFileName() { return g_store ? g_store->FileName().c_str() : nullptr; }

int PSBookmarkFindIndex(int32_t position, const std::vector<TPSBMItem>& items) {
    if (items.empty()) return -1;
    const auto upper = std::upper_bound(items.begin(), items.end(), position,
                                        [](int32_t p, const TPSBMItem& item) { return p < item.position; });
    const int after = static_cast<int>(upper - items.begin());
    // With items at 10, 20 and 30, position 20 or 25 gives index 1 and position 5 gives 0. Of
    // several items at one position the last is chosen.
    return after == 0 ? 0 : after - 1;
}
