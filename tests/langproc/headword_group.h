// HeadwordGroup: an in-memory dictionary group of the standard processor's
// tests and benchmark. It holds the key texts ("key TAB word", formed by the
// group's processor) of its headwords in one sorted vector and answers the
// group queries by binary search, forming the key of a queried text the way
// a dictionary compares keys. Queries are counted (atomically: searches may
// run on another thread) and can be made to fail.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "langproc/langproc.h"
#include "langproc/langproc_group.h"

namespace lptest {

class HeadwordGroup : public TLangProcGroup {
public:
    explicit HeadwordGroup(TLangProc* proc) : proc_(proc) {}

    void Add(std::u16string_view word) {
        keys_.emplace_back(proc_->MakeKey(std::u16string(word).c_str()).view());
        sorted_ = false;
    }
    // Every query answers -1 with `error` (0: queries work again); with a
    // non-empty `text` only the queries of that text (as keyed) fail.
    void Fail(int error, std::u16string text = {}) {
        error_ = error;
        fail_text_ = std::move(text);
    }
    std::atomic<int> queries{0};
    // Keys of the prefix queries, in order, while `log_keys` is set (from
    // one thread at a time).
    bool log_keys = false;
    std::vector<std::u16string> asked;

    TLangProc* GetLangProc() override { return proc_; }

    int CheckPrefix(const char16_t* text) override {
        ++queries;
        std::u16string t = Key(text);
        if (log_keys) asked.push_back(t);
        if (Failing(t)) return -1;
        if (!HasPrefix(t)) return 0;
        if (HasPrefix(t + u'\t')) return 3;
        for (char16_t c : {u' ', u'|', u's'})
            if (HasPrefix(t + c)) return 2;
        return 1;
    }
    bool CollectHashWords(const char16_t* text, tnstrW_vec& out) override {
        ++queries;
        return Collect(Key(text) + u'#', out);
    }
    bool CollectWords(const char16_t* key, tnstrW_vec& out) override {
        ++queries;
        std::u16string k(key ? key : u"");
        bool tab = Collect(k + u'\t', out);
        bool hash = Collect(k + u'#', out);
        return tab || hash;
    }
    bool OpenIrregularForms() override { return proc_->OpenIrregularForms(); }
    bool LookupIrregular(const char16_t* word, __tnstrW& form) override { return proc_->LookupIrregular(word, form); }
    int GetError() override { return error_; }
    int GetErrorDic() override { return error_ ? 0 : -1; }

private:
    std::u16string Key(const char16_t* text) { return std::u16string(proc_->Normalize(text ? text : u"").view()); }
    bool Failing(const std::u16string& key) const { return error_ && (fail_text_.empty() || key == fail_text_); }
    const std::vector<std::u16string>& Keys() {
        if (!sorted_) {
            std::sort(keys_.begin(), keys_.end());
            keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
            sorted_ = true;
        }
        return keys_;
    }
    std::vector<std::u16string>::const_iterator First(const std::u16string& prefix) {
        return std::lower_bound(Keys().begin(), Keys().end(), prefix);
    }
    bool HasPrefix(const std::u16string& prefix) {
        auto it = First(prefix);
        return it != keys_.end() && std::u16string_view(*it).starts_with(prefix);
    }
    bool Collect(const std::u16string& prefix, tnstrW_vec& out) {
        bool any = false;
        for (auto it = First(prefix); it != keys_.end() && std::u16string_view(*it).starts_with(prefix); ++it) {
            out.Add(it->c_str());
            any = true;
        }
        return any;
    }

    TLangProc* proc_;
    std::vector<std::u16string> keys_;
    bool sorted_ = true;
    int error_ = 0;
    std::u16string fail_text_;
};

}  // namespace lptest
