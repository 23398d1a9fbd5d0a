// The group settings dialog's dictionary list: filling it, the background
// information, adding, removing and moving dictionaries, the property
// dialog, and the utilities started on a dictionary.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "conversion/dic_converter.h"
#include "conversion/file_replacement.h"
#include "conversion/file_types.h"
#include "conversion/native_engine.h"
#include "foundation/error_messages.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/window_helpers.h"
#include "groups/ui/dic_add_sel_dialog.h"
#include "groups/ui/dic_create_dialog.h"
#include "groups/ui/dic_create_file.h"
#include "groups/ui/dic_property_dialog.h"
#include "groups/ui/dic_setting_dialog.h"
#include "groups/ui/dic_setting_sink.h"
#include "groups/ui/dic_utilities.h"
#include "langproc/langproc_man.h"
#include "settings/qn_profile.h"

namespace {

BuiltInDicUtilities g_built_in;
// Points at the built-in set until SetDicUtilities installs another, and a null there leads back
// to it, so code that runs before any installation finds a usable object.
DicUtilities* g_utilities = &g_built_in;
// Both functions are empty until installed, and calling an empty std::function throws, so each use
// below tests the function first.
WebDicSettings g_web_dic;

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }

// Decimal with "," every three digits.
QString Grouped(int64_t n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return n < 0 ? u'-' + digits : digits;
}

// Item data in column 0 holding the state of a row: -1 not read yet, 0 read, 1 file missing, 2
// failed with file type 18 or 19, 3 any other failure. ShowDicInfo sets it; the total and the menu
// go by it.
enum { kStateRole = Qt::UserRole + 1 };

// Packs what the base class has found into a DicInfoResult and posts it to the sink. The
// generation is fixed when the reader is made, so a result still names the list it was started for
// after the dialog has moved on to another.
class TDicInfoReadThImp : public TDicInfoReadThread {
public:
    TDicInfoReadThImp(std::shared_ptr<DicInfoSink> sink, int generation) : sink_(std::move(sink)), generation_(generation) {}

protected:
    void InfoReady() override {
        DicInfoResult r;
        r.generation = generation_;
        r.index = index;
        r.valid = valid != 0;
        r.converted = converted != 0;
        r.error = error;
        r.records = records;
        // For a converted dictionary the list shows the size of the original file, not that of the
        // file read.
        r.size = converted ? originalSize : size;
        r.usage = usage;
        // Only a failed read needs a cause. A missing file leaves the type at 0 without being
        // probed, so the receiver has to look at missing before fileType.
        if (!valid) {
            r.missing = !FileExists(fileName.c_str());
            r.fileType = r.missing ? 0 : GetDicFileTypeEx(fileName.c_str(), nullptr);
        }
        sink_->Post(r);
    }

private:
    std::shared_ptr<DicInfoSink> sink_;
    int generation_;
};

// Gathers the printed findings in memory, so that CheckDics can put those of several dictionaries
// into one report.
class CheckFindings : public DicCheckHooks {
public:
    void Print(const char* text) override { out += text; }
    std::string out;
};

}  // namespace

QARN_SEAM("SetDicUtilities", [] { return g_utilities == &g_built_in; });
QARN_SEAM("WebDicSettings.has_settings", [] { return !g_web_dic.has_settings; });
QARN_SEAM("WebDicSettings.configure", [] { return !g_web_dic.configure; });

// Open menus are not touched here; the commands follow the new set at the next UpdateDicMenu.
void SetDicUtilities(DicUtilities* utilities) { g_utilities = utilities ? utilities : &g_built_in; }

void SetWebDicSettings(WebDicSettings settings) { g_web_dic = std::move(settings); }

void TDicSettingDialog::ConfigWebDic() {
    const int n = SelectedDic();
    if (n < 0 || n >= names_.Count() || !g_web_dic.configure) return;
    __tnstrW full;
    names_[n]->GetFullPath(full);
    g_web_dic.configure(this, full.c_str());
}

// Takes the same sink as the readers, so the generation and range tests of ShowDicInfo apply to
// these results too.
void TDicSettingDialog::PostResultForTest(const DicInfoResult& result) { sink_->Post(result); }

void TDicSettingDialog::StopReaders() { holder_.TerminateAll(); }

