/*
 * Resolves numeric ids to text pointers that stay valid for the life of the process. GetResText
 * splits the ids between the registered table and TextResGet, which chooses by range among the
 * run-time slots, the recent ring and the lines of the opened file. A file line is unescaped on
 * its first lookup, interned in the arena and cached by id. One lock guards the shared state, and
 * file ids give the empty text until TextResOpen has loaded a file.
 */
#include "foundation/message_texts.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"

namespace {

constexpr int64_t kMaxTextResBytes = 16 << 20;

// Every text ever handed out, by content; never freed, so pointers stay
// valid for the process (also through static destruction: the set is never
// destroyed).
class TextArena {
public:
    // Equal content returns the string already stored. Set elements do not move on a rehash, so
    // c_str() stays valid even for short strings held inside the string object.
    const char16_t* Intern(std::u16string_view text) {
        std::lock_guard<std::mutex> lock(lock_);
        return texts_.emplace(text).first->c_str();
    }

private:
    std::mutex lock_;
    std::unordered_set<std::u16string> texts_;
};

TextArena& Arena() {
    static TextArena* arena = new TextArena;
    return *arena;
}

struct TextResState {
    std::mutex lock;
    std::unique_ptr<TTextResource> resource;
    std::unordered_map<uint32_t, const char16_t*> cache;  // file texts by id
    const char16_t* variable[kVariableTextLast - kVariableTextFirst + 1] = {};
    const char16_t* recent[kRecentTextLast - kRecentTextFirst + 1] = {};
    size_t recent_next = 0;
    const StringResource* strings = nullptr;
    size_t string_count = 0;
};

// Never deleted, so a lookup made during static destruction still finds a live lock and tables.
TextResState& State() {
    static TextResState* state = new TextResState;
    return *state;
}

// Only the first character decides: a line with a blank before '#' is not a comment, so it takes
// an id and shifts the lines after it.
bool IsCommentOrEmpty(const std::u16string& line) {
    return line.empty() || line[0] == u'#' || line[0] == u';';
}

}  // namespace

bool TTextResource::Open(const char16_t* path) {
    // The file is small and read once; a file far larger than any catalogue
    // is refused rather than held in memory.
    FileStatInfo info;
    if (!path || Fio().StatPath(PathToNative(path), &info) != 0 || !info.is_regular ||
        info.size > kMaxTextResBytes) {
        return false;
    }
    TIFile file;
    if (file.Open(path, 0) != 0) return false;
    std::vector<std::u16string> lines;
    std::u16string line;
    while (file.ReadLine(line) >= 0)
        if (!IsCommentOrEmpty(line)) lines.push_back(line);
    file.Close();
    // The lines are gathered without the lock and moved in here, so readers do not wait for the
    // file and a failed Open leaves earlier lines untouched.
    std::lock_guard<std::mutex> lock(lock_);
    lines_ = std::move(lines);
    open_ = true;
    return true;
}

bool TTextResource::IsOpen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return open_;
}

size_t TTextResource::Count() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lines_.size();
}

bool TTextResource::Read(uint32_t id, __tnstrW& line) const {
    std::lock_guard<std::mutex> lock(lock_);
    // The lower bound is tested first because the unsigned subtraction would wrap. With first_id_
    // 0x10000000, id 0x10000005 reads index 5, the sixth counted line.
    if (!open_ || id < first_id_ || id - first_id_ >= lines_.size()) return false;
    line = __tnstrW(std::u16string_view(lines_[id - first_id_]));
    return true;
}

std::u16string TTextResource::TextOfLine(std::u16string_view line) {
    size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return std::u16string();
    std::u16string text;
    for (size_t i = eq + 1; i < line.size(); ++i) {
        char16_t c = line[i];
        if (c != u'\\') {
            text += c;
            continue;
        }
        // Steps onto the escaped character, which the loop then passes; a doubled backslash
        // therefore gives one backslash and starts no new escape.
        if (++i == line.size()) break;  // a backslash at the end is dropped
        switch (line[i]) {
            case u'n': text += u'\n'; break;
            case u'r': text += u'\r'; break;
            case u't': text += u'\t'; break;
            default: text += line[i]; break;
        }
    }
    return text;
}

void RegisterStringResources(const StringResource* table, size_t count) {
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // Only the pointer is kept, so the table and its texts must outlive the lookups.
    s.strings = table;
    s.string_count = table ? count : 0;
}

