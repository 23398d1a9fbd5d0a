// An in-memory dictionary group for the processors' tests: a sorted list of
// headword texts ("key TAB word" or plain words) answering the group
// queries the processors make.
#pragma once

#include <set>
#include <string>

#include "langproc/langproc.h"
#include "langproc/langproc_group.h"

namespace lptest {

class FakeGroup : public TLangProcGroup {
public:
    explicit FakeGroup(TLangProc* proc) : proc_(proc) {}

    void AddWord(const std::u16string& word) { words_.insert(Str(proc_->MakeKey(word.c_str()))); }
    void FailQueries(int error) { error_ = error; }
    int queries = 0;

    TLangProc* GetLangProc() override { return proc_; }

    int CheckPrefix(const char16_t* text) override {
        ++queries;
        if (error_) return -1;
        std::u16string t(text);
        int best = 0;
        for (auto it = words_.lower_bound(t); it != words_.end() && it->compare(0, t.size(), t) == 0; ++it) {
            char16_t next = it->size() > t.size() ? (*it)[t.size()] : 0;
            int state = next == 0 || next == u'\t' ? 3 : next == u' ' || next == u'|' || next == u's' ? 2 : 1;
            best = std::max(best, state);
        }
        return best;
    }
    bool CollectHashWords(const char16_t* text, tnstrW_vec& out) override {
        std::u16string prefix = std::u16string(text) + u"#";
        bool any = false;
        for (auto it = words_.lower_bound(prefix); it != words_.end() && it->compare(0, prefix.size(), prefix) == 0;
             ++it, any = true)
            out.Add(it->c_str());
        return any;
    }
    bool CollectWords(const char16_t* key, tnstrW_vec& out) override {
        std::u16string k(key);
        bool any = false;
        for (auto it = words_.lower_bound(k); it != words_.end() && it->compare(0, k.size(), k) == 0; ++it) {
            char16_t next = it->size() > k.size() ? (*it)[k.size()] : 0;
            if (next != 0 && next != u'\t' && next != u'#') continue;
            out.Add(it->c_str());
            any = true;
        }
        return any;
    }
    bool OpenIrregularForms() override { return proc_->OpenIrregularForms(); }
    bool LookupIrregular(const char16_t* word, __tnstrW& form) override { return proc_->LookupIrregular(word, form); }
    int GetError() override { return error_; }
    int GetErrorDic() override { return error_ ? 0 : -1; }

private:
    static std::u16string Str(const __tnstrW& s) { return std::u16string(s.view()); }
    TLangProc* proc_;
    std::set<std::u16string> words_;
    int error_ = 0;
};

}  // namespace lptest
