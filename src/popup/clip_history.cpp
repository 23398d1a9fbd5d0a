#include "popup/clip_history.h"

#include "foundation/debug_monitor.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"
#include "settings/qn_profile.h"

namespace {

constexpr const char16_t* kSection = u"ClipHistory";

bool g_skipOnce = false;

bool AllDots(std::u16string_view line) {
    if (line.empty()) return false;
    for (char16_t c : line)
        if (c != u'.') return false;
    return true;
}

}  // namespace

TClipHistorySettings& ClipHistorySettings() {
    static TClipHistorySettings settings;
    return settings;
}

bool IsClipHistoryEnabled() {
    if (g_skipOnce) {
        g_skipOnce = false;
        return false;
    }
    return ClipHistorySettings().enabled;
}

void SkipNextClipHistory() { g_skipOnce = true; }

bool ClipHistorySaveFileOn() { return AppProfile().ReadInteger(kSection, u"SaveFile", 1) != 0; }

// --- TClipHistoryFile -----------------------------------------------------------

int TClipHistoryFile::ReadLine(TIFile& in, std::u16string& record) {
    record.clear();
    bool any = false;
    std::u16string line;
    for (;;) {
        if (in.ReadLine(line) < 0) break;
        any = true;
        if (line == u".") return static_cast<int>(record.size());
        if (line.size() >= 2 && AllDots(line)) line.erase(0, 1);
        if (!record.empty()) record += u"\r\n";
        record += line;
    }
    // A record cut short at the end of the file still counts.
    return any ? static_cast<int>(record.size()) : -1;
}

int TClipHistoryFile::WriteLine(TOFile& out, const char16_t* text) {
    std::u16string_view rest = text ? std::u16string_view(text) : std::u16string_view();
    std::u16string line;
    while (!rest.empty()) {
        size_t cr = rest.find(u'\r');
        std::u16string_view piece = rest.substr(0, cr);
        line.assign(piece);
        if (AllDots(line)) line.insert(line.begin(), u'.');
        if (out.WriteLine(line.c_str()) < 0) return -1;
        if (cr == std::u16string_view::npos) {
            rest = {};
            break;
        }
        rest.remove_prefix(cr + 1);
        if (!rest.empty() && rest.front() == u'\n') rest.remove_prefix(1);
        // A text that ends with a line break ends with one empty line.
        if (rest.empty() && out.WriteLine(u"") < 0) return -1;
    }
    return out.WriteLine(u".") < 0 ? -1 : 0;
}

// --- TClipHistory --------------------------------------------------------------

TClipHistory::TClipHistory(const char16_t* fileName)
    : TQueHistory(&file_object_, false), file_object_(kDefaultFileName) {
    LoadSettings();
    entry_count_ = AppProfile().ReadInteger(kSection, u"Count", 0);
    if (fileName) {
        file_object_.SetFileName(fileName);
    } else {
        const __tnstrW name = AppProfile().ReadString(kSection, u"FileName", u"");
        if (!name.IsEmpty()) file_object_.SetFileName(name.c_str());
    }
}

TClipHistory::~TClipHistory() = default;

void TClipHistory::LoadSettings() {
    TClipHistorySettings& s = ClipHistorySettings();
    s.enabled = AppProfile().ReadInteger(kSection, u"Enabled", 0) != 0;
    s.maxCount = AppProfile().ReadInteger(kSection, u"MaxCount", 100);
    s.maxTextSize = AppProfile().ReadInteger(kSection, u"MaxTextSize", 32767);
}

bool TClipHistory::NeedsCompact() const {
    const int maxCount = ClipHistorySettings().maxCount;
    return maxCount > 0 && entry_count_ > maxCount * 12 / 10;
}

bool TClipHistory::Record(const std::u16string& text) {
    const int maxTextSize = ClipHistorySettings().maxTextSize;
    if (maxTextSize > 0 && text.size() > static_cast<size_t>(maxTextSize)) return false;
    if (!ClipHistorySaveFileOn()) return false;
    const size_t before = queue_.size();
    Add(text.c_str(), nullptr);
    return queue_.size() != before;
}

const char16_t* TClipHistory::GetLastQueued() const { return queue_.empty() ? nullptr : queue_.back().c_str(); }