// Rebuilds the rows from names_, so that row i stands for names_[i]; the other methods use one
// index for both. It has to run after each change to names_ that shifts or replaces entries, or
// rows and entries no longer match.
void TDicSettingDialog::FillDicList() {
    // Raised before the readers are stopped: a result already queued by one of them then fails the
    // test in ShowDicInfo and cannot land on a new row with the same index.
    ++generation_;
    StopReaders();
    std::set<int> kept;
    // The selection is kept by row number, not by dictionary. Callers that move or delete entries
    // therefore clear it first and select the right rows afterwards.
    for (QTreeWidgetItem* item : lvDicList->selectedItems()) kept.insert(lvDicList->indexOfTopLevelItem(item));
    // Keeps the list's signals from reaching handlers while it is empty or half filled; they
    // resume when the function returns.
    QSignalBlocker quiet(lvDicList);
    lvDicList->clear();
    for (int i = 0; i < names_.Count(); ++i) {
        __tnstrW full;
        names_[i]->GetFullPath(full);
        auto* item = new QTreeWidgetItem(lvDicList);
        item->setText(0, Q(GetFileNamePtr(full.c_str())));
        item->setText(4, Q(GetFolderPart(full.c_str()).c_str()));
        item->setData(0, kStateRole, -1);
        for (int column : {1, 2, 3}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setSelected(kept.count(i) > 0);
    }
    lbWords->clear();
    // Comes last, so that the rows exist when results arrive. Until the first valid one the total
    // stays blank.
    StartReaders();
}

void TDicSettingDialog::StartReaders() {
    for (int i = 0; i < names_.Count(); ++i) {
        auto reader = std::make_unique<TDicInfoReadThImp>(sink_, generation_);
        __tnstrW full;
        names_[i]->GetFullPath(full);
        reader->SetFile(full.c_str(), i);
        // Resume is handed the owning pointer, so the call itself goes through a raw pointer taken
        // before the move.
        TDicInfoReadThread* raw = reader.get();
        holder_.Add(raw->Resume(std::move(reader)));
        // Spaces out the starts, with no wait after the last. The calling thread does the waiting:
        // 100 dictionaries hold it for at least 99 ms.
        if (i + 1 < names_.Count()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Receives one result and updates its row, the entry in names_ and, for a valid result, the total.
// Results may come in any order, since each carries its own index.
void TDicSettingDialog::ShowDicInfo(const DicInfoResult& r) {
    if (closed_ || r.generation != generation_) return;
    // The index is checked against both the names and the rows, because both are used below.
    if (r.index < 0 || r.index >= names_.Count() || r.index >= lvDicList->topLevelItemCount()) return;
    QTreeWidgetItem* item = lvDicList->topLevelItem(r.index);
    DICNAME* name = names_[r.index];
    int state = 0;
    if (r.valid) {
        item->setText(1, Grouped(r.records));
        item->setText(2, Grouped(r.size));
        item->setText(3, QString::number(r.usage) + u'%');
        // Kept in the entry so that UpdateTotal and UpdateDicMenu can use the figures without
        // opening the file again.
        name->infoWords = static_cast<int32_t>(r.records);
        name->infoSize = static_cast<int32_t>(r.size);
        name->infoConverted = r.converted ? 1 : 0;
    } else {
        // Missing is tested first, since such a result has file type 0. A file that exists but
        // failed with type 18 gives state 2, one that failed with type 4 gives 3.
        state = r.missing ? 1 : (r.fileType == 18 || r.fileType == 19) ? 2 : 3;
    }
    item->setData(0, kStateRole, state);
    // Indexed by state, like the icons below, so a new state needs an entry in both arrays. Entry
    // 0 is a filler: a row that was read shows the tooltip of the list itself.
    static const uint32_t kTips[] = {0, 0x1000018D, 0x1000018E, 0x1000018F};
    item->setToolTip(0, state ? Q(GetResText(kTips[state])) : lvDicList->toolTip());
    QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                      QStyle::SP_MessageBoxWarning};
    item->setIcon(0, style()->standardIcon(icons[state]));
    if (r.valid) UpdateTotal();
}

// Adds up the rows read so far, so the label grows as results come in. With 1200 and 34000 words
// read and a third row pending it shows "35,200 (2)".
void TDicSettingDialog::UpdateTotal() {
    int64_t words = 0;
    int count = 0;
    for (int i = 0; i < lvDicList->topLevelItemCount() && i < names_.Count(); ++i) {
        // Skips rows still at -1 as well as failed ones; their infoWords was not set by a result
        // for this list.
        if (lvDicList->topLevelItem(i)->data(0, kStateRole).toInt() != 0) continue;
        words += names_[i]->infoWords;
        ++count;
    }
    lbWords->setText(Grouped(words) + QStringLiteral(" (") + QString::number(count) + u')');
}

// The row that single-row commands work on. Qt can have a current item that is not selected, so
// the current one counts only when it is selected; otherwise an item of the selection is taken,
// and -1 means there is none.
int TDicSettingDialog::SelectedDic() const {
    QTreeWidgetItem* item = lvDicList->currentItem();
    if (item && item->isSelected()) return lvDicList->indexOfTopLevelItem(item);
    QList<QTreeWidgetItem*> selected = lvDicList->selectedItems();
    return selected.isEmpty() ? -1 : lvDicList->indexOfTopLevelItem(selected.first());
}

std::vector<int> TDicSettingDialog::SelectedDics() const {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : lvDicList->selectedItems()) rows.push_back(lvDicList->indexOfTopLevelItem(item));
    // selectedItems promises no row order. RemoveDics and DropDics delete from the back and need
    // ascending rows, and RemoveDics takes the front one as the lowest.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDicSettingDialog::UpdateDicMenu() {
    const int n = SelectedDic();
    const bool selected = n >= 0;
    // -1 stands for no selection and also for a row whose reader has not reported, so commands
    // that need a readable dictionary stay disabled in both cases.
    const int state = selected ? lvDicList->topLevelItem(n)->data(0, kStateRole).toInt() : -1;
    const bool converted = selected && n < names_.Count() && names_[n]->infoConverted;
    const bool read = state == 0;
    auto set = [this](const char* name, bool on) {
        // Actions are found by object name; a name without an action is passed over silently, so a
        // renamed item would keep its old enabled state.
        if (QAction* a = pmDicList->findChild<QAction*>(name)) a->setEnabled(on);
    };
    set("miProperty", selected);
    set("miDelete", selected);
    set("miMoveUp", selected);
    set("miMoveDown", selected);
    set("miDicCheck", read);
    set("miMerge", read && !converted && g_utilities && g_utilities->HasMerge());
    set("miConvert", (read && !converted && g_utilities && g_utilities->HasConvert()) ||
                         (state == 2 && g_utilities && g_utilities->HasConvertOlder()));
    set("miWaei", read && !converted && g_utilities && g_utilities->HasWaei());
    set("miExtract", read && !converted && g_utilities && g_utilities->HasExtract());
    set("miConvertBookmark", read && !converted && g_utilities && g_utilities->HasBookmark());
    set("miDicCreate", selected && !converted);
    // Shown for a dictionary that a web-dictionary site serves, enabled
    // when the site has settings.
    bool configurable = false;
    // Stays false without a selection or an installed has_settings, which hides the item.
    bool web = false;
    if (selected && n < names_.Count() && g_web_dic.has_settings) {
        __tnstrW full;
        names_[n]->GetFullPath(full);
        web = g_web_dic.has_settings(full.c_str(), &configurable);
    }
    if (QAction* a = pmDicList->findChild<QAction*>("miConfigWebDic")) {
        a->setVisible(web);
        a->setEnabled(web && configurable);
    }
}

// Answers true when the file is in the group afterwards, whether it was added now or was there
// before. AddDics relies on this to go on past duplicates.
bool TDicSettingDialog::AddDicToGroupList(const char16_t* path) {
    // Tested before the limit, so a file already listed succeeds even in a full group. The
    // selection is left as it is.
    if (names_.FindFile(path) >= 0) return true;
    if (names_.Count() >= kMaxGroupDics) {
        ShowErrorMessage(this, 0x10000220, nullptr, nullptr);
        return false;
    }
    int sel = SelectedDic();
    // The new entry goes right below the selected one: with row 2 selected it becomes row 3.
    // Without a selection it goes to the end.
    int at = sel >= 0 ? sel + 1 : names_.Count();
    auto* name = new DICNAME(path, false, false, 1, nullptr, nullptr, nullptr, false);
    // A negative answer means the list did not take the entry, so it is still ours to delete;
    // otherwise the list owns it.
    if (names_.Insert(at, name) < 0) {
        delete name;
        return false;
    }
    TraceLogPrintf("AddDic: %ws", path);
    FillDicList();
    QSignalBlocker quiet(lvDicList);
    // FillDicList has selected the old row numbers again, so they are cleared before the new row
    // becomes the only selected and the current one. The next file added then goes below this one,
    // which keeps a batch in its order.
    lvDicList->clearSelection();
    lvDicList->topLevelItem(at)->setSelected(true);
    lvDicList->setCurrentItem(lvDicList->topLevelItem(at));
    return true;
}

void TDicSettingDialog::AddNewDic() {
    // Checked before the dialog opens, so that the user does not create a file the group has no
    // room for.
    if (names_.Count() >= kMaxGroupDics) {
        ShowErrorMessage(this, 0x10000220, nullptr, nullptr);
        return;
    }
    __tnstrW created;
    if (CreateDictionaryDialog(this, nullptr, false, &created, false) == 0) AddDicToGroupList(created.c_str());
}

// Turns a file of another type into a dictionary in the user's dictionary folder, under the same
// base name, and adds that one: words.txt gives words.dic there. The source file is only read.
// False means nothing was added, and AddDics then stops.
bool TDicSettingDialog::ConvertAndAdd(const char16_t* path, int type) {
    __tnstrW target = CombinePath(AppProfile().GetDictionaryPath(true).c_str(),
                                  ChangeFileExt(GetFileNamePtr(path), u"dic").c_str());
    if (FileExists(target.c_str())) {
        __tnstrW question(GetResText(0x1000023B));
        question.tnstrAppend(target.c_str());
        if (ShowMessageBox(this, question.c_str(), GetResText(0x10000254), kMbYesNo | kMbIconWarning) != kIdYes)
            return false;
    }
    // Starts with the first registered language processor and switches to the group's own if its
    // name is registered.
    int64_t lang = LangProcMan().GetFirstId();
    __tnstrW group_lang = GroupLangProc();
    if (!group_lang.IsEmpty()) {
        int i = LangProcMan().IndexOfName(group_lang.c_str());
        if (i >= 0) lang = LangProcMan().GetId(i);
    }
    // Converted beside the target and put in its place only when whole.
    FileReplacement replacement;
    // Gives the scratch path that the steps below write to. An existing target stays in place
    // until Commit, so a failed conversion does not cost the user the old file.
    int rc = replacement.Prepare(PathToNative(target.c_str()), true);
    if (rc == 0) {
        const std::u16string scratch = Utf8ToU16(replacement.write_path());
        WaitCursor(true);
        // Makes the empty dictionary that TextToFile then fills; both must be given the same
        // language.
        rc = CreateDictionaryFileWhole(scratch.c_str(), u"", DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding,
                                       static_cast<int32_t>(lang));
        if (rc == 0 && !TDicConverter().TextToFile(path, scratch.c_str(), static_cast<uint32_t>(lang), type))
            rc = 5;  // a read or write error
        WaitCursor(false);
        // Reached with 0 only if creating and filling both worked. A failing Commit goes through
        // the same error report below.
        if (rc == 0) rc = replacement.Commit();
    }
    if (rc != 0) {
        // The message names the source file, which the user chose, and not the target or the
        // scratch file.
        ShowErrorMessage(this, rc, path, nullptr);
        return false;
    }
    return AddDicToGroupList(target.c_str());
}

// Handles the files one by one according to their type. A return gives up the rest of the batch, a
// continue goes on to the next file; files added before stay in the group either way.
void TDicSettingDialog::AddDics(const tnstrW_vec& files) {
    // 0 means that no answer is to be reused. Once the user applies one to all, later files of
    // type 4 or 5 follow it without being asked about.
    int kept_choice = 0;
    for (int i = 0; i < files.Count(); ++i) {
        __tnstrW path(files.Text(i));
        if (!FileExists(path.c_str())) {
            __tnstrW text = FormatMessageText(0x100001F8, "w", path.c_str());
            if (ShowMessageBox(this, text.c_str(), GetResText(0x100002D8), kMbYesNo | kMbIconQuestion) != kIdYes) return;
            __tnstrW created;
            if (CreateDictionaryDialog(this, path.c_str(), false, &created, true) != 0) return;
            // From here on the created file is treated like one that was chosen, under the name
            // the dialog gave it.
            path = created;
        }
        int type = GetDicFileTypeEx(path.c_str(), nullptr);
        if (type < 0) {
            ShowErrorMessage(this, 0x100000EB, path.c_str(), nullptr);
            return;
        }
        // These types go into the group as they are. Types 18 and 19 may then show state 2, for
        // which ConvertDic offers its own conversion.
        if (type == 0 || type == 18 || type == 19) {
            if (names_.FindFile(path.c_str()) < 0 && names_.Count() >= kMaxGroupDics) {
                ShowErrorMessage(this, 0x10000220, nullptr, nullptr);
                return;
            }
            if (!AddDicToGroupList(path.c_str())) return;
            continue;
        }
        if (type == 4 || type == 5) {
            int choice = kept_choice;
            if (!choice) {
                // The last argument tells the dialog whether more files follow: true for the first
                // of two, false for the second.
                TDicAddSelDialog ask(this, Q(path.c_str()), i + 1 < files.Count());
                choice = ask.Ask();
                if (ask.ApplyAll()) kept_choice = choice;
            }
            // 2 ends the batch, 7 adds the file itself, and any other answer converts it.
            if (choice == 2) return;
            if (choice == 7) {
                // Opened once through the factory, so that its native mirror exists.
                WaitCursor(true);
                OpenDictionaryOnce(path.c_str());
                WaitCursor(false);
                // Adding starts the readers at once, so it comes after the file has been opened.
                if (!AddDicToGroupList(path.c_str())) return;
                continue;
            }
            if (!ConvertAndAdd(path.c_str(), type)) return;
            continue;
        }
        __tnstrW text = FormatMessageText(0x100001EC, "w", path.c_str());
        // Declining here skips only this file, whereas declining to create a missing one ends the
        // batch.
        if (ShowMessageBox(this, text.c_str(), GetResText(0x10000254), kMbYesNo | kMbIconQuestion) != kIdYes) continue;
        if (!ConvertAndAdd(path.c_str(), type)) return;
    }
}

void TDicSettingDialog::RemoveDics() {
    std::vector<int> rows = SelectedDics();
    if (rows.empty()) return;
    if (ShowMessageById(this, 0x10000035, 0x100002D4, kMbYesNo | kMbIconQuestion) != kIdYes) return;
    // From the back, so that the rows still to be deleted keep their indexes: with 1 and 3
    // selected, 3 goes first and 1 is still right.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TraceLogPrintf("DicRemoved: %d", *it);
        names_.Delete(*it);
    }
    const int at = rows.front();
    // Otherwise FillDicList would select the removed row numbers again, which now belong to other
    // dictionaries.
    lvDicList->clearSelection();
    FillDicList();
    if (names_.Count() > 0) {
        // Selects what moved up into the first removed place, or the last row if nothing did.
        // Removing rows 3 and 4 of five leaves three, and min(3, 2) selects row 2.
        QTreeWidgetItem* item = lvDicList->topLevelItem(std::min(at, names_.Count() - 1));
        item->setSelected(true);
        lvDicList->setCurrentItem(item);
    }
}

// Exchanges only the pointers, so the entries keep their data and their owner. The indexes are not
// checked here; the caller does that.
void TDicSettingDialog::SwapDics(int a, int b) {
    void** items = names_.Items();
    std::swap(items[a], items[b]);
}

void TDicSettingDialog::MoveDic(int delta) {
    int n = SelectedDic();
    int to = n + delta;
    // Covers no selection and both ends: the first row moved by -1 gives -1, the last moved by 1
    // gives Count().
    if (n < 0 || to < 0 || to >= names_.Count()) return;
    // This is an exchange, not a shift, so only a delta of 1 or -1 leaves the order of the other
    // rows as it was.
    SwapDics(n, to);
    lvDicList->clearSelection();
    FillDicList();
    lvDicList->topLevelItem(to)->setSelected(true);
    lvDicList->setCurrentItem(lvDicList->topLevelItem(to));
}

// Takes the selected rows out and puts them back as one block. With A B C D E, dropping A on row 2
// gives B C A D E. The place is limited to what remains: dropping A B C on row 4 leaves D E, so
// the block starts at 2.
void TDicSettingDialog::DropDics(int to) {
    std::vector<int> rows = SelectedDics();
    if (rows.empty() || to < 0 || to >= names_.Count()) return;
    // The dragged rows, in their order, move to the target row's place.
    std::vector<DICNAME*> moved;
    for (int r : rows) moved.push_back(names_[r]);
    // Delete must only unlink the entries here, since moved still points to them. Ownership has to
    // be switched back on after they are inserted again, or the list would not free its entries.
    names_.SetOwns(false);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) names_.Delete(*it);
    // The first of them ends on the target row's index.
    int at = std::clamp(to, 0, names_.Count());
    for (size_t i = 0; i < moved.size(); ++i) names_.Insert(at + static_cast<int>(i), moved[i]);
    names_.SetOwns(true);
    lvDicList->clearSelection();
    FillDicList();
    for (size_t i = 0; i < moved.size(); ++i) lvDicList->topLevelItem(at + static_cast<int>(i))->setSelected(true);
}

