#include "history/que_history.h"

#include <algorithm>

#include "dictionary/dic_header.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "history/history_main.h"
#include "settings/qn_profile.h"

namespace {

constexpr int kNoRecTextType = 25;
constexpr int32_t kSimpleLangProc = 0x20000;

HistoryNotifyPoster g_poster = nullptr;

// The bytes a queued line costs in the file, as the shrink estimates them.
int64_t LineBytes(const __tnstrW& line) { return 2 * (static_cast<int64_t>(line.Length()) + 2); }

}  // namespace

// --- TQueHistory -------------------------------------------------------------

TQueHistory::TQueHistory(THistoryFile* file, bool stamp) : file_(file), stamp_(stamp) {}

TQueHistory::~TQueHistory() = default;

void TQueHistory::SetLimit(int n) {
    upper_limit_ = std::max(n, 1000);
    lower_limit_ = upper_limit_ - (2 * upper_limit_) / 10;
}

void TQueHistory::Add(const char16_t* text, const char16_t* source) {
    if (repeat_filter_ && CompareUnitsW(text, last_word_.c_str()) == 0) return;
    last_word_ = text;
    queue_.push_back(stamp_ ? MakeHistoryLine(text, source) : __tnstrW(text));
    ++entry_count_;
    if (notify_window_ && queue_.size() == 1 && g_poster) g_poster(notify_window_, notify_message_);
}

void TQueHistory::BoundQueue() {
    LoadLimit();
    int64_t bytes = 0;
    for (const __tnstrW& line : queue_) bytes += LineBytes(line);
    int dropped = 0;
    while (upper_limit_ > 0 && bytes > upper_limit_ && queue_.size() > 1) {
        bytes -= LineBytes(queue_.front());
        queue_.pop_front();
        ++dropped;
    }
    if (dropped) TraceLogPrintf("history queue full: %d oldest lines dropped", dropped);
}

bool TQueHistory::SaveQueFile() {
    if (queue_.empty()) return true;
    file_->CheckCode();
    __tnstrW path = file_->GetFileName();
    MendTornLastLine(path.c_str(), HistoryTextCode());
    TOFile* out = file_->OpenAppend();
    if (!out) {
        DbgPrintf("open failed - SaveQueFile");
        BoundQueue();
        return false;
    }
    PrepareHistoryFile(*out);
    if (IsOverUpper(out->Tell())) {
        bool closed = out->Close() == 0;
        delete out;
        out = nullptr;
        if (closed) Shrink();
        out = file_->OpenAppend();
        if (!out) {
            BoundQueue();
            return false;
        }
        PrepareHistoryFile(*out);
    }
    std::deque<__tnstrW> sent = queue_;
    bool ok = WriteQueue(*out);
    ok = out->Close() == 0 && ok;
    delete out;
    if (!ok) {
        // Nothing written is trusted: the lines go again with the next
        // flush (a torn end is mended first).
        queue_ = std::move(sent);
        BoundQueue();
        return false;
    }
    return true;
}

bool TQueHistory::WriteQueue(TOFile& out) {
    bool ok = true;
    for (const __tnstrW& line : queue_) {
        int r = file_->WriteLine(out, line.c_str());
        if (r != 0) {
            DbgPrintf("WriteLine: r=%d", r);
            ok = false;
        }
    }
    queue_.clear();
    return ok;
}

bool TQueHistory::Shrink() {
    DELETEWORDPARAM param;
    param.owner = this;
    return DeleteWords(ShrinkProc, &param);
}

bool TQueHistory::IsOverUpper(int64_t size) {
    LoadLimit();
    return upper_limit_ != 0 && upper_limit_ < size;
}

bool TQueHistory::IsOverLower(int64_t size) {
    LoadLimit();
    return size >= lower_limit_;
}

bool TQueHistory::Load(tnstrW_vec& list, int maximum, bool no_duplicates, const char16_t* excluded) {
    std::map<std::u16string, int> index_map;
    std::vector<int> duplicates;
    int first = list.Count();
    if (!file_->ReadAllLines(list, no_duplicates ? &index_map : nullptr, no_duplicates ? &duplicates : nullptr))
        return false;
    entry_count_ = list.Count() - first;
    if (excluded) {
        auto it = index_map.find(excluded);
        if (it != index_map.end()) duplicates.push_back(it->second);
    }
    if (no_duplicates) {
        std::sort(duplicates.begin(), duplicates.end());
        duplicates.erase(std::unique(duplicates.begin(), duplicates.end()), duplicates.end());
        for (auto it = duplicates.rbegin(); it != duplicates.rend(); ++it) list.Delete(*it);
    }
    if (maximum > 0 && maximum < list.Count()) list.DeleteRange(0, list.Count() - maximum - 1);
    return true;
}

