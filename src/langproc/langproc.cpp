/*
 * Provides what language processors share: mapping words through character tables into key texts,
 * keeping the irregular and user form lists, and locating the word at a text position. Key forming
 * runs from MakeKey through the virtual Normalize to JoinKeyWord. The main table is read without a
 * lock, whereas the search table is swapped under search_mutex_ and mapped through a shared_ptr
 * copy that keeps it alive. Form lookups need the list opened first.
 */
#include "langproc/langproc.h"

#include <algorithm>
#include <climits>
#include <string>

#include "langproc/irreg_dic.h"
#include "foundation/text_ifile.h"
#include "foundation/text_utils.h"
#include "langproc/langproc_man.h"
#include "langproc/lp_files.h"
#include "settings/qn_profile.h"
#include "langproc/word_char.h"

namespace {

// Maps `text` through `table`, dropping units that map to 0.
template <typename Out>
void MapThrough(const TLPTable& table, const char16_t* text, Out out) {
    // Each unit is read before `out` runs and yields at most one unit, so a caller may write over
    // its own input: the write position never passes the read position.
    const uint16_t* map = table.GetMap();
    for (const char16_t* p = text; *p; ++p) {
        uint16_t m = map[*p];
        if (m) out(static_cast<char16_t>(m));
    }
}

}  // namespace

TLangProc::TLangProc()
    : irreg_(std::make_unique<TIrregDicManager>(this)), user_forms_(std::make_unique<TIrregDicManager>(this)) {}

TLangProc::~TLangProc() {
    CloseIrregularForms();
    main_table_.reset();
    search_table_.reset();
    user_forms_->Close();
}

bool TLangProc::IsBusy() { return false; }

__tnstrW TLangProc::MakeKey(const char16_t* word) {
    if (word) {
        for (const char16_t* p = word; *p; ++p)
            if (*p == u'\t') return __tnstrW(word);
    }
    __tnstrW key = Normalize(word);
    return JoinKeyWord(word, key.c_str());
}

__tnstrW TLangProc::Normalize(const char16_t* word) {
    if (!word) return __tnstrW();
    if (!main_table_) return __tnstrW(word);
    // Built in storage of this call (the processor is shared between
    // threads), handed to the result without a second copy.
    auto* out = new char16_t[__tnstrW::StrLen(word) + 1];
    char16_t* w = out;
    MapThrough(*main_table_, word, [&w](char16_t c) { *w++ = c; });
    *w = 0;
    __tnstrW result;
    result.Attach(out);
    return result;
}

char16_t* TLangProc::NormalizeForSearch(char16_t* text) {
    if (!text) return nullptr;
    std::shared_ptr<const TLPTable> table;
    {
        std::lock_guard<std::mutex> lock(search_mutex_);
        table = search_table_;
    }
    if (!table) return nullptr;
    char16_t* w = text;
    MapThrough(*table, text, [&w](char16_t c) { *w++ = c; });
    *w = 0;
    return w;
}

void TLangProc::AddRef() { AddRefLangProc(this); }

void TLangProc::Release() { ReleaseLangProc(this); }

const char16_t* TLangProc::GetTableName() {
    return main_table_ ? main_table_->GetLabel().c_str() : u"";
}

int TLangProc::StartWebSearch(TLangProcGroup*, const TWebSearchRequest*, MatchArray*, uint32_t*, TWebSearchCallback,
                              void*, TWebSearchCounter**) {
    return 0;
}

int TLangProc::WebSearchCommand(int, intptr_t) { return 0; }

__tnstrW TLangProc::GetSearchText(const char16_t*) { return __tnstrW(); }

bool TLangProc::SplitBigrams(const char16_t*, tnstrW_vec&) { return false; }

bool TLangProc::UsesPopupRuleBit() { return false; }

bool TLangProc::OpenIrregularForms() { return irreg_->Open(); }

bool TLangProc::LoadMainTable(const char16_t* path) {
    if (!main_table_) main_table_ = std::make_unique<TLPTable>(path);
    // A failed load leaves no main table, and Normalize then returns words unchanged.
    if (!main_table_->Load(false)) {
        main_table_.reset();
        return false;
    }
    main_path_ = path;
    return true;
}

bool TLangProc::LoadSearchTable() {
    std::shared_ptr<TLPTable> table;
    {
        std::lock_guard<std::mutex> lock(search_mutex_);
        // A reload fills a new object made from the current table's path, because other threads
        // may be reading the old one, and the file is read outside the lock. If loading fails, the
        // old table is dropped too and NormalizeForSearch answers null.
        if (search_table_) table = std::make_shared<TLPTable>(search_table_->GetPath().c_str());
    }
    if (!table) table = std::make_shared<TLPTable>(search_path_.c_str());
    bool ok = table->Load(false);
    std::lock_guard<std::mutex> lock(search_mutex_);
    // A reader that already took the old table keeps it until it is done.
    if (ok) search_table_ = std::move(table);
    else search_table_.reset();
    return ok;
}

bool TLangProc::HasSearchTable() const {
    std::lock_guard<std::mutex> lock(search_mutex_);
    return search_table_ != nullptr;
}

void TLangProc::AddIrregularFile(const char16_t* path) { irreg_->AddFile(path); }