void TDicSettingDialog::CopyDicToGroup(int n) {
    std::vector<int> rows = SelectedDics();
    if (rows.empty() || n < 0 || n >= groups_.Count()) return;
    DicGroup target_group;
    DicNames target;
    // For the group being edited the list in the dialog counts, as it may differ from the stored
    // one.
    const bool same = n == group_index_;
    if (same) target = names_;
    else groups_.Read(n, target_group, target, false);
    // All or nothing: the rows are collected in a local list, and a duplicate or a full group
    // returns before the write, so the stored group stays as it was.
    for (int r : rows) {
        __tnstrW full;
        names_[r]->GetFullPath(full);
        if (target.FindFile(full.c_str()) >= 0) {
            ShowErrorMessage(this, 0x10000219, nullptr, nullptr);
            return;
        }
        if (target.Count() >= kMaxGroupDics) {
            ShowErrorMessage(this, 0x10000220, nullptr, nullptr);
            return;
        }
        // A new object for the target list; the edited list keeps its own entry.
        target.Add(new DICNAME(*names_[r]));
    }
    groups_changed_ = true;
    if (!groups_.Write(n, target)) ReportWriteFailure();
}

// Finds the language processor for conversions and merging: the one set for the group, else that
// of the first dictionary whose header can be read and whose id is registered, else the first
// registered. If the first file is unreadable and the second has a known id, the second decides.
__tnstrW TDicSettingDialog::GroupLangProc() {
    if (!names_.langProcName.IsEmpty()) return names_.langProcName;
    for (int i = 0; i < names_.Count(); ++i) {
        DicHeader header;
        __tnstrW full;
        names_[i]->GetFullPath(full);
        if (ReadDicHeaderOnly(full.c_str(), &header, nullptr) != 0) continue;
        int index = LangProcMan().IndexOfId(header.LangProcId());
        if (index >= 0) return LangProcMan().GetName(index);
    }
    return LangProcMan().GetName(0);
}

