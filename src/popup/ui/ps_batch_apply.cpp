/*
 * Turns one text record into a dictionary write: the first character of the headword picks erase,
 * rename, merge or plain write, and the words are converted to the group's key form before the
 * dictionary is searched or changed. A true result means the run may go on, which includes records
 * skipped as incomplete; false means a write or its check failed. The counters in the shared state
 * are raised before the write they count.
 */
#include "popup/ui/ps_batch_edit.h"

#include "dictionary/japa.h"
#include "foundation/debug_monitor.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"

namespace {

// A group without a language processor uses the word itself as its key.
std::u16string Key(MultiQarn* group, const std::u16string& word) {
    TLangProc* proc = group->GetLangProc();
    return proc ? proc->MakeKey(word.c_str()).ToWideString() : word;
}

// The match is read into entry when one is given; scratch takes its place when the caller only
// asks whether the key exists.
bool Held(MultiQarn* group, const std::u16string& key, Japa* entry) {
    Japa scratch;
    return group->FindExactParam(key.c_str(), entry ? entry : &scratch, DicSet::All(), nullptr) == 1;
}

bool Verify(TBatchEditState& s, const std::u16string& key, const Japa& written, const std::u16string& w) {
    Japa read;
    if (!Held(s.group, key, &read)) {
        DbgPrintfW(u"Error:update : nodate : [%d]%ws", s.lines, w.c_str());
        return false;
    }
    if (CompareJapaText(read, written) != 0) {
        DbgPrintfW(u"Error:update : not matched : [%d]%ws", s.lines, w.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ApplyRecord(TBatchEditState& s, const std::u16string& w, const Japa& e, bool verify) {
    if (w.empty()) return true;
    DbgPrintfW(u"word=%ws", w.c_str());
    ++s.lines;
    const char16_t op = w[0];
    const std::u16string rest = w.substr(1);
    if (op == u'-') {
        if (rest.empty()) return true;
        const std::u16string key = Key(s.group, rest);
        if (Held(s.group, key, nullptr)) {
            ++s.erased;
            if (s.group->Erase(key.c_str(), 0) != 0) {
                DbgPrintfW(u"Error:delete : [%d]%ws", s.lines, w.c_str());
                return false;
            }
        } else {
            DbgPrintfW(u"Warning:delete no word : [%d]%ws", s.lines, w.c_str());
        }
        return true;
    }
    if (op == u'*') {
        const size_t comma = rest.find(u',');
        // Both names must be non-empty, or the record is skipped as done: for "a," the size is 2
        // and the comma is at 1, so comma + 1 reaches the size.
        if (rest.empty() || comma == std::u16string::npos || comma == 0 || comma + 1 >= rest.size()) return true;
        const std::u16string from = Key(s.group, rest.substr(0, comma));
        const std::u16string to = Key(s.group, rest.substr(comma + 1));
        if (s.group->Rename(from.c_str(), to.c_str(), 0) != 0) {
            DbgPrintfW(u"Error(%d):rename : [%d]%ws", s.group->GetError(), s.lines, w.c_str());
            return false;
        }
        return true;
    }
    const bool merge = op == u'+';
    const std::u16string word = merge ? rest : w;
    if (word.empty()) return true;
    const std::u16string key = Key(s.group, word);
    Japa held;
    Japa written;
    written.Assign(e);
    if (Held(s.group, key, &held)) {
        ++s.updated;
        // A merge starts from the held entry so that its other fields survive; a "+word" that is
        // not held yet is recorded whole from e.
        if (merge) {
            held.translation = e.translation;
            held.example = e.example;
            held.pronunciation = e.pronunciation;
            written.Assign(held);
        }
        if (s.group->Update(key.c_str(), &written, 0) != 0) {
            if (merge) DbgPrintfW(u"Error(%d):update : [%d]%ws", s.group->GetError(), s.lines, w.c_str());
            else DbgPrintfW(u"Error:update : [%d]%ws", s.lines, w.c_str());
            return false;
        }
    } else {
        ++s.recorded;
        if (s.group->Record(key.c_str(), &written, 0) != 0) {
            if (merge) DbgPrintfW(u"Error(%d):record : [%d]%ws", s.group->GetError(), s.lines, w.c_str());
            else DbgPrintfW(u"Error:record : [%d]%ws", s.lines, w.c_str());
            return false;
        }
    }
    // The check compares with written rather than e, since a merged entry also carries held
    // fields.
    return !verify || Verify(s, key, written, w);
}