void TLangProc::AddProfileFormFiles(TLangProcProfile* profile, const std::function<void()>& add) {
    std::lock_guard<std::mutex> lock(form_files_mutex_);
    // The generation is read before `add` runs, so a settings change made meanwhile leaves an
    // older number stored and the next call adds again. The mutex stays held, so `add` must not
    // call this method.
    const uint64_t generation = profile->SettingsGeneration();
    if (form_files_added_ && form_files_profile_ == profile && form_files_generation_ == generation) return;
    add();
    form_files_added_ = true;
    form_files_profile_ = profile;
    form_files_generation_ = generation;
}
void TLangProc::AddUserFormFile(const char16_t* path) { user_forms_->AddFile(path); }
void TLangProc::CloseIrregularForms() { irreg_->Close(); }
bool TLangProc::LookupIrregular(const char16_t* word, __tnstrW& form) { return irreg_->Lookup(word, form); }

void TLangProc::AddWordForm(const char16_t* word, const char16_t* form) {
    if (!word || !form || !profile_) return;
    std::u16string_view w(word), f(form);
    if (w == f) return;
    __tnstrW path = profile_->GetCzechWordListPath(true);
    if (path.IsEmpty()) return;
    std::vector<std::u16string> lines;
    {
        // A file that does not exist yet gives no lines, so the list starts with the new pair
        // alone. Blank lines are not carried over. The inner scope destroys the reader before the
        // same path is written.
        TIFile file;
        if (file.Open(path.c_str(), 65001) == 0) {
            std::u16string line;
            while (file.ReadLine(line) >= 0)
                if (!line.empty()) lines.push_back(line);
        }
    }
    std::u16string pair = std::u16string(w) + u'\t' + std::u16string(f);
    bool placed = false;
    for (std::u16string& line : lines) {
        std::u16string_view first(line);
        size_t tab = first.find(u'\t');
        if (tab != std::u16string_view::npos) first = first.substr(0, tab);
        // The first line for this exact spelling is replaced where it stands; a line without a TAB
        // is compared whole. Letter case counts, so "Went" and "went" get separate lines.
        if (first == w) {
            line = pair;
            placed = true;
            break;
        }
    }
    if (!placed) lines.push_back(pair);
    int code = profile_->GetTextFileCode();
    WriteTextFileAtomic(path, lines, static_cast<unsigned>(code), profile_->GetTextFileBOM() != 0);
    // File times are compared in whole seconds, so a second write within the same second would
    // escape the check in Open; unloading the pool forces a fresh read.
    user_forms_->Close();
}

__tnstrW JoinKeyWord(const char16_t* word, const char16_t* key) {
    const char16_t* w = word ? word : u"";
    const char16_t* k = key && *key ? key : w;
    size_t wn = __tnstrW::StrLen(w), kn = __tnstrW::StrLen(k);
    // Room for key, TAB, word and NUL: key "go" with word "Go" takes 2 + 1 + 2 + 1 = 6 units. The
    // second copy below brings the NUL along.
    auto* out = new char16_t[kn + 1 + wn + 1];
    std::copy(k, k + kn, out);
    out[kn] = u'\t';
    std::copy(w, w + wn + 1, out + kn + 1);
    __tnstrW result;
    result.Attach(out);
    return result;
}

const char16_t* ParsePosPrefix(const char16_t* text, int* pos) {
    if (!text || !pos || *pos != -1) return text;
    long long value = 0;
    const char16_t* p = text;
    while (*p >= u'0' && *p <= u'9') {
        // Past INT_MAX the value stops growing while its digits are still skipped, so the long
        // long cannot overflow and the result is capped. "12,abc" sets 12 and answers "abc"; "abc"
        // sets 0 and is answered whole.
        if (value <= INT_MAX) value = value * 10 + (*p - u'0');
        ++p;
    }
    *pos = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    if (*p == u',') ++p;
    return p;
}

const char16_t* FindWordAtPos(const char16_t* text, int* pos, const char16_t** context) {
    if (!text || !pos) return nullptr;
    int p = *pos;
    size_t len = __tnstrW::StrLen(text);
    if (p < 0 || static_cast<size_t>(p) >= len) return nullptr;
    const char16_t *newest = nullptr, *prev = nullptr, *prev2 = nullptr;
    const char16_t* w = text;
    // Each word that starts at or before p shifts the three remembered starts along. In "one two
    // three" with p = 9 they are 8, 4 and 0, so *pos becomes 1 and the context is offset 0. With p
    // = 5 there are only 4 and 0, and the context is again offset 0.
    while (w <= text + p && *w) {
        const char16_t* e = FindWordEnd(w);
        if (e == w) {
            ++w;
            continue;
        }
        prev2 = prev;
        prev = newest;
        newest = w;
        w = e;
    }
    if (context) *context = prev2 ? prev2 : prev;
    // With no word at or before the position, the start of the text is answered and *pos keeps its
    // value.
    if (!newest) return text;
    *pos = p - static_cast<int>(newest - text);
    return newest;
}

const char16_t* GetWordAtPos(const char16_t* text, int* pos, const char16_t** context) {
    // The prefix is read first because the position counts from the text after it: "5,one two
    // three" with *pos == -1 answers "two three" and sets *pos to 1.
    const char16_t* rest = ParsePosPrefix(text, pos);
    return FindWordAtPos(rest, pos, context);
}
