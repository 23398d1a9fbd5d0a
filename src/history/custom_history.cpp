/*
 * Builds tab-separated log lines, queues them for a file, and parses the reading-speed lines back
 * into a word list. Enable(true) creates the file object and then the queue on top of it; until
 * then Record and Add drop their input and Flush reports success. TWpmSortHistory passes each line
 * it is given to ParseWpmLine, which undoes the layout TWpmHistory::Add writes.
 */
#include "history/custom_history.h"

#include <string>

#include "dictionary/find_str.h"
#include "foundation/time_format.h"

TCustomHistory::TCustomHistory(const char16_t* file_name, int upper_limit)
    : upper_limit_(upper_limit), file_name_(file_name) {}

TCustomHistory::~TCustomHistory() { Enable(false); }

void TCustomHistory::Enable(bool on) {
    if (!on) {
        // The queue was built on a raw pointer to the file object, so it is destroyed first.
        queue_.reset();
        file_.reset();
        return;
    }
    // The name stays: a log turned off and on again writes the same file.
    if (!file_) file_ = std::make_unique<THistoryFile>(file_name_.c_str());
    if (!queue_) queue_ = std::make_unique<TQueHistory>(file_.get(), false);
    queue_->SetRepeatFilter(false);
    queue_->SetLimit(upper_limit_);
}

bool TCustomHistory::Flush() { return queue_ ? queue_->SaveQueFile() : true; }

__tnstrW TCustomHistory::GetFileName() { return file_ ? file_->GetFileName() : __tnstrW(); }

void TEditHistory::Record(const char16_t* word, int kind) {
    if (!queue_) return;
    static const char16_t* const kKinds[] = {u"new", u"delete", u"update"};
    std::u16string line = GetDisplayWord(word ? word : u"");
    line += u'\t';
    // A kind outside 0 to 2 is logged as "update", which keeps the index inside the table.
    line += kKinds[kind >= 0 && kind <= 2 ? kind : 2];
    line += u'\t';
    line += FormatTime(u"%Y%m%d%H%M").c_str();
    queue_->Add(line.c_str(), nullptr);
}

void TWpmHistory::Add(const char16_t* path, int wpm) {
    if (!queue_) return;
    std::u16string line = FormatTime(u"%Y/%m/%d %H:%M").c_str();
    line += u'\t';
    line += path ? path : u"";
    line += u'\t';
    line += __tnstrW(wpm).c_str();
    queue_->Add(line.c_str(), nullptr);
}

bool TWpmHistory::Read(TWpmSortHistory& list, uint32_t flags) {
    return file_ && file_->Read(list, flags, 0, nullptr);
}

void TWpmSortHistory::Add(const char16_t* line) { ParseWpmLine(*this, line, true); }

void TWpmSortHistory::AddFast(TFastReadHistory&, const char16_t* line, bool) { ParseWpmLine(*this, line, false); }

void ParseWpmLine(TWordHistory& list, const char16_t* line, bool sorted) {
    std::u16string_view text(line ? line : u"");
    size_t first = text.find(u'\t');
    if (first == std::u16string_view::npos) return;
    size_t second = text.find(u'\t', first + 1);
    if (second == std::u16string_view::npos) return;
    int count = 0;
    // Digits stop being taken once count reaches nine digits, so it stays at or below 999999999
    // and cannot overflow: "1234567890" gives 123456789. A speed field without leading digits
    // gives 0.
    for (size_t i = second + 1; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && count < 100000000; ++i)
        count = count * 10 + (text[i] - u'0');
    auto* item = new HISTFREQ;
    item->second.tnstrAssign(text.data(), first);
    item->text.tnstrAssign(text.data() + first + 1, second - first - 1);
    item->count = count;
    int at = sorted ? list.Find(item->text.c_str()) : list.Count();
    // A non-zero result means the list did not take the item, so it is freed here.
    if (list.Insert(at, item) != 0) delete item;
}

TEditHistory& EditHistory() {
    static TEditHistory log;
    return log;
}

TWpmHistory& WpmHistory() {
    static TWpmHistory log;
    return log;
}
