// Shared pieces of the edit-helper tests: making each kind of edit widget
// with a text and a caret, a language processor with its group, and a
// plain substring search.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>
#include <string>

#include "foundation/text_matcher.h"
#include "langproc/langproc_group.h"
#include "langproc/lp_test_util.h"
#include "ui_support/ui_env.h"

template <class W>
std::unique_ptr<W> MakeEdit(const char16_t* text) {
    auto w = std::make_unique<W>();
    if constexpr (std::is_base_of_v<QLineEdit, W>) w->setText(QU(text));
    else w->setPlainText(QU(text));
    w->resize(400, 200);
    return w;
}

inline std::string U8(const std::u16string& s) { return U16ToUtf8(s); }

// The group of one test processor (word characters and sentence ends of
// the base processor); nothing else of a group is asked for.
class OneProcGroup : public TLangProcGroup {
public:
    TLangProc* GetLangProc() override { return &proc_; }
    int CheckPrefix(const char16_t*) override { return 0; }
    bool CollectHashWords(const char16_t*, tnstrW_vec&) override { return false; }
    bool CollectWords(const char16_t*, tnstrW_vec&) override { return false; }
    bool OpenIrregularForms() override { return false; }
    bool LookupIrregular(const char16_t*, __tnstrW&) override { return false; }
    int GetError() override { return 0; }
    int GetErrorDic() override { return -1; }

private:
    lptest::TestProc proc_;
};

class SubstringMatcher : public TTextMatcher {
public:
    explicit SubstringMatcher(std::u16string pattern) : pattern_(std::move(pattern)) {}
    bool Match(std::u16string_view line, int start, int* offset, int* length) override {
        size_t at = line.find(pattern_, static_cast<size_t>(start));
        if (at == std::u16string_view::npos) return false;
        *offset = static_cast<int>(at) - start;
        *length = 0;  // the pattern's length
        return true;
    }
    int PatternLength() const override { return static_cast<int>(pattern_.size()); }

private:
    std::u16string pattern_;
};