void TDicSettingDialog::ShowProperty() {
    int n = SelectedDic();
    if (n < 0 || n >= names_.Count()) return;
    // The dialog works on a copy, so cancelling leaves the group untouched.
    DICNAME edited(*names_[n]);
    int lang_index = names_.langProcName.IsEmpty() ? -1 : LangProcMan().IndexOfName(names_.langProcName.c_str());
    DicProperty record;
    MakeDicProperty(edited, lang_index, record);
    TDicPropertyDialog dialog(this);
    dialog.Transfer(false, record);
    // Runs again when the path belongs to another row; record keeps what the user entered, so the
    // dialog comes back with it.
    for (;;) {
        dialog.FormShow();
        if (ExecDialog(&dialog) != QDialog::Accepted) return;
        dialog.Transfer(true, record);
        int other = names_.FindFile(record.path.c_str());
        // Finding the row itself is fine: it means the path was not changed.
        if (other >= 0 && other != n) {
            ShowMessageById(this, 0x10000181, 0x100002E7, kMbOk | kMbIconWarning);
            continue;
        }
        break;
    }
    TakeDicProperty(record, edited);
    *names_[n] = edited;
    // The language belongs to the whole group, not to this dictionary. A negative index leaves the
    // group's setting alone.
    if (record.langProcIndex >= 0) names_.langProcName = LangProcMan().GetName(record.langProcIndex);
    // The path may be a different one now, so the information is read again.
    FillDicList();
}