bool TQueHistory::DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param) {
    int kept = file_->DeleteWords(callback, param);
    if (kept < 0) return false;
    entry_count_ = kept;
    if (param) last_word_ = kept > 0 ? param->last_kept : __tnstrW();
    return true;
}

int TQueHistory::CountLines() {
    entry_count_ = file_->CountLines();
    return entry_count_;
}

bool TQueHistory::SaveList(const tnstrW_vec& list, bool reversed) {
    THistoryRewrite* rewrite = file_->OpenRewrite();
    if (!rewrite) return false;
    bool ok = true;
    int n = list.Count();
    for (int i = 0; ok && i < n; ++i) ok = file_->WriteLine(rewrite->file(), list.Text(reversed ? n - 1 - i : i)) == 0;
    return file_->CloseRewrite(rewrite, ok);
}

void TQueHistory::Clear() {
    queue_.clear();
    file_->Delete();
    last_word_.Clear();
}

// --- TQarnHistory ------------------------------------------------------------

TQarnHistory::TQarnHistory() : TQueHistory(&file_object_, true), file_object_(u"History.txt") {}

void TQarnHistory::SetLimit(int n) {
    if (n != upper_limit_) AppProfile().WriteInteger(u"History", u"LimitUpper", n);
    TQueHistory::SetLimit(n);
}

void TQarnHistory::LoadLimit() {
    TQueHistory::SetLimit(AppProfile().ReadInteger(u"History", u"LimitUpper", upper_limit_));
}

bool TQarnHistory::WriteQueue(TOFile& out) {
    MultiQarn* group = GetUIMainActiveGroup();
    bool ok = true;
    while (!queue_.empty()) {
        __tnstrW line = queue_.front();
        if (!group || GroupHoldsWord(group, GetHistoryWord(line.c_str()).c_str())) {
            int r = file_->WriteLine(out, line.c_str());
            if (r != 0) {
                DbgPrintf("putline: r=%d", r);
                ok = false;
            }
        }
        queue_.pop_front();
    }
    return ok;
}

// --- TAntiHistory ------------------------------------------------------------

TAntiHistory::~TAntiHistory() { Close(); }

void TAntiHistory::Close() {
    if (!dictionary_) return;
    dictionary_->Close();
    dictionary_->Release();
    dictionary_ = nullptr;
}

__tnstrW TAntiHistory::ListFileName() {
    std::u16string path = QarnHistory().history_file().GetFileName().ToWideString();
    size_t name_start = path.find_last_of(u"/\\:");
    name_start = name_start == std::u16string::npos ? 0 : name_start + 1;
    size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos && dot > name_start) path.resize(dot);
    path += u"-norec.txt";
    return __tnstrW(path.c_str());
}

bool TAntiHistory::Open(bool create) {
    if (dictionary_) return true;
    __tnstrW name = ListFileName();
    if (!create && !FileExists(name.c_str())) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int error = 0;
        Qarn* q = CreateQarn(name.c_str(), nullptr, nullptr, nullptr, kQarnMirrorText, nullptr, &error, kNoRecTextType,
                             kSimpleLangProc);
        if (!q) break;
        if (q->header() && q->header()->LangProcId() == static_cast<uint32_t>(kSimpleLangProc)) {
            dictionary_ = q;
            break;
        }
        // A mirror made for another processor: only the temporary native
        // copy goes, never the user's list itself.
        __tnstrW opened(q->GetFileName());
        q->Close();
        q->Release();
        if (CompareUnitsW(opened.c_str(), name.c_str()) == 0 || attempt == 1) break;
        Fio().Remove(opened.ToUtf8());
        Fio().Remove(opened.ToUtf8() + "-journal");
    }
    return true;
}