const char16_t* LoadResString(uint32_t id) {
    if (id == 0) return u"";
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // The first entry wins when an id occurs twice. An entry with null text gives the empty text,
    // so null means that the id is absent.
    for (size_t i = 0; i < s.string_count; ++i)
        if (s.strings[i].id == id) return s.strings[i].text ? s.strings[i].text : u"";
    return nullptr;
}

const char16_t* GetResText(uint32_t id) { return id > 0x0FFFFFFF ? TextResGet(id) : LoadResString(id); }

int LoadResTextList(tnstrW_vec& list, uint32_t id, const char16_t* separators) {
    list.Clear();
    const char16_t* text = GetResText(id);
    if (!text) return 0;
    std::u16string_view rest(text);
    std::u16string_view seps(separators ? separators : u"");
    while (!rest.empty()) {
        // Without a separator left, cut is npos and the whole rest is the last token; null
        // separators thus give one token. "a||b|" split at '|' adds "a" and "b" and answers 2.
        size_t cut = rest.find_first_of(seps);
        std::u16string_view token = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        if (!token.empty()) list.Add(std::u16string(token).c_str());
    }
    return list.Count();
}

bool TextResOpen(const char16_t* path, int64_t first_id, int /*expected_count*/) {
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // An existing resource blocks a second open, even if its file failed to load; TextResClose
    // must come first to try another path.
    if (s.resource) return s.resource->IsOpen();
    // Texts set before the first open are lost here, so SetVariableText belongs after TextResOpen.
    for (auto& slot : s.variable) slot = nullptr;
    uint32_t first = first_id < 0 ? kTextResFirstId : static_cast<uint32_t>(first_id);
    s.resource = std::make_unique<TTextResource>(first);
    if (path) s.resource->Open(path);
    return s.resource->IsOpen();
}

void TextResClose() {
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.resource.reset();
    // Cached ids would otherwise keep answering with this file's texts after another is opened.
    // The arena is left alone, which keeps pointers already handed out valid.
    s.cache.clear();
    for (auto& slot : s.variable) slot = nullptr;
    for (auto& slot : s.recent) slot = nullptr;
    s.recent_next = 0;
}

bool TextResIsLoaded() {
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.resource && s.resource->IsOpen();
}

const char16_t* TextResGet(uint32_t id) {
    TextResState& s = State();
    if (id >= kVariableTextFirst && id <= kVariableTextLast) {
        std::lock_guard<std::mutex> lock(s.lock);
        // An unset slot answers null, not the empty text, so callers must test for it.
        return s.variable[id - kVariableTextFirst];
    }
    if (id > kVariableTextLast && id < kRecentTextFirst) return u"";
    if (id >= kRecentTextFirst && id <= kRecentTextLast) {
        std::lock_guard<std::mutex> lock(s.lock);
        const char16_t* text = s.recent[id - kRecentTextFirst];
        return text ? text : u"";
    }
    if (id > kRecentTextLast) {
        DbgPrintf("id error:%x", id);
        return u"";
    }
    // Held across the read and the interning. The resource's and the arena's own locks are taken
    // inside this one, so code holding either must not call back into these functions.
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.resource) return u"";
    const char16_t* text;
    auto found = s.cache.find(id);
    if (found != s.cache.end()) {
        text = found->second;
    } else {
        __tnstrW line;
        // A failed read is neither cached nor entered in the recent ring.
        if (!s.resource->Read(id, line)) return u"";
        text = Arena().Intern(TTextResource::TextOfLine(line.view()));
        s.cache.emplace(id, text);
    }
    // Cache hits are recorded too, so a repeated id fills several slots. Slots go by position, not
    // age: the ninth lookup overwrites slot 0, which 0x30000000 reads.
    s.recent[s.recent_next] = text;
    s.recent_next = (s.recent_next + 1) % std::size(s.recent);
    return text;
}

int64_t SetVariableText(const char16_t* text, uint32_t id) {
    if (id < kVariableTextFirst || id > kVariableTextLast) return -1;
    // Interned before the state lock is taken; replacing a text leaves the old copy in the arena
    // for threads still using it.
    const char16_t* copy = text ? Arena().Intern(text) : nullptr;
    TextResState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.variable[id - kVariableTextFirst] = copy;
    return id;
}

__tnstrW TextResourcePathOf(const char16_t* program_path) { return ChangeFileExt(program_path, u"txr"); }

// If a resource is already open, its state is answered and the program's path is not used.
bool OpenProgramTextResource() {
    return TextResOpen(TextResourcePathOf(ProgramPath().c_str()).c_str(), kTextResFirstId, 0);
}