// Runs a command and, if it reports a change by a nonzero answer, refills the list and makes the
// former row current again. The command finishes before this returns, so the lambdas may capture
// locals by reference.
void TDicSettingDialog::RunUtility(const std::function<int()>& run) {
    const int remembered = SelectedDic();
    changed_ = false;
    // The utilities see the group as it is being edited (the dialog keeps
    // its list registered while it is open).
    SetGroupOverride(&names_);
    // Only ever sets the flag, so a change noted in changed_ while the command ran survives an
    // answer of 0.
    if (run()) changed_ = true;
    if (!changed_) return;
    FillDicList();
    // Falls back to the first row if nothing was selected or the row no longer exists.
    int row = remembered >= 0 && remembered < lvDicList->topLevelItemCount() ? remembered : 0;
    if (lvDicList->topLevelItemCount() > 0) lvDicList->setCurrentItem(lvDicList->topLevelItem(row));
}

void TDicSettingDialog::CheckDics() {
    std::vector<int> rows = SelectedDics();
    if (rows.empty()) return;
    RunUtility([&] {
        std::string report;
        WaitCursor(true);
        for (int r : rows) {
            __tnstrW full;
            names_[r]->GetFullPath(full);
            int error = 0;
            std::unique_ptr<NativeDicFile> dic(OpenNativeDic(full.c_str(), kNativeInspect, 0, &error));
            report += full.ToUtf8() + "\n";
            if (!dic) {
                // A file that cannot be opened gets its error text in the report, and the check
                // goes on with the next one.
                report += FormatErrorMessage(error, full.c_str()).ToUtf8() + "\n";
                continue;
            }
            CheckFindings findings;
            int links = DicCheckLinks(dic.get(), &findings, false);
            // The blocks are checked only when the links are in order; otherwise the nonzero link
            // result is carried over and the report says NG.
            int blocks = links == 0 ? DicCheckBlocks(dic.get(), &findings) : links;
            report += findings.out;
            report += blocks == 0 ? "OK\n" : "NG\n";
            dic->Close();
        }
        WaitCursor(false);
        ShowMessageBox(this, __tnstrW(report.c_str(), true).c_str(), QStringLiteral("辞書のチェック").toStdU16String().c_str(),
                       kMbOk | kMbIconInformation);
        // Checking changes nothing, so the list is not refilled.
        return 0;
    });
}

