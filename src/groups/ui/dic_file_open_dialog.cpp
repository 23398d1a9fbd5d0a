/*
 * Builds the open dialog for dictionary files on a QFileDialog and adds a second way to choose: a
 * list of the current group's dictionaries. Configure adds the controls and reads the names into a
 * static list, ShowGroupList swaps that list with the file view, and ListCommand copies the chosen
 * lines into the file-name field, so that accepting stays with QFileDialog. The rows of the list
 * widget index the static names, so both must be filled together and in the same order. Execute
 * runs the dialog and turns the selected files into one result string.
 */
#include "groups/ui/dic_file_open_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QToolButton>

#include <algorithm>

#include "desktop/ui/file_dialogs.h"
#include "foundation/path_utils.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/dic_group.h"

namespace {

// Written by a click on the box, by InitDone and by SetDicFileOpenRemembered; Configure reads it
// to preset the next dialog.
bool g_remembered = false;

// The group's dictionaries as the last dialog of the run read them.
DicNames& ModuleNames() {
    // Static, so it is shared by the dialogs of the run: each Configure clears and refills it, and
    // ChosenText looks its rows up here.
    static DicNames names;
    return names;
}

// The dialog's own controls that the group list replaces.
constexpr const char* kHidden[] = {"fileTypeLabel", "fileTypeCombo", "lookInLabel", "lookInCombo", "splitter"};

// Runs the dialog's "init done" step at its first show.
class FirstShow : public QObject {
public:
    FirstShow(QObject* parent, std::function<void()> done) : QObject(parent), done_(std::move(done)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && done_) {
            // Moved out and cleared before the call, so that a further show event, even one raised
            // inside done(), finds nothing to run. The explicit null is needed because a
            // moved-from std::function need not be empty.
            auto done = std::move(done_);
            done_ = nullptr;
            done();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> done_;
};

CommFileDialog* MakeDicFileOpenDialog(QWidget* owner, __tnstrW& path, const char16_t* title) {
    return new DicFileOpenDialog(owner, path, title);
}

}  // namespace

bool DicFileOpenRemembered() { return g_remembered; }
void SetDicFileOpenRemembered(bool on) { g_remembered = on; }
void InstallDicFileOpenDialog() { SetDicOpenDialogFactory(&MakeDicFileOpenDialog); }

DicFileOpenDialog::DicFileOpenDialog(QWidget* owner, __tnstrW& result, const char16_t* title)
    : CommFileOpenDialog(owner, result, title) {}

void DicFileOpenDialog::Configure(QFileDialog* dialog) {
    // Set before anything else, because ShowGroupList, called at the end of Configure, returns at
    // once while this is null.
    file_dialog_ = dialog;
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    box_ = new QCheckBox(QStringLiteral("辞書グループから(&G)"), dialog);
    box_->setObjectName("1042");
    list_ = new QListWidget(dialog);
    list_->setObjectName("133");
    list_->setSelectionMode((flags_ & kOfnAllowMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
    list_->hide();
    if (grid) {
        // The list stands where the file view stands.
        QWidget* view = dialog->findChild<QWidget*>("splitter");
        // The fallback place when the splitter is not in the grid: one row, at row 2, across the
        // full width.
        int row = 2, column = 0, rows = 1, columns = grid->columnCount();
        if (view && grid->indexOf(view) >= 0) grid->getItemPosition(grid->indexOf(view), &row, &column, &rows, &columns);
        grid->addWidget(list_, row, column, rows, columns);
        // rowCount() is one past the last row, so the box gets a new row below the existing ones.
        grid->addWidget(box_, grid->rowCount(), 0, 1, grid->columnCount());
    }
    DicNames& names = ModuleNames();
    names.Clear();
    GetDicsOfCurrentGroup(names);
    if (names.Count() > 0) {
        for (int i = 0; i < names.Count(); ++i) {
            __tnstrW full;
            names[i]->GetFullPath(full);
            list_->addItem(QString::fromUtf16(FormatFileName12(full.c_str()).c_str()));
        }
        // setChecked does not emit clicked, so presetting the box does not touch the remembered
        // choice.
        box_->setChecked(g_remembered);
    } else {
        box_->setChecked(false);
        box_->setEnabled(false);
    }
    QObject::connect(box_, &QCheckBox::clicked, dialog, [this](bool on) {
        ShowGroupList(on);
        g_remembered = on;
    });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, dialog, [this] { ListCommand(false); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, dialog, [this] { ListCommand(true); });
    dialog->installEventFilter(new FirstShow(dialog, [this] { InitDone(); }));
    if (names.Count() > 0) ShowGroupList(g_remembered);
}

// Runs at the first show. With an empty group the box is unticked, so the remembered choice
// becomes off here as well.
void DicFileOpenDialog::InitDone() {
    init_done_ = true;
    // As the box's own command: its state decides, and is remembered.
    QMetaObject::invokeMethod(
        file_dialog_,
        [this] {
            ShowGroupList(box_->isChecked());
            g_remembered = box_->isChecked();
        },
        Qt::QueuedConnection);
}

void DicFileOpenDialog::ShowGroupList(bool show) {
    if (!file_dialog_) return;
    for (const char* name : kHidden)
        if (QWidget* w = file_dialog_->findChild<QWidget*>(name)) w->setVisible(!show);
    // Switches only the tool buttons that sit directly on the dialog; those nested in other
    // widgets keep their state.
    for (QToolButton* button : file_dialog_->findChildren<QToolButton*>())
        if (button->parentWidget() == file_dialog_) button->setVisible(!show);
    list_->setVisible(show);
    if (show) {
        list_->setFocus();
    } else if (QWidget* view = file_dialog_->findChild<QWidget*>("listView")) {
        view->setFocus();
    }
}

// selectedItems() promises no order, so the rows are sorted first: choosing row 2 and then row 0
// still puts the path of row 0 in front. No selection gives an empty text, which ListCommand then
// writes into the field.
QString DicFileOpenDialog::ChosenText() const {
    std::vector<int> rows;
    for (QListWidgetItem* item : list_->selectedItems()) rows.push_back(list_->row(item));
    std::sort(rows.begin(), rows.end());
    QString text;
    DicNames& names = ModuleNames();
    for (int row : rows) {
        if (row < 0 || row >= names.Count()) continue;
        __tnstrW full;
        names[row]->GetFullPath(full);
        if (!text.isEmpty()) text += u' ';
        text += u'"' + QString::fromUtf16(full.c_str()) + u'"';
    }
    return text;
}

void DicFileOpenDialog::ListCommand(bool double_click) {
    if (ModuleNames().Count() == 0) return;
    // The file view's own selection would win over the typed names, and
    // the field's completion would pick files of the view again.
    for (const char* view : {"listView", "treeView"})
        if (auto* v = file_dialog_->findChild<QAbstractItemView*>(view))
            if (v->selectionModel()) v->selectionModel()->clearSelection();
    if (QLineEdit* field = file_dialog_->findChild<QLineEdit*>("fileNameEdit")) {
        QSignalBlocker quiet(field);
        field->setText(ChosenText());
    }
    if (double_click) {
        // Queued, so that the list has finished handling the double click before the dialog
        // closes.
        QDialog* dialog = file_dialog_;
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
    }
}

bool DicFileOpenDialog::Execute() {
    QFileDialog* d = Dialog();
    const bool accepted = ExecDialog(d) == QDialog::Accepted;
    if (!accepted) return TakeResult(false);
    QStringList files = d->selectedFiles();
    // A single file, or a dialog without multiple selection, is left to TakeResult; only several
    // files need the joined form.
    if (files.size() < 2 || !(flags_ & kOfnAllowMultiSelect)) return TakeResult(true);
    QString folder = QFileInfo(files[0]).absolutePath();
    bool one_folder = std::all_of(files.begin(), files.end(),
                                  [&](const QString& f) { return QFileInfo(f).absolutePath() == folder; });
    QString text = folder;
    // A common folder is written once: /d/a.dic and /d/b.dic become "/d|a.dic|b.dic".
    for (const QString& f : files) text += u'|' + (one_folder ? QFileInfo(f).fileName() : QFileInfo(f).absoluteFilePath());
    result_.AssignWideString(text.toStdU16String());
    return true;
}