bool TClipHistory::Save() {
    if (queue_.empty()) return true;
    file_->CheckCode();
    const __tnstrW path = file_->GetFileName();
    MendTornLastLine(path.c_str(), HistoryTextCode());
    TOFile* out = file_->OpenAppend();
    if (!out) {
        queue_.clear();
        DbgPrintf("open failed - SaveQueFile");
        return false;
    }
    PrepareHistoryFile(*out);
    if (NeedsCompact()) {
        out->Close();
        delete out;
        Compact();
        out = file_->OpenAppend();
        if (!out) {
            queue_.clear();
            return false;
        }
        PrepareHistoryFile(*out);
    }
    for (const __tnstrW& text : queue_) {
        const int r = file_->WriteLine(*out, text.c_str());
        if (r != 0) DbgPrintf("WriteLine: r=%d", r);
    }
    queue_.clear();
    out->Close();
    delete out;
    AppProfile().WriteInteger(kSection, u"Count", entry_count_);
    return true;
}

bool TClipHistory::ReadList(tnstrW_vec& list, const char16_t* excluded, int* templateCount) {
    const int first = list.Count();
    const bool read = Load(list, ClipHistorySettings().maxCount, true, excluded);
    int templates = 0;
    bool exists = false;
    const __tnstrW templatePath = TemplateFileName(&exists);
    if (exists) {
        TClipHistoryFile templateFile(templatePath.c_str());
        tnstrW_vec fixed;
        if (templateFile.ReadAllLines(fixed, nullptr, nullptr)) {
            for (int i = 0; i < fixed.Count(); ++i) list.Insert(first, fixed.Text(i));
            templates = fixed.Count();
        }
    }
    if (templateCount) *templateCount = templates;
    return read;
}

__tnstrW TClipHistory::TemplateFileName(bool* exists) {
    const __tnstrW history = file_->GetFileName();
    __tnstrW path = CombinePath(GetFolderPart(history.c_str()).c_str(), kTemplateFileName);
    if (exists) *exists = FileExists(path.c_str());
    return path;
}

bool TClipHistory::RemoveText(const char16_t* text) {
    tnstrW_vec list;
    int templates = 0;
    if (!ReadList(list, text, &templates)) return false;
    // The templates live in their own file; the rewrite takes the history's
    // entries alone, or a later read would list the templates twice.
    tnstrW_vec entries;
    for (int i = templates; i < list.Count(); ++i) entries.Add(list.Text(i));
    last_word_ = entries.Count() > 0 ? __tnstrW(entries.Text(entries.Count() - 1)) : __tnstrW();
    if (!SaveList(entries, false)) return false;
    // Count follows the file, so that one compaction does not call for the
    // next at every later save.
    entry_count_ = entries.Count() + static_cast<int>(queue_.size());
    return true;
}

std::u16string ExpandClipTemplateText(
    const std::u16string& text, const std::function<bool(const std::u16string& prompt, std::u16string* value)>& ask) {
    static constexpr std::u16string_view kOpen = u"&g(";
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find(kOpen, i);
        if (open == std::u16string::npos) break;
        out.append(text, i, open - i);
        size_t p = open + kOpen.size();
        size_t comma = std::u16string::npos;
        while (p < text.size() && text[p] != u')') {
            if (text[p] == u'\\' && p + 1 < text.size()) ++p;
            else if (text[p] == u',' && comma == std::u16string::npos) comma = p;
            ++p;
        }
        if (p >= text.size()) {  // no closing ")": plain text
            out.append(kOpen);
            i = open + kOpen.size();
            continue;
        }
        const size_t start = open + kOpen.size();
        std::u16string prompt = text.substr(start, (comma == std::u16string::npos ? p : comma) - start);
        std::u16string value = comma == std::u16string::npos ? std::u16string() : text.substr(comma + 1, p - comma - 1);
        if (!ask(prompt, &value)) return {};
        out += value;
        i = p + 1;
    }
    if (i < text.size()) out.append(text, i, std::u16string::npos);
    return out;
}

void SplitClipRegisterText(const std::u16string& text, std::u16string* word, std::u16string* translation) {
    size_t start = 0;
    while (start < text.size() && text[start] <= 0x20) ++start;
    size_t end = start;
    while (end < text.size() && text[end] >= 0x20 && !(text[end] == u' ' && end + 1 < text.size() && text[end + 1] == u' '))
        ++end;
    translation->clear();
    if (end >= text.size() || end == start) {
        *word = text.substr(start);
        return;
    }
    *word = text.substr(start, end - start);
    size_t t = end;
    while (t < text.size() && text[t] <= 0x20) ++t;
    *translation = text.substr(t);
}