void TDicSettingDialog::RunFileUtility(int (DicUtilities::*command)(QWidget*, const char16_t*)) {
    int n = SelectedDic();
    if (n < 0 || n >= names_.Count() || !g_utilities) return;
    __tnstrW full;
    names_[n]->GetFullPath(full);
    // The command's answer goes straight to RunUtility, where nonzero means that the dictionary
    // changed.
    RunUtility([&] { return (g_utilities->*command)(this, full.c_str()); });
}

void TDicSettingDialog::ConvertDic() {
    const int n = SelectedDic();
    if (n < 0 || n >= names_.Count() || !g_utilities) return;
    // A row not read yet has -1 and so takes the ordinary conversion as well.
    if (lvDicList->topLevelItem(n)->data(0, kStateRole).toInt() != 2) {
        RunFileUtility(&DicUtilities::Convert);
        return;
    }
    __tnstrW full;
    names_[n]->GetFullPath(full);
    RunUtility([&] {
        __tnstrW converted;
        // A refusal or an empty name counts as no change and leaves the entry alone.
        if (!g_utilities->ConvertOlder(this, full.c_str(), &converted) || converted.IsEmpty()) return 0;
        // Only the name is replaced, so the dictionary keeps its place in the group. Answering 1
        // makes RunUtility refill the list, which reads the new file.
        names_[n]->SetName(converted.c_str());
        groups_changed_ = true;
        return 1;
    });
}

void TDicSettingDialog::MergeDic() {
    int n = SelectedDic();
    if (n < 0 || n >= names_.Count() || !g_utilities) return;
    __tnstrW full;
    names_[n]->GetFullPath(full);
    __tnstrW lang = GroupLangProc();
    // The index n refers to names_, which RunUtility registers as the group in use before Merge
    // runs.
    RunUtility([&] { return g_utilities->Merge(this, n, full.c_str(), lang.c_str()); });
}

void TDicSettingDialog::InitialiseDic() {
    int n = SelectedDic();
    if (n < 0 || n >= names_.Count()) return;
    __tnstrW full;
    names_[n]->GetFullPath(full);
    // CreateDictionary answers 0 on success while RunUtility expects nonzero for a change, hence
    // the inversion. A failed or cancelled run leaves the list as it is.
    RunUtility([&] { return CreateDictionary(this, full.c_str(), true, nullptr) == 0 ? 1 : 0; });
}
