#include "settings/string_lists.h"

#include <memory>
#include <string>

#include "settings/qn_profile.h"

namespace {

__tnstrW Number(int i) {
    std::string d = std::to_string(i);
    return __tnstrW(std::u16string(d.begin(), d.end()));
}

}  // namespace

int CopyHistoryToList(const HistoryArray& history, tnstrW_vec& list) {
    for (int i = 0; i < history.Count(); ++i) list.Add(history.Text(i));
    return history.Count();
}

int AppendListToHistory(HistoryArray& history, const tnstrW_vec& list) {
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = new __tnstrW(list.Text(i));
        if (history.AddLimited(item) != 0) delete item;
    }
    return list.Count();
}

void ReadStringArray(HistoryArray& history, TRegKey* key, const char16_t* name) {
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
    bool ok = key->DeleteValue(nullptr);
    for (int i = 0; i < list.Count(); ++i) {
        __tnstrW name = Number(i);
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
        if (item.IsEmpty()) break;
        if (second) second->Add(item.c_str());
        history.Add(item.c_str());
    }
}
