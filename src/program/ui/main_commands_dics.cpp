// The main window's dictionary commands: the language of a dictionary and
// of a group, a new user dictionary, a dropped dictionary file, the reverse
// dictionary after an edit, and the check of a dictionary's files.
#include <QString>

#include <memory>

#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/debug_trace.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc_man.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_commands_convert.h"
#include "program/ui/main_window.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kTextDefaultGroup = 0x100000B3;
constexpr uint32_t kTextNoLanguage = 0x100000B7;
constexpr uint32_t kTextGroup = 0x100000B8;
constexpr uint32_t kTextError = 0x100000B9;
constexpr uint32_t kTextImported = 0x10000193;
constexpr uint32_t kTextGroupNotAdded = 0x1000021F;

std::u16string Res(uint32_t id) {
    const char16_t* text = GetResText(id);
    return text ? std::u16string(text) : std::u16string();
}

// An empty path stays empty, so that joining a file name to it does not yield a path at the root.
std::u16string Folder(const __tnstrW& path) {
    std::u16string folder = path.ToWideString();
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    return folder;
}

std::u16string FileNamePart(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Only the ASCII letters of `text` are folded, so `tail` must be given in lower case.
bool EndsWithNoCase(const std::u16string& text, std::u16string_view tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char16_t c = text[text.size() - tail.size() + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// "%s" in a text of the resource file, filled in order; nothing else of the
// text is read as a format.
std::u16string FillTexts(std::u16string text, std::initializer_list<std::u16string_view> values) {
    size_t at = 0;
    for (std::u16string_view v : values) {
        at = text.find(u"%s", at);
        if (at == std::u16string::npos) break;
        text.replace(at, 2, v);
        // Continues behind the inserted value, so a "%s" inside a path or group name is not taken
        // for the next placeholder.
        at += v.size();
    }
    return text;
}

std::string Utf8(std::u16string_view text) { return U16ToUtf8(text); }

// The name of the language processor of `language` (empty: none).
std::u16string ProcessorName(uint32_t language) {
    TLangProcMan& man = LangProcMan();
    const int index = man.IndexOfId(language);
    return index < 0 ? std::u16string() : man.GetName(index).ToWideString();
}

// Selects group `index` of the list (the window follows at the end).
void SelectInList(int index) { AppGroups().SetSel(index); }

}  // namespace

// Answers 0 when the dictionary cannot be had, opened or read for its header. Close pairs with a
// successful Open only, while Release gives back the reference on either path.
uint32_t GetDicLanguage(const char16_t* path) {
    Qarn* dic = FindOrNewQarn(path);
    if (!dic) return 0;
    uint32_t language = 0;
    if (dic->Open(path, QarnBase::kReadOnly) == 0) {
        if (const DicHeader* header = dic->header()) language = header->LangProcId();
        dic->Close();
    }
    dic->Release();
    return language;
}

// A negative `group` means the selected one. The first dictionary's language stands for the whole
// group; an unreadable or empty group gives 0.
uint32_t GetGroupLanguage(int group) {
    SelGroupArray& groups = AppGroups();
    const int index = group < 0 ? groups.GetSel() : group;
    DicGroup found;
    DicNames names;
    if (groups.Read(index, found, names, false) <= 0 || names.Count() == 0) return 0;
    return GetDicLanguage(names[0]->FullPath().c_str());
}

// The file name, extension included, becomes the dictionary's title. It is closed again at once,
// so the caller has to open it for use.
bool CreateUserDictionary(const char16_t* path, uint32_t language) {
    Qarn dic;
    const std::u16string title = FileNamePart(path);
    if (dic.Create(path, title.c_str(), 0, DicHeader::kTypeKeyCoding, static_cast<int32_t>(language)) != 0) return false;
    dic.Close();
    return true;
}

// Works in three stages: get a native dictionary file, find or make a group of its language, then
// add the file there and bring the window up to date. A false answer can come after a text file
// has already been converted.
bool ImportDroppedFile(QWidget* owner, const char16_t* path) {
    if (!path || !*path) return false;
    DebugTrace("dropped:%s", Utf8(path).c_str());
    const int kind = DroppedFileKind(path);
    std::u16string target;
    if (kind == 26) {
        // The wizard takes over completely here; its result is not passed on, so true means only
        // that the file was handled.
        RunDicWizard(owner, 2, nullptr, path);
        return true;
    }
    if (kind == kDroppedTextDictionary) {
        std::u16string name = FileNamePart(path);
        // Only ".txt" is dropped: "words.TXT" becomes "words.dic", but "words.csv" becomes
        // "words.csv.dic".
        if (EndsWithNoCase(name, u".txt")) name.resize(name.size() - 4);
        target = Folder(AppProfile().GetDictionaryPath(true)) + name + u".dic";
        if (!ConvertTextDictionary(path, target.c_str())) return false;
    } else if (kind == 0) {
        target = path;
    } else {
        return false;
    }

    const uint32_t language = GetDicLanguage(target.c_str());
    const std::u16string processor = ProcessorName(language);
    SelGroupArray& groups = AppGroups();
    const int shown = groups.GetSel();
    int chosen = -1;
    // The group on show is preferred when its language matches, unless it bears the default
    // group's name.
    if (shown >= 0 && shown < groups.Count() && groups[shown]->name.view() != Res(kTextDefaultGroup) &&
        GetGroupLanguage(shown) == language)
        chosen = shown;

    const std::u16string dicFolder = Folder(AppProfile().GetDictionaryPath(true));
    int windowGroup = shown;  // the group the window shows, as indices move
    // Tries the plain name first, then the same name with " 1", " 2" and so on up to kMaxGroups,
    // until a group is chosen. A name held by a group of another language moves on to the next
    // number.
    for (int n = 0; chosen < 0 && n <= kMaxGroups; ++n) {
        std::u16string name = (processor.empty() ? Res(kTextNoLanguage) : processor) + Res(kTextGroup);
        if (n != 0) name += u" " + Utf8ToU16(std::to_string(n));
        const int found = groups.FindName(name.c_str());
        if (found >= 0) {
            if (GetGroupLanguage(found) == language) {
                SelectInList(found);
                chosen = found;
            }
            continue;
        }
        std::u16string user;
        if (!processor.empty()) {
            user = dicFolder + processor + u"User" + (n == 0 ? std::u16string() : Utf8ToU16(std::to_string(n))) + u".dic";
            if (FileExists(user.c_str())) {
                // A user dictionary of another language rules this number out, which keeps the
                // group's number and the file's number the same.
                if (GetDicLanguage(user.c_str()) != language) continue;
            } else if (!CreateUserDictionary(user.c_str(), language)) {
                // Without a user dictionary the group is still made, holding the imported file
                // alone.
                user.clear();
            }
        }
        tnstrW_vec files;
        // The user dictionary goes first, and GetGroupLanguage reads the first entry; its language
        // was matched or set above, so the group answers the same language either way.
        if (!user.empty()) files.Add(user.c_str());
        files.Add(target.c_str());
        DicNames names;
        names.SetNames(files);
        const int at = groups.Insert(shown < 0 ? 0 : shown, new DicGroup(name.c_str()), names);
        if (at < 0) {
            ShowMessageBox(owner, Res(kTextGroupNotAdded).c_str(), Res(kTextError).c_str(), kMbOk | kMbIconWarning);
            return false;
        }
        // An insertion at or before the window's group pushes that group up by one: with group 2
        // on show and the new one at 2, the window's group is now 3.
        if (windowGroup >= at) ++windowGroup;
        SelectInList(at);
        chosen = at;
    }
    // Reached without a group when every name tried was unusable.
    if (chosen < 0) return false;

    DicGroup group;
    DicNames names;
    groups.Read(chosen, group, names, false);
    // A group made above already lists the file, and so does one that received it earlier; neither
    // gets a second entry.
    if (names.FindFile(target.c_str()) < 0) {
        names.Add(new DICNAME(target.c_str(), false, false, 1, nullptr, nullptr, nullptr, false));
        groups.Write(chosen, names);
    }

    // The window shows the group with the new dictionary.
    if (TUIMain* main = UIMain()) {
        TQarnMainForm* form = main->Form();
        // SelectInList may have moved the list's selection away from the group the window still
        // shows. It is put back before the selector is filled, and SelectGroup then makes the
        // actual switch.
        groups.SetSel(windowGroup);
        form->FillGroupSelector();
        if (chosen != windowGroup) {
            form->SelectGroup(chosen);
        } else if (form->TempClose(false)) {
            // The group on show stays the same, so it is closed and reopened to take in the
            // changed list.
            form->TempReopen(false);
        }
    }
    const std::u16string text = FillTexts(Res(kTextImported), {target, groups[chosen]->name.view()});
    ShowMessageBox(owner, text.c_str(), u"Qarn", kMbOk | kMbIconInformation);
    return true;
}

// Rebuilds the reverse dictionary of entry `number` after an edit. `number` indexes both `group`
// and the current group's name list, so the two must describe the same group. Failures are only
// traced.
void EvDicEdit(MultiQarn* group, int number) {
    if (!group) return;
    Qarn* edited = group->Dic(number);
    if (!edited) return;
    // The engine's copy is closed and reopened for reading before the converter opens the same
    // file below.
    edited->TempClose(false);
    edited->EnsureOpenForRead();
    const std::u16string editedPath = edited->GetFileName() ? edited->GetFileName() : u"";

    int error = 0;
    FormatDicPtr source = OpenNativeFormatDic(editedPath.c_str(), kReverseSourceMode, &error);
    if (!source) {
        DebugTrace("EvDicEdit[%d]: source open error - %d", number, error);
        return;
    }
    DicNames names;
    if (!GetDicsOfCurrentGroup(names) || number < 0 || number >= names.Count()) {
        DebugTrace("No autowaeiname?");
        return;
    }
    __tnstrW reverse;
    names[number]->GetAutoWaeiPath(reverse);
    if (reverse.IsEmpty()) {
        DebugTrace("No autowaeiname?");
        return;
    }
    // Paths are compared by their keys, since the name list and the open dictionary may spell the
    // same file differently.
    const __tnstrW reverseKey = MakeDicNameKey(reverse.c_str());
    // The reverse dictionary may itself be open in this group; it then gets the same close and
    // read-only reopening before it is opened as the destination. When it is not in the group, the
    // loop changes nothing.
    for (int i = 0; i < group->Count(); ++i) {
        Qarn* dic = group->Dic(i);
        if (dic && dic->GetFileName() && MakeDicNameKey(dic->GetFileName()).view() == reverseKey.view()) {
            dic->TempClose(false);
            dic->EnsureOpenForRead();
            DebugTrace("TempClosed: %d", i);
            break;
        }
    }
    FormatDicPtr destination = OpenNativeFormatDic(reverse.c_str(), kReverseDestinationMode, &error);
    if (!destination) {
        DebugTrace("EvDicEdit[%d]: destination open error - %d %s", number, error, reverse.ToUtf8().c_str());
        return;
    }
    // Both converter dictionaries are closed by their FormatDicPtr on return, the destination
    // first.
    if (!MainCommandServices().UtyWaeiExecute(source.get(), destination.get())) DebugTrace("UtyWaeiExecute failed");
}

bool CheckDictionaryFiles(QWidget* owner, const char16_t* path) {
    __tnstrW file = path ? __tnstrW(path) : __tnstrW();
    // Falls back to the path the main window holds as broken; with no window or no such path, the
    // answer is false and no message is shown.
    if (file.IsEmpty())
        if (TUIMain* main = UIMain()) file = main->Form()->BrokenDicPath();
    if (file.IsEmpty()) return false;
    std::string findings;
    const bool sound = RunDictionaryChecks(file.c_str(), &findings);
    std::u16string text = file.ToWideString();
    text += sound ? u"\n\n辞書に問題は見つかりませんでした。" : u"\n\n辞書に問題が見つかりました。";
    if (!findings.empty()) text += u"\n\n" + Utf8ToU16(findings);
    ShowMessageBox(owner, text.c_str(), u"辞書のチェック", kMbOk | (sound ? kMbIconInformation : kMbIconWarning));
    return sound;
}
