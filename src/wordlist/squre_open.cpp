// A page's dictionary group: opened (with the repairs of a missing or old
// dictionary), closed for good or for the time being, the page activated,
// its status, its result files and its diagnostic dump.
//
// Repaired dictionary lists are written into the stored definition of the
// page's own group, never into whichever group is selected at the time: a
// background tab restored at start-up opens while another group is
// selected.
#include <QCursor>
#include <QGuiApplication>

#include <sys/stat.h>

#include "dictionary/find_str.h"
#include "dictionary/rw_lock.h"
#include "foundation/debug_monitor.h"
#include "foundation/debug_trace.h"
#include "foundation/error_messages.h"
#include "foundation/file_location.h"
#include "foundation/folders.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/text_ofile.h"
#include "groups/srch_out.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_open_ui.h"
#include "wordlist/squre.h"

namespace {

// Errors of the group that a missing file gives.
constexpr int kErrMissing = 1;
// Takes the same repair path as kErrMissing: search, then browse or create. It only changes the
// label of the create button.
constexpr int kErrCannotOpen = 16;
// Leads to an offer to convert only when the file type is 18 or 19 as well. Otherwise it is
// reported like any other engine error.
constexpr int kErrNotNative = 19;

constexpr uint32_t kMsgNoLangProc = 0x10000255;
constexpr uint32_t kCapConvert = 0x10000254;
constexpr uint32_t kCapMissing = 0x100002D8;
constexpr uint32_t kMsgMissing = 0x1000026E;
constexpr uint32_t kBtnBrowse = 0x10000067;
constexpr uint32_t kBtnCreateCannotOpen = 0x10000068;
constexpr uint32_t kBtnCreateMissing = 0x10000069;
constexpr uint32_t kMsgBrowseFilter = 0x10000056;
constexpr uint32_t kMsgOtherName = 0x1000026F;
constexpr uint32_t kMsgConvertible = 0x100001ED;
constexpr uint32_t kCapEngineError = 0x100000BA;
constexpr uint32_t kMsgSomeFailed = 0x10000101;
constexpr uint32_t kMsgNoneOpened = 0x10000102;
constexpr uint32_t kMsgEditsPending = 0x1000023E;
constexpr uint32_t kCapWarning = 0x100000B9;

TSquOpenUI g_defaultOpenUI;
// Null means that the default object answers. The pointer is only swapped here, never deleted, so
// whoever installs an object must keep it alive while it is installed.
TSquOpenUI* g_openUI = nullptr;

// A nested wait pointer while the group opens or closes.
class WaitPointer {
public:
    // Without a QGuiApplication there is no pointer to change. The result is kept in on_ so that
    // the destructor undoes exactly what was done here: Qt stacks override cursors, and each one
    // set needs one restore.
    WaitPointer() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (on_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitPointer() {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the pointer a second time and take away the one of an enclosing scope.
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    bool on_;
};

// The stored list of a group by name; false when the group is not stored.
bool ReadStoredList(const char16_t* name, DicNames* names) {
    // The stored groups are read afresh on each call, so the index n holds only within this call.
    GroupArray groups;
    groups.ReadGroupDicList();
    const int n = groups.FindName(name);
    if (n < 0) return false;
    // Read fills a group definition too, which is dropped here: callers want the dictionary names
    // alone.
    DicGroup read;
    return groups.Read(n, read, *names, false) != 0;
}

// Looks the group up by name again before writing, because its position in the stored list may
// have changed since the names were read. An unknown name writes nothing and gives false.
bool WriteStoredList(const char16_t* name, DicNames& names) {
    GroupArray groups;
    groups.ReadGroupDicList();
    const int n = groups.FindName(name);
    return n >= 0 && groups.Write(n, names);
}

__tnstrW Relative(const char16_t* path) {
    __tnstrW out(path);
    MakeRelativePath(out);
    return out;
}

// A group's compression policy for one of its dictionaries (the CompPolicy
// of its DICNAME) becomes the entry encoding of the open file: 19 compresses
// every attached object of 1024 bytes or more, 0 and 1 only an entry that
// would not fit otherwise. The writer side keeps encoders of other threads
// from seeing the flags half set.
void ApplyCompPolicy(Qarn* dic, int32_t policy) {
    if (!dic) return;
    autolock<TReadWriteLockW> hold(dic->lock());
    dic->SetEncodeFlags(static_cast<uint32_t>(policy));
}

// A null dictionary gives -1. CountChangedDics uses the same function, so such a slot compares
// equal to itself and is not counted as changed.
int64_t WriteTimeOf(const Qarn* dic) {
    if (!dic) return -1;
    return GetFileLastWriteTime(dic->GetFileName());
}

}  // namespace

// conversion/file_types.h: its error names clash with the engine's, so the
// one function is declared here.
int GetDicFileType(const char16_t* path);

int TSquOpenUI::FileType(const char16_t* path) { return GetDicFileType(path); }

QARN_SEAM_OVERRIDE(TSquOpenUI, Choice, SquOpenUI(), g_defaultOpenUI);
QARN_SEAM_OVERRIDE(TSquOpenUI, BrowseFile, SquOpenUI(), g_defaultOpenUI);
QARN_SEAM_OVERRIDE(TSquOpenUI, ConvertDictionary, SquOpenUI(), g_defaultOpenUI);
QARN_SEAM_OVERRIDE(TSquOpenUI, CreateDictionary, SquOpenUI(), g_defaultOpenUI);

// The choice is made on each call, so a newly installed object answers from the next question on.
TSquOpenUI& SquOpenUI() { return g_openUI ? *g_openUI : g_defaultOpenUI; }
// Hands back the former pointer, null if the default was in use, so that a caller can put it back
// later. Passing null returns to the default.
TSquOpenUI* SetSquOpenUI(TSquOpenUI* ui) { return std::exchange(g_openUI, ui); }

// Only posts the index on to the main window. With no main window the notice is dropped.
void PostDicCallback(int dicIndex) {
    if (QObject* main = SquareMainWindow()) PostAppMessage(main, kMsgDicEdit, static_cast<uintptr_t>(dicIndex), 0);
}

// Gives true only when the file was really removed. A path that fails one of the checks is left
// alone and gives false, as does a missing temporary folder.
bool RemoveOwnTempFile(const char16_t* path) {
    if (!path || !*path) return false;
    const __tnstrW folder = GetTempFolder();
    if (folder.IsEmpty()) return false;
    std::u16string_view p(path);
    std::u16string_view f = folder.view();
    // Directly inside the folder: no further separator, no "..".
    if (p.size() <= f.size() || p.substr(0, f.size()) != f) return false;
    // With the folder "/tmp/q/", the path "/tmp/q/a.txt" leaves "a.txt" and goes on, while
    // "/tmp/q/sub/a.txt" leaves "sub/a.txt" and is refused.
    std::u16string_view rest = p.substr(f.size());
    if (rest.find(u'/') != std::u16string_view::npos || rest == u".." || rest == u".") return false;
    const std::string utf8 = __tnstrW(path).ToUtf8();
    struct stat st {};
    // lstat looks at the entry itself and does not follow a symbolic link, so a link is not a
    // regular file here and stays. The file must also belong to the user running the program.
    if (lstat(utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) return false;
    return Fio().Remove(utf8) == 0;
}

// --- opening ------------------------------------------------------------------

void Squre::SetDicGroup(const DicGroup& definition) {
    // Stores the definition without opening a dictionary. The order matters: InitGroupState clears
    // tempClosed and TempClose sets it again, so the page ends up marked as closed for the time
    // being.
    InitGroupState();
    TempClose();
    *dicGroup = definition;
}

// Gives 0 when every dictionary opened at once, 1 when an open failed on the way, even if a repair
// then succeeded, and -1 when none is open at the end and the page was closed. An empty stored
// list also ends as -1.
int Squre::OpenDictionary(const DicGroup& definition) {
    closed = false;
    // While this is set, CanClose and QueryClose refuse, so the page cannot be closed while one of
    // the questions below waits for its answer.
    opening = true;
    int result = 0;
    WaitPointer wait;
    for (;;) {  // the restart point after a conversion
        DicNames names;
        if (!ReadStoredList(definition.name.c_str(), &names))
            ShowAssertionFailure(u"%hs:%hs:%d", "wordlist/squre_open.cpp", "Squre::OpenDictionary", 438);
        *dicGroup = definition;
        // A restart passes here again, so entries, open dictionaries and write times of the
        // earlier attempt are gone before the list is opened anew.
        ResetList();
        pool.Clear();
        InvalidateView();
        if (group) group->CloseAll();
        openedWriteTimes.clear();
        SetDicCallback(&PostDicCallback);

        bool changed = false;
        bool restart = false;
        // Starts with every dictionary and loses those marked noSearch. The bit number is the
        // position in the names: if the second of three is marked, bit 1 is cleared and 0 and 2
        // stay.
        DicSet targets = DicSet::All();
        // The index moves on only after a successful open, and no name is ever skipped: a
        // dictionary that stays closed ends the loop. Names, group and openedWriteTimes therefore
        // share the same positions.
        for (int i = 0; i < names.Count();) {
            DICNAME& name = *names[i];
            const __tnstrW path = name.FullPath();
            if (OpenDictionaryWithBackup(group.get(), name) == 0) {
                // The dictionary just opened is the last of the group.
                Qarn* dic = group->Dic(group->Count() - 1);
                if (dic && dic->header() && dic->header()->LangProcId() == 0) {
                    // A dictionary of the old code base: offer the conversion.
                    ResetList();
                    // The whole group is closed before the question, including dictionaries opened
                    // earlier in this loop. If the user declines or the conversion gives no path,
                    // the group stays empty and the open ends with -1.
                    group->CloseAll();
                    openedWriteTimes.clear();
                    const __tnstrW text = FormatMessageText(kMsgNoLangProc, "w", path.c_str());
                    if (ShowMessageBox(hwnd, text.c_str(), GetResText(kCapConvert), kMbYesNo | kMbIconQuestion) ==
                        kIdYes) {
                        // The last argument tells the two conversions apart: 1 for a dictionary
                        // that opened but has no language procedure, 0 below for a file the engine
                        // refused.
                        const __tnstrW converted = SquOpenUI().ConvertDictionary(hwnd, path.c_str(), 1);
                        if (!converted.IsEmpty()) {
                            name.name = Relative(converted.c_str());
                            // Must be stored before the restart, which reads the list again:
                            // otherwise the old path would come back and the same question with
                            // it.
                            WriteStoredList(dicGroup->name.c_str(), names);
                            restart = true;
                        }
                    }
                    break;
                }
                if (name.noSearch) targets.Set(i, false);
                ApplyCompPolicy(dic, name.compPolicy);
                openedWriteTimes.push_back(WriteTimeOf(dic));
                ++i;
                continue;
            }
            const int e = group->GetError();
            // Stays 1 for the rest of the open, also across a restart. Only the case of no open
            // dictionary replaces it, with -1.
            result = 1;
            if (e == kErrMissing || e == kErrCannotOpen) {
                __tnstrW found;
                // A file found elsewhere is taken without asking. The new path is only noted in
                // changed and written once after the loop, while the same index is tried again.
                if (ResolveDictionaryPath(name.name.c_str(), &found)) {
                    name.name = Relative(found.c_str());
                    changed = true;
                    continue;  // retry the same dictionary
                }
                const __tnstrW text = FormatMessageText(kMsgMissing, "w", path.c_str());
                const int answer =
                    SquOpenUI().Choice(hwnd, GetResText(kCapMissing), text.c_str(), GetResText(kBtnBrowse),
                                       GetResText(e == kErrCannotOpen ? kBtnCreateCannotOpen : kBtnCreateMissing));
                __tnstrW chosen;
                bool accepted = false;
                if (answer == TSquOpenUI::kChoiceBrowse) {
                    const char16_t* missing = GetFileNamePtr(path.c_str());
                    // Asks until a file is accepted or the dialog is cancelled. A file with the
                    // missing name, upper and lower case alike, is taken at once. Another name
                    // needs a Yes, and a No opens the dialog again.
                    while (SquOpenUI().BrowseFile(hwnd, GetResText(kMsgBrowseFilter), path.c_str(), &chosen)) {
                        const char16_t* picked = GetFileNamePtr(chosen.c_str());
                        if (CompareNoCaseW(picked, missing) == 0) {
                            accepted = true;
                            break;
                        }
                        const __tnstrW ask = FormatMessageText(kMsgOtherName, "ww", picked, missing);
                        if (ShowMessageBox(hwnd, ask.c_str(), GetResText(kMsgBrowseFilter),
                                           kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
                            accepted = true;
                            break;
                        }
                    }
                } else if (answer == TSquOpenUI::kChoiceCreate) {
                    accepted = SquOpenUI().CreateDictionary(hwnd, path.c_str(), &chosen);
                }
                // Giving up keeps what is open already but tries nothing further. With three names
                // and the second given up, the group holds one dictionary and the message about
                // failed ones follows. With the first given up, the group is empty and the page
                // closes.
                if (!accepted) break;
                name.name = Relative(chosen.c_str());
                WriteStoredList(dicGroup->name.c_str(), names);
                // The write just above stored the whole list, earlier silent repairs included, so
                // nothing is left to write after the loop.
                changed = false;
                continue;
            }
            // Any other error: the open ends with no dictionary.
            ResetList();
            // Unlike a missing file that is given up, this also closes the dictionaries opened
            // before it.
            group->CloseAll();
            openedWriteTimes.clear();
            const int type = SquOpenUI().FileType(path.c_str());
            // The engine error and the file type must both fit before a conversion is offered. In
            // every other case the error is shown and the open ends.
            if (e == kErrNotNative && (type == 18 || type == 19)) {
                const __tnstrW text = FormatMessageText(kMsgConvertible, "w", path.c_str());
                if (ShowMessageBox(hwnd, text.c_str(), GetResText(kCapConvert), kMbYesNo | kMbIconQuestion) ==
                    kIdYes) {
                    const __tnstrW converted = SquOpenUI().ConvertDictionary(hwnd, path.c_str(), 0);
                    if (!converted.IsEmpty()) {
                        name.name = Relative(converted.c_str());
                        WriteStoredList(dicGroup->name.c_str(), names);
                        restart = true;
                    }
                }
            } else {
                ShowErrorMessage(hwnd, e, path.c_str(), GetResText(kCapEngineError));
            }
            break;
        }
        // Skips the write below without loss: the list was stored in full before restart was set,
        // together with paths repaired earlier in the loop.
        if (restart) continue;
        if (changed) WriteStoredList(dicGroup->name.c_str(), names);

        if (!group || group->Count() == 0) {
            ResetList();
            // The page is closed before the message appears, so the user already sees it empty and
            // without its scroll bar.
            ClosePage();
            result = -1;
            ShowMessageBox(hwnd, GetResText(kMsgNoneOpened), nullptr, kMbOk | kMbIconWarning);
        } else {
            if (group->Count() < names.Count())
                ShowMessageBox(hwnd, GetResText(kMsgSomeFailed), nullptr, kMbOk | kMbIconWarning);
            // The search targets are replaced only once a dictionary is open. A failed open leaves
            // the former set as it was.
            incTargets = targets;
            // Comes after the opening because it takes the key context from the group, which has
            // to hold its dictionaries by then.
            InitGroupState();
        }
        break;
    }
    opening = false;
    return result;
}

// Brings a page into the state for searching: visible, not closed for the time being, with the
// group's key context and a new, empty list of related words. It does not touch closed.
void Squre::InitGroupState() {
    ShowScrollBar(true);
    shown = true;
    ApplyMergeMode();
    tempClosed = false;
    pool.SetKeyContext(group ? group->codeContext() : nullptr);
    subWords = std::make_unique<TSubWordItems>();
}

// --- closing ------------------------------------------------------------------

void Squre::ClosePage() {
    // tempClosed is what tells the two ways of closing apart: false here, true in TempClose. The
    // group object itself survives with its dictionaries closed, so OpenDictionary can fill it
    // again.
    tempClosed = false;
    closed = true;
    CancelWebSearch();
    StopSearch();
    ResetList();
    ShowScrollBar(false);
    shown = false;
    ReleaseSearchState();
}

// Drops the entries, the search and the open dictionaries as ClosePage does, but leaves the scroll
// bar and shown alone.
void Squre::TempClose() {
    tempClosed = true;
    closed = true;
    CancelWebSearch();
    ResetList();
    InvalidateView();
    EndSearch();
    ReleaseSearchState();
}

// Takes back only the tempClosed mark and applies the merge mode. No dictionary is opened here,
// and closed is left to OpenDictionary.
void Squre::TempReopen() {
    ApplyMergeMode();
    tempClosed = false;
}

// Works from the users to what they use: the threads are told to stop, then their states are
// destroyed, and the dictionaries they read are closed last.
void Squre::ReleaseSearchState() {
    if (searchStates) {
        for (int i = 0; i < TMultiAllSearchParams::kCount; ++i) searchStates->State(i)->StopThreads(true);
    }
    searchStates.reset();
    // This plain pointer comes out of searchStates and would dangle once that is destroyed.
    searchState = nullptr;
    StopSubSearch();
    if (subSearchStates) {
        for (int i = 0; i < TMultiAllSearchParams::kCount; ++i) subSearchStates->State(i)->StopThreads(true);
    }
    subSearchStates.reset();
    subSearchState = nullptr;
    subWords.reset();
    CloseGroup();
}

void Squre::CloseGroup() {
    if (HasDic()) {
        WaitPointer wait;
        group->CloseAll();
        // The times belong to the open dictionaries by position, so they must go whenever the
        // group is closed.
        openedWriteTimes.clear();
    }
    // The mediator was built with plain pointers to the group and to subWords. It is dropped even
    // when no dictionary was open, and Mediator() builds a new one on demand.
    mediator.reset();
}

bool Squre::CanClose() const {
    if (opening || outputRunning) return false;
    if (!editObjs) return true;
    // Finished edits are cleared out first, so that only those still going on keep the page open.
    editObjs->DropEnded();
    return editObjs->IsEmpty();
}

bool Squre::QueryClose() {
    if (opening) return false;
    // The state is tested again after each Yes, so the page is released only when no edit is left.
    // A running output refuses without a question.
    while (!CanClose()) {
        if (outputRunning) return false;
        if (ShowMessageBox(hwnd, GetResText(kMsgEditsPending), GetResText(kCapWarning),
                           kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
            return false;
        if (editObjs) editObjs->Clear();
    }
    return true;
}

// Compares file times by position with those noted at opening. Noted 100 and 200, now 100 and 250,
// gives 1. An older time counts as well, since only equality is tested. While a search runs the
// answer is 0.
int Squre::CountChangedDics() {
    if (!HasDic() || (srch.state & SrchStat::kRunning)) return 0;
    int changed = 0;
    for (int i = 0; i < group->Count() && i < static_cast<int>(openedWriteTimes.size()); ++i)
        if (WriteTimeOf(group->Dic(i)) != openedWriteTimes[static_cast<size_t>(i)]) ++changed;
    return changed;
}

// --- activation -----------------------------------------------------------------

void Squre::Activate() {
    active = true;
    PublishDisplayOptions();
}

void Squre::Deactivate() {
    // Cleared first, so the two calls below already find the page inactive.
    active = false;
    CancelHover();
    CaptureCancelSelection();
}

// --- status -----------------------------------------------------------------------

void Squre::SetStatus(const char16_t* text, int elapsedMs, int count, int percent) {
    // Without a main window nothing is stored either, so GetStatus keeps giving the former text.
    if (!uiMain) return;
    statusText = text ? text : u"";
    statusElapsed = elapsedMs;
    statusPercent = percent;
    // A sink set on the page receives the status in place of the main window, not in addition to
    // it. The count is passed on but not kept.
    if (statusSink)
        statusSink(this, statusText.c_str(), elapsedMs, count, percent);
    else
        uiMain->SetStatus(statusText.c_str(), elapsedMs, count, percent);
}

void Squre::SetStatusById(uint32_t id, int elapsedMs, int count, int percent) {
    SetStatus(GetResText(id), elapsedMs, count, percent);
}

// The text belongs to the page and may change or move with the next SetStatus. A caller that needs
// it longer must copy it.
const char16_t* Squre::GetStatus(int* elapsedMs) const {
    if (elapsedMs) *elapsedMs = statusElapsed;
    return statusText.IsEmpty() ? u"" : statusText.c_str();
}

// --- messages ---------------------------------------------------------------------

int Squre::MsgBox(const char16_t* text, const char16_t* caption, unsigned flags) {
    return ShowMessageBox(hwnd, text, caption, flags);
}

int Squre::ShowMessageById(uint32_t textId, uint32_t captionId, unsigned flags) {
    // A caption id of 0 means no caption text and is passed on as null.
    return MsgBox(GetResText(textId), captionId ? GetResText(captionId) : nullptr, flags);
}

// --- diagnostics --------------------------------------------------------------------

bool Squre::DumpPool(const char16_t* path) {
    // The path chooses the target: null writes to the trace log and always gives true, an empty
    // path picks a file in the temporary folder, any other path is used as it is.
    const int subCount = subWords ? subWords->Count() : 0;
    if (!path) {
        TraceLogPrintf("--- pool.word : %d", pool.Count());
        for (int i = 0; i < pool.Count(); ++i) TraceLogPrintf("%ws", GetDisplayWord(pool.Word(i)));
        if (subCount > 0) {
            TraceLogPrintf("--- sub_words : %d", subCount);
            for (int i = 0; i < subCount; ++i) TraceLogPrintf("%ws", GetDisplayWord(subWords->Text(i)));
        }
        return true;
    }
    __tnstrW file(path);
    if (file.IsEmpty()) {
        // The private temporary folder, never a fixed folder of the disk.
        const __tnstrW folder = GetTempFolder();
        if (folder.IsEmpty()) return false;
        // The SearchMT setting picks the file name, so dumps made with the setting on and off do
        // not overwrite each other. A missing entry counts as on.
        const bool mt = AppProfile().ReadInteger(u"Common", u"SearchMT", 1) != 0;
        file = CombinePath(folder.c_str(), mt ? u"t1.txt" : u"t2.txt");
    }
    TOFile out;
    // 65001 is the code page number of UTF-8. It is set before the first line is written, so the
    // whole file has one encoding.
    if (out.Create(file.c_str()) != 0 || out.SetCodePage(65001) != 0) return false;
    bool ok = out.WriteLine(FormatStr(u"--- pool.word : %d", pool.Count()).c_str()) >= 0;
    // The write stands left of &&, so the remaining lines are still written after one has failed.
    // ok only remembers the failure.
    for (int i = 0; i < pool.Count(); ++i) ok = out.WriteLine(GetDisplayWord(pool.Word(i))) >= 0 && ok;
    if (subCount > 0) {
        ok = out.WriteLine(FormatStr(u"--- sub_words : %d", subCount).c_str()) >= 0 && ok;
        for (int i = 0; i < subCount; ++i) ok = out.WriteLine(GetDisplayWord(subWords->Text(i))) >= 0 && ok;
    }
    // Close comes first in the condition so that the file is closed even when a line failed.
    return out.Close() == 0 && ok;
}

// --- what an output sink asks of its page -----------------------------------------

QObject* Squre::SinkOwnerWindow() { return hwnd; }

QObject* Squre::SinkPopupEditor() {
    // More than a query: it opens the popup search window as well. Without a main window the
    // answer is null.
    if (!uiMain) return nullptr;
    uiMain->OpenPopupSearchWindow();
    return uiMain->GetPopupEditHandle();
}