void TAntiHistory::Add(const char16_t* word) {
    if (!dictionary_) return;
    int found = dictionary_->ExistWord(word);
    if (found == 1) return;
    if (found != 0) {
        TraceLogPrintf("TAntiHistory::Add Find error");
        return;
    }
    Japa entry;
    dictionary_->Record(word, &entry, true);
    dictionary_->SaveMirrorIfDirty();
}

// --- The program's history ---------------------------------------------------

TQarnHistory& QarnHistory() {
    static TQarnHistory history;
    return history;
}

TAntiHistory& AntiHistory() {
    static TAntiHistory list;
    return list;
}

bool RecordWordHistory(const char16_t* word, const char16_t* source) {
    const char16_t* display = GetDisplayWord(word ? word : u"");
    if (std::char_traits<char16_t>::length(display) <= 2) return false;
    TAntiHistory& anti = AntiHistory();
    if (anti.Open(false) && anti.dictionary() && anti.dictionary()->ExistWord(display) != 0) return false;
    QarnHistory().Add(display, source);
    return true;
}

bool RemoveWordFromHistory(const char16_t* word, bool all, bool never_again) {
    tnstrW_vec words;
    words.Add(word);
    if (!DeleteHistoryWords(QarnHistory(), words, all)) return false;
    if (never_again && AntiHistory().Open(true)) AntiHistory().Add(word);
    return true;
}

bool RemoveWordsFromHistory(const tnstrW_vec& words, bool never_again) {
    bool ok = DeleteHistoryWords(QarnHistory(), words, true);
    if (never_again && AntiHistory().Open(true))
        for (int i = 0; i < words.Count(); ++i) AntiHistory().Add(words.Text(i));
    return ok;
}

bool DeleteUnregisteredHistory() { return DeleteUnregisteredWords(QarnHistory()); }
int CountHistory() { return QarnHistory().CountLines(); }
bool FlushHistory() { return QarnHistory().SaveQueFile(); }

int GetHistoryLimit() {
    QarnHistory().LoadLimit();
    return QarnHistory().upper_limit();
}

QARN_SEAM("SetHistoryNotifyPoster", [] { return g_poster == nullptr; });
QARN_SEAM("SetHistoryNotify", [] { return !QarnHistory().HasNotify(); });

void SetHistoryLimit(int n) { QarnHistory().SetLimit(n); }
void SetHistoryNotify(void* window, uint32_t message) { QarnHistory().SetNotify(window, message); }
void SetHistoryNotifyPoster(HistoryNotifyPoster poster) { g_poster = poster; }
void CloseNoRecList() { AntiHistory().Close(); }
__tnstrW GetHistoryFileName() { return QarnHistory().history_file().GetFileName(); }
void SetHistoryFileName(const char16_t* path) { QarnHistory().history_file().SetFileName(path); }

bool ImportHistoryFile(const char16_t* path, bool convert_only) {
    return QarnHistory().history_file().Import(path, convert_only);
}

bool HistoryFileChanged(int64_t* time) {
    int64_t now = HistoryFileTime(GetHistoryFileName().c_str());
    bool changed = now != *time;
    *time = now;
    return changed;
}

bool DeleteHistoryWords(TQueHistory& queue, const tnstrW_vec& words, bool all) {
    DELETEWORDPARAM param;
    for (int i = 0; i < words.Count(); ++i) param.words[words.Text(i)] = true;
    param.delete_all = all;
    return queue.DeleteWords(DeleteWordProc, &param);
}

bool DeleteUnregisteredWords(TQueHistory& queue) {
    MultiQarn* group = GetUIMainActiveGroup();
    if (!group) return false;
    DELETEWORDPARAM param;
    param.group = group;
    return queue.DeleteWords(UnregisteredWordProc, &param);
}

int DeleteWordProc(const char16_t* line, DELETEWORDPARAM* param) {
    __tnstrW word = GetHistoryWord(line);
    if (param->words.find(word.c_str()) == param->words.end()) return 0;
    return param->delete_all ? 1 : -1;
}

int UnregisteredWordProc(const char16_t* line, DELETEWORDPARAM* param) {
    return GroupHoldsWord(param->group, GetHistoryWord(line).c_str()) ? 0 : 1;
}

int ShrinkProc(const char16_t* line, DELETEWORDPARAM* param) {
    if (!param->owner->IsOverLower(param->size)) return 0;
    param->size -= 2 * (static_cast<int64_t>(param->line_length ? *param->line_length : 0) + 2);
    return 1;
}
