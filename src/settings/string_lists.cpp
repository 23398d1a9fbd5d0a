/*
 * Moves short lists between memory and their stored forms, with tnstrW_vec carrying the items
 * between a HistoryArray and a settings value. The one-value pair builds on the two copy
 * functions, the numbered pair agrees on consecutive names from "0", and the file pair works line
 * by line. Reading from settings clears the history first, whereas LoadLinesFromFile adds to what
 * it holds.
 */
#include "settings/string_lists.h"

#include <memory>
#include <string>

#include "foundation/file_io.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"
#include "settings/qn_profile.h"

namespace {

__tnstrW Number(int i) {
    std::string d = std::to_string(i);
    return __tnstrW(std::u16string(d.begin(), d.end()));
}

}  // namespace

HistoryGroupArray& GlobalFileHistory() {
    // Never deleted, so code that runs during static destruction can still use it.
    static HistoryGroupArray* history = new HistoryGroupArray(5);  // lives until exit
    return *history;
}

int CopyHistoryToList(const HistoryArray& history, tnstrW_vec& list) {
    for (int i = 0; i < history.Count(); ++i) list.Add(history.Text(i));
    return history.Count();
}

int AppendListToHistory(HistoryArray& history, const tnstrW_vec& list) {
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = new __tnstrW(list.Text(i));
        // Only an answer of 0 means the history took the string over; otherwise it is still ours
        // to free.
        if (history.AddLimited(item) != 0) delete item;
    }
    return list.Count();
}

void ReadStringArray(HistoryArray& history, TRegKey* key, const char16_t* name) {
    // Cleared before the key test, so a null key gives an empty history and not the previous
    // items.
    history.Clear();
    if (!key) return;
    tnstrW_vec items;
    key->ReadStringList(name, items, u'\t');
    AppendListToHistory(history, items);
}

bool WriteStringArray(const HistoryArray& history, TRegKey* key, const char16_t* name) {
    if (!key) return false;
    tnstrW_vec items;
    CopyHistoryToList(history, items);
    return key->WriteStringList(name, items, u'\t');
}

bool WriteNumberedList(const char16_t* keyName, const tnstrW_vec& list, bool paths) {
    QnProfile& profile = AppProfile();
    std::unique_ptr<TRegKey> key(profile.CreateKey(keyName));
    if (!key) return false;
    // Without this, saving 2 items over 5 would leave "2" to "4" behind, and the reader would run
    // on into them.
    bool ok = key->DeleteValue(nullptr);
    for (int i = 0; i < list.Count(); ++i) {
        __tnstrW name = Number(i);
        // The write stands left of "&& ok", so later items are still written after one has failed.
        ok = (paths ? profile.WritePath(name, list.Text(i), key.get()) : key->WriteString(name, list.Text(i))) && ok;
    }
    return ok;
}

void ReadNumberedList(const char16_t* keyName, HistoryArray& history, tnstrW_vec* second, bool paths) {
    history.Clear();
    QnProfile& profile = AppProfile();
    std::unique_ptr<TRegKey> key(profile.CreateKey(keyName));
    if (!key) return;
    for (int i = 0;; ++i) {
        __tnstrW name = Number(i);
        __tnstrW item = paths ? profile.ReadPath(name, u"", key.get()) : key->ReadString(name, u"");
        // Missing and empty values look the same here: "a", "", "c" reads back as "a" alone.
        if (item.IsEmpty()) break;
        if (second) second->Add(item.c_str());
        history.Add(item.c_str());
    }
}

bool SaveLinesToFile(const tnstrW_vec& list, const char16_t* path) {
    QnProfile& profile = AppProfile();
    int code = profile.GetTextFileCode();
    // Any other code becomes 1, which also rules out the mark below: 1252 gives 1 and no mark.
    unsigned file_code = (code == 0 || code == 1201 || code == 65001) ? static_cast<unsigned>(code) : 1u;
    __tnstrW temp(path);
    temp.tnstrAppend(u".tmp");
    TOFile file;
    if (file.Create(temp) < 0) return false;
    bool ok = file.SetCodePage(file_code) >= 0;
    if (ok && profile.GetTextFileBOM() && file_code != 1) ok = file.WriteBOM() >= 0;
    for (int i = 0; ok && i < list.Count(); ++i) ok = file.WriteLine(list.Text(i)) >= 0;
    // Close stands first so that it runs even after a failed write, and its own failure stops the
    // rename.
    ok = file.Close() >= 0 && ok;
    std::string from = temp.ToUtf8(), to = __tnstrW(path).ToUtf8();
    ok = ok && Fio().Rename(from, to) == 0;
    if (!ok) Fio().Remove(from);
    return ok;
}

bool LoadLinesFromFile(HistoryArray& history, const char16_t* path) {
    TIFile file;
    if (file.Open(path) < 0) return false;
    std::u16string line;
    while (file.ReadLine(line) >= 0) history.Add(line.c_str());
    // ReadLine ends the loop on an error as well as at the end of the file; this tells them apart.
    // Lines read before an error stay in the history.
    bool ok = !file.ReadFailed();
    file.Close();
    return ok;
}
