// TDicSettingDialog: where the user maintains the dictionary groups. The
// group list (lvGroupList) on one side, the dictionaries of the selected
// group (lvDicList) on the other; the menus pmDicGroup and pmDicList hold
// the commands, with their shortcuts on the two lists.
//
// The dialog holds one group at a time (its DicGroup, DicNames and index)
// and reads and writes the stored groups directly (AppGroups()); a write
// that fails is reported to the user and the dialog goes on with what it
// holds. Information about each dictionary is read in the background by
// one reader per file; each result reaches the GUI thread as a queued call
// carrying the generation of the list it belongs to, and results of an
// older generation (another group, a refilled list) are dropped. The
// readers hold only a shared handle to the dialog, which the dialog clears
// when it closes or goes, so a late reader never reaches it.
//
// Removing a dictionary takes it out of the group; no file is deleted.
//
// Threads: the GUI thread; readers on their own threads.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "foundation/strings.h"
#include "groups/dic_group.h"
#include "groups/ui/dic_info_reader.h"

class QAction;
class QDropEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTimer;
class QTreeWidget;
class QWidget;
struct DicInfoSink;

// The drag formats of the two lists, for drops without a source widget.
inline constexpr const char* kGroupDragFormat = "application/x-qarn-dictionary-group";
inline constexpr const char* kDicDragFormat = "application/x-qarn-group-dictionaries";

// One reader's findings as the dialog receives them.
struct DicInfoResult {
    int generation = 0;
    int index = 0;
    bool valid = false;
    bool converted = false;
    int error = 0;
    int64_t records = 0;
    int64_t size = 0;
    int usage = 0;
    bool missing = false;   // the file is not there (state 1)
    int fileType = 0;       // GetDicFileTypeEx of a file that failed
};

// The dictionary utilities the dialog starts. Check and initialise run in
// the dialog; the others answer whether a dictionary was changed, and one
// that is absent (Has... false) leaves its command disabled.
class DicUtilities {
public:
    virtual ~DicUtilities() = default;
    virtual bool HasMerge() { return false; }
    virtual bool HasConvert() { return false; }
    virtual bool HasExtract() { return false; }
    virtual bool HasBookmark() { return false; }
    virtual bool HasWaei() { return false; }
    virtual int Merge(QWidget*, int /*index*/, const char16_t* /*file*/, const char16_t* /*langProc*/) { return 0; }
    virtual int Convert(QWidget*, const char16_t* /*file*/) { return 0; }
    virtual int Extract(QWidget*, const char16_t* /*file*/) { return 0; }
    virtual int Bookmark(QWidget*, const char16_t* /*file*/) { return 0; }
    virtual int Waei(QWidget*, const char16_t* /*file*/) { return 0; }
    // A dictionary of an older generation (state 2) turned into a native
    // one; true with the new file's name, which replaces the old in the
    // group.
    virtual bool HasConvertOlder() { return false; }
    virtual bool ConvertOlder(QWidget*, const char16_t* /*file*/, __tnstrW* /*converted*/) { return false; }
};
// Installs the utilities (not owned; null: the built-in ones, which
// convert to a text file and make the reversed dictionary).
void SetDicUtilities(DicUtilities* utilities);

// The version-up notifier as the group information panel uses it: the
// group's installed and latest shown versions (false when the group has no
// key), and the hand-over of a group to the notifier's newer version.
class GroupVersionSource {
public:
    virtual ~GroupVersionSource() = default;
    virtual bool GetGroupVersion(const char16_t* group, __tnstrW& installed, __tnstrW& shown) = 0;
    virtual void StartGroupVersionUp(QWidget* owner, const char16_t* group) = 0;
};
// Installs the source (not owned; null: none, and the panel never shows).
void SetGroupVersionSource(GroupVersionSource* source);

// The settings of the web-dictionary site that serves a dictionary file:
// whether a site serves it (and may be configured), and its settings
// dialog. Empty until the web search installs them: the menu item stays
// hidden.
struct WebDicSettings {
    std::function<bool(const char16_t* file, bool* can_configure)> has_settings;
    std::function<void(QWidget* owner, const char16_t* file)> configure;
};
void SetWebDicSettings(WebDicSettings settings);

class TDicSettingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDicSettingDialog(QWidget* owner);
    ~TDicSettingDialog() override;

    // --- groups ---
    void FormShow();
    void SelectGroup(int n);
    int AddGroup(bool duplicate);
    void RemoveGroup();
    void MoveGroup(int delta);
    void EditGroupName();
    // The end of an in-place edit of row n with the new text.
    void GroupNameEdited(int n, const QString& text);
    void Recover();
    // Dropping dictionaries of the list (selected rows) onto group row n.
    void CopyDicToGroup(int n);
    // Dropping group `from` onto group row `to`.
    void DropGroup(int from, int to);

    // --- dictionaries ---
    void FillDicList();
    void AddNewDic();
    // Adds the files (the existing-dictionaries command after its dialog).
    void AddDics(const tnstrW_vec& files);
    bool AddDicToGroupList(const char16_t* path);
    void RemoveDics();
    void MoveDic(int delta);
    // Dropping the selected rows onto row `to`.
    void DropDics(int to);
    void ShowProperty();
    void CheckDics();
    void InitialiseDic();
    void MergeDic();
    // Runs a utility of the installed DicUtilities on the selected file.
    void RunFileUtility(int (DicUtilities::*command)(QWidget*, const char16_t*));
    // The conversion command: the code-conversion of an older dictionary
    // for a row in state 2, the utilities' conversion otherwise.
    void ConvertDic();
    void UpdateDicMenu();
    void ShowDicInfo(const DicInfoResult& result);

    // Closing: false when the dialog stays open.
    bool CanClose();
    void StopReaders();

    int GroupIndex() const { return group_index_; }
    int Generation() const { return generation_; }
    const DicNames& Names() const { return names_; }
    DicNames& Names() { return names_; }
    // Whether the stored groups were changed.
    bool GroupsChanged() const { return groups_changed_; }
    bool Closed() const { return closed_; }
    TThreadHolder& Holder() { return holder_; }
    // Posts a result as a reader does (tests).
    void PostResultForTest(const DicInfoResult& result);

    QListWidget* lvGroupList = nullptr;
    QTreeWidget* lvDicList = nullptr;
    QLabel* lbWords = nullptr;
    QLabel* lbMsg = nullptr;
    QWidget* pnlGroupProperty = nullptr;
    QMenu* pmDicGroup = nullptr;
    QMenu* pmDicList = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Ctrl+T that no shortcut took (the initialise item is disabled, or
    // the focus is elsewhere) opens the dictionary menu at the mouse.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list a drag comes from: its source widget, or for a drop that
    // names none the format it carries.
    QWidget* DragSource(const QDropEvent* event) const;
    void BuildMenus();
    void ConfigWebDic();
    QAction* Action(QMenu* menu, QWidget* list, const char* name, const QString& text, const QKeySequence& key);
    bool WriteBack();
    void LoadGroup(int n);
    // The group information panel for the loaded group: shown when the
    // group has a version and installation information, else hidden.
    void ShowGroupInfo();
    void ConnectGroupInfoLinks();
    void FillGroupList();
    void UpdateTotal();
    void StartReaders();
    void ReportWriteFailure();
    bool WriteNames();
    int SelectedDic() const;
    std::vector<int> SelectedDics() const;
    void SwapGroups(int a, int b);
    void SwapDics(int a, int b);
    void RunUtility(const std::function<int()>& run);
    bool ConvertAndAdd(const char16_t* path, int type);
    __tnstrW GroupLangProc();
    void BlinkHint();

    SelGroupArray& groups_;
    DicGroup group_;
    DicNames names_;
    int group_index_ = -1;
    int generation_ = 0;
    bool changed_ = false;
    bool groups_changed_ = false;
    bool names_unsaved_ = false;
    bool closed_ = false;
    bool editing_ = false;
    // The row whose edited name collided during the current event (-1:
    // none): a selection of another row that ended the edit goes back to it.
    int name_collided_ = -1;
    // What the panel's links open, as read (never taken from the labels).
    TGroupProperty shown_property_;
    bool shown_once_ = false;
    int blinks_ = 0;
    TThreadHolder holder_;
    std::shared_ptr<DicInfoSink> sink_;
    QTimer* blink_timer_ = nullptr;
};

// Runs the dictionary settings dialog over the application's groups;
// answers whether the stored groups changed (the caller then reloads its
// groups). The main window's dictionary-settings command calls it.
bool ShowDicSettingDialog(QWidget* owner);
