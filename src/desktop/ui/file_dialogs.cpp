/*
 * Sets up and runs the file and folder choosers. A kind number is turned into pattern, filter and
 * default extension, the dialog is built from these, and the choice is copied to the caller after
 * OK. The single and multiple open functions are thin layers over the same routine, while the
 * folder chooser is a Qt dialog of its own. Dictionary files can get a special dialog through a
 * factory that has to be installed beforehand.
 */
#include "desktop/ui/file_dialogs.h"

#include <QFileDialog>

#include <memory>

#include "desktop/help.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/dialog_exec.h"

namespace {
DicOpenDialogFactory g_dic_open_factory = nullptr;
}  // namespace

QARN_SEAM("SetDicOpenDialogFactory", [] { return g_dic_open_factory == nullptr; });

void SetDicOpenDialogFactory(DicOpenDialogFactory factory) { g_dic_open_factory = factory; }

FileKindSetup FileKindOf(int kind, const char16_t* caller_text) {
    FileKindSetup s;
    // Drops the flag bits: 0x80 is set up like kind 0, and 0x104 like kind 4.
    switch (kind & 0x7F) {
        case 0: s = {"*.dic", 0x10000025, 1, {}}; break;
        case 1: case 2: case 3: case 5: case 6: s = {"*.txt", 0x10000025, 2, {}}; break;
        case 4: s = {"*.csv", 0x10000025, 3, {}}; break;
        case 9: s = {"*.*", 0x10000025, 4, {}}; break;
        case 7: s = {"catalog*.*", 0x1000002A, 1, {}}; break;
        case 10: s = {"*.txt", 0x1000002D, 1, {}}; break;
        case 11: s = {"*.inf", 0x10000028, 1, {}}; break;
        case 12: s = {caller_text ? QString::fromUtf16(caller_text) : QString(), 0x10000027, 1, {}}; break;
        case 14: s = {"*.exe", 0x10000026, 1, {}}; break;
        case 16: s = {"*.wav", 0x10000029, 1, {}}; break;
        case 17: s = {"*.ini", 0x1000002B, 1, {}}; break;
        // Unknown kinds have no pattern, so the path stays as it is and no default extension is
        // set.
        default: s = {QString(), 0x10000025, 5, {}}; break;
    }
    // Takes what follows the first dot: "*.dic" gives "dic", while "*.*" and "catalog*.*" give
    // none because of the star after it.
    int dot = s.pattern.indexOf(u'.');
    if (dot >= 0 && !s.pattern.mid(dot + 1).contains(u'*')) s.default_ext = s.pattern.mid(dot + 1);
    return s;
}

CommFileDialog* MakeFileDialog(QWidget* owner, int kind, __tnstrW& path, uint32_t title_id, int help_context,
                               bool multi, bool save, bool must_exist) {
    // Must come before the path is filled in below, since kind 12 takes the path's incoming text
    // as its pattern.
    FileKindSetup setup = FileKindOf(kind, path.c_str());
    if (path.IsEmpty() && !setup.pattern.isEmpty()) path.AssignWideString(setup.pattern.toStdU16String());
    const char16_t* title = title_id ? GetResText(title_id) : nullptr;
    CommFileDialog* d = nullptr;
    if (save) d = new CommFileSaveDialog(owner, path, title);
    else if ((kind & 0xFF) == 0 && g_dic_open_factory) d = g_dic_open_factory(owner, path, title);
    if (!d) d = new CommFileOpenDialog(owner, path, title);
    d->SetFilter(GetResText(setup.filter_id), u'|');
    d->SetFilterIndex(setup.filter_index);
    if (!setup.default_ext.isEmpty()) d->SetDefaultExtension(setup.default_ext.toStdU16String().c_str());
    d->AddFlags(kOfnExplorer | kOfnEnableSizing);
    if (must_exist) d->AddFlags(kOfnFileMustExist);
    d->AcceptDroppedFiles();
    if (help_context) d->SetHelp(GetHelpFilePath(), kHelpContext, help_context);
    if (multi) d->AllowMultiSelect(8192);
    if (kind & 0x100) d->AddFlags(kOfnReadOnly | kOfnNoValidate);
    return d;
}

bool FileDialog(QWidget* owner, int kind, __tnstrW& path, int* name_offset, uint32_t title_id, int help_context,
                bool multi, bool save, bool must_exist) {
    // The dialog works on a copy, because building it may already write a pattern such as "*.txt"
    // into the path, which would otherwise remain after Cancel. The copy is declared first so that
    // it outlives the dialog.
    __tnstrW work = path;
    std::unique_ptr<CommFileDialog> d(MakeFileDialog(owner, kind, work, title_id, help_context, multi, save, must_exist));
    if (!d->Execute()) return false;
    path = work;
    if (name_offset) *name_offset = d->FileOffset();
    return true;
}

bool OpenFileDialog(QWidget* owner, int kind, __tnstrW& path, uint32_t title_id, int help_context, bool save,
                    bool must_exist) {
    return FileDialog(owner, kind, path, nullptr, title_id, help_context, false, save, must_exist);
}

bool OpenFileDialogMulti(QWidget* owner, int kind, tnstrW_vec& list, uint32_t title_id, int help_context) {
    __tnstrW path;
    int offset = 0;
    if (!FileDialog(owner, kind, path, &offset, title_id, help_context, true, false, true)) return false;
    tnstrW_vec chosen;
    SplitFileNames(path, chosen, true, -1);
    for (int i = 0; i < chosen.Count(); ++i) list.Add(chosen.Text(i));
    return true;
}

bool BrowseForFolder(QWidget* owner, __tnstrW& path, uint32_t title_id) {
    QFileDialog d(owner, title_id ? QString::fromUtf16(GetResText(title_id)) : QString());
    d.setObjectName("BrowseForFolder");
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    d.setFileMode(QFileDialog::Directory);
    if (!path.IsEmpty()) d.setDirectory(QString::fromUtf16(path.c_str()));
    if (ExecDialog(&d) != QDialog::Accepted) return false;
    QStringList chosen = d.selectedFiles();
    // Accepting without a folder counts as Cancel, and the caller's path stays.
    if (chosen.isEmpty() || chosen[0].isEmpty()) return false;
    path.AssignWideString(chosen[0].toStdU16String());
    return true;
}
