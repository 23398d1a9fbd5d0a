/*
 * Collects options in a CommFileDialog and turns them into a QFileDialog the first time Dialog()
 * is called. The caller's result string works both ways: it supplies the initial folder and name,
 * and TakeResult writes the choice back to it, so it must outlive the object. Derived classes add
 * their default flags in Reset, their widgets in Configure and read those widgets back in Finish.
 * The colour chooser at the end stands apart and keeps its custom colours in the profile.
 */
#include "foundation/ui/comm_file_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "desktop/help.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

QString Q(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// Fills the name box with a single dropped file; a drop of several files
// changes nothing.
class DropFiller : public QObject {
public:
    // The dialog is also the QObject parent, so the filter is deleted with it and dialog_ cannot
    // outlive its target.
    explicit DropFiller(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Returning true keeps the watched widget from judging the drag itself. A drag without
            // URLs goes on to the normal handling.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QList<QUrl> urls = drop->mimeData()->urls();
            if (urls.size() == 1 && urls[0].isLocalFile()) {
                if (auto* edit = dialog_->findChild<QLineEdit*>("fileNameEdit")) {
                    edit->setText(urls[0].toLocalFile());
                    edit->selectAll();
                }
            }
            // Every drop is consumed here, even one that leaves the name box alone, so the
            // dialog's own widgets never act on it.
            drop->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog* dialog_;
};

// "text|pattern|text|pattern|" -> "text (pattern)" entries; patterns of
// several globs are separated by ';' in the text and by blanks for Qt.
QStringList ParseFilter(const QString& filter, QChar separator) {
    // "Text|*.txt;*.log|" splits into three parts and yields "Text (*.txt *.log)". The loop needs
    // a full pair, so the empty part after the last separator is left out.
    QStringList parts = filter.split(separator);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        QString pattern = parts[i + 1].trimmed();
        // A pair of two empty parts ends the list, as after a doubled separator; later entries are
        // not read.
        if (text.isEmpty() && pattern.isEmpty()) break;
        QString globs = pattern;
        globs.replace(u';', u' ');
        QString tail = QStringLiteral("(") + pattern + QStringLiteral(")");
        // A text that already ends in its pattern, such as "Text (*.txt;*.log)", has that tail
        // replaced, so the pattern is not shown twice.
        if (!text.endsWith(tail)) text += QStringLiteral(" (") + globs + QStringLiteral(")");
        else text = text.left(text.size() - tail.size()) + QStringLiteral("(") + globs + QStringLiteral(")");
        out << text;
    }
    return out;
}

}  // namespace

CommFileDialog::CommFileDialog(QWidget* owner, __tnstrW& result, const char16_t* title, bool save)
    : owner_(owner), result_(result), title_(Q(title)), save_(save) {}

CommFileDialog::~CommFileDialog() = default;

// Title, default extension and help data survive, but the help flag does not: the Help button
// returns only after another SetHelp. Dropping the dialog makes the next Dialog() call build one
// from the new options.
void CommFileDialog::Reset() {
    flags_ = kOfnLongNames | kOfnHideReadOnly;
    own_flags_ = 0;
    filters_.clear();
    filter_index_ = 1;
    dialog_.reset();
}

void CommFileDialog::AllowMultiSelect(int) { flags_ |= kOfnAllowMultiSelect; }

void CommFileDialog::SetFilter(const char16_t* filter, char16_t separator) {
    QString text = Q(filter);
    if (separator) {
        filters_ = ParseFilter(text, QChar(separator));
    } else {
        QString globs = text;
        filters_ = QStringList{globs.replace(u';', u' ')};
    }
}

void CommFileDialog::SetHelp(const char16_t* help_file, int command, intptr_t data) {
    flags_ |= kOfnShowHelp;
    help_file_ = Q(help_file);
    help_command_ = command;
    help_data_ = data;
}

// Options are read only while building. Once the dialog exists, later setter calls have no effect
// on it until Reset discards it.
QFileDialog* CommFileDialog::Dialog() {
    if (dialog_) return dialog_.get();
    dialog_ = std::make_unique<QFileDialog>(owner_, title_);
    QFileDialog* d = dialog_.get();
    // The lookups below for "fileNameEdit" and "buttonBox", and the layout used by Configure, need
    // the widget version of the dialog.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save_) {
        d->setFileMode(QFileDialog::AnyFile);
        d->setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & kOfnOverwritePrompt));
    } else if (flags_ & kOfnAllowMultiSelect) {
        d->setFileMode(QFileDialog::ExistingFiles);
    } else {
        d->setFileMode((flags_ & kOfnFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!filters_.isEmpty()) {
        d->setNameFilters(filters_);
        // The index counts from 1; with two filters, 2 selects the second, while 0 or 3 falls back
        // to the first.
        int i = filter_index_ >= 1 && filter_index_ <= filters_.size() ? filter_index_ - 1 : 0;
        d->selectNameFilter(filters_[i]);
    }
    if (!default_ext_.isEmpty()) d->setDefaultSuffix(default_ext_);
    QString initial = Q(result_.c_str());
    if (!initial.isEmpty()) {
        // "/d/a.txt" opens folder "/d" with "a.txt" in the name box. "/a.txt" needs the special
        // case, since the text left of its slash is empty, and "/d/" sets only the folder.
        int slash = initial.lastIndexOf(u'/');
        if (slash >= 0) {
            d->setDirectory(slash == 0 ? QStringLiteral("/") : initial.left(slash));
            initial = initial.mid(slash + 1);
        }
        if (!initial.isEmpty()) d->selectFile(initial);
    }
    if (own_flags_ & kAcceptDrop) {
        auto* filler = new DropFiller(d);
        d->setAcceptDrops(true);
        d->installEventFilter(filler);
        // Drag events go to the child under the pointer, so a filter on the dialog alone would
        // miss those over children that accept drops themselves.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w->acceptDrops()) w->installEventFilter(filler);
        }
    }
    if (flags_ & kOfnShowHelp) {
        if (auto* box = d->findChild<QDialogButtonBox*>("buttonBox")) {
            QPushButton* help = box->addButton(QDialogButtonBox::Help);
            help->setObjectName("1038");
            QObject::connect(help, &QPushButton::clicked, d, [this] {
                std::u16string file = help_file_.toStdU16String();
                WinHelpToHtmlHelp(owner_, file.c_str(), help_command_, help_data_);
            });
        }
    }
    // Runs last, so a derived class finds the dialog complete and can append to it.
    Configure(d);
    return d;
}

bool CommFileDialog::TakeResult(bool accepted) {
    QFileDialog* d = Dialog();
    // Finish comes before the test for acceptance, so derived classes read their widgets after a
    // cancel too. The result string changes only on acceptance with at least one file.
    Finish(d, accepted);
    if (!accepted) return false;
    QStringList files = d->selectedFiles();
    if (files.isEmpty()) return false;
    QString text;
    // Choosing "/d/a.txt" and "/d/b.txt" gives "/d|a.txt|b.txt"; a single file keeps its full path
    // even when several were allowed.
    if ((flags_ & kOfnAllowMultiSelect) && files.size() > 1) {
        QString folder = QFileInfo(files[0]).absolutePath();
        text = folder;
        for (const QString& f : files) text += u'|' + QFileInfo(f).fileName();
    } else {
        text = files[0];
    }
    result_.AssignWideString(text.toStdU16String());
    return true;
}

int CommFileDialog::FileOffset() const {
    std::u16string_view s = result_.view();
    size_t bar = s.find(u'|');
    // In "/d|a.txt|b.txt" the answer is 3, the first name after the folder; "/d/a.txt" also gives
    // 3 through its last slash. A bare name gives 0.
    if (bar != std::u16string_view::npos) return static_cast<int>(bar + 1);
    size_t slash = s.rfind(u'/');
    return slash == std::u16string_view::npos ? 0 : static_cast<int>(slash + 1);
}

bool CommFileDialog::Run() {
    QFileDialog* d = Dialog();
    return TakeResult(ExecDialog(d) == QDialog::Accepted);
}

CommFileOpenDialog::CommFileOpenDialog(QWidget* owner, __tnstrW& result, const char16_t* title)
    : CommFileDialog(owner, result, title, false) {
    // A virtual call in a constructor reaches this class's version, not one overridden further
    // down.
    Reset();
}

void CommFileOpenDialog::Reset() {
    // The base must run first: it assigns flags_ outright and would wipe a flag added earlier.
    CommFileDialog::Reset();
    flags_ |= kOfnPathMustExist;
}

CommFileSaveDialog::CommFileSaveDialog(QWidget* owner, __tnstrW& result, const char16_t* title)
    : CommFileDialog(owner, result, title, true) {
    Reset();
}

void CommFileSaveDialog::Reset() {
    CommFileDialog::Reset();
    flags_ |= kOfnPathMustExist | kOfnOverwritePrompt;
}

TTextFileSaveDialog::TTextFileSaveDialog(QWidget* owner, __tnstrW& result, const char16_t* title)
    : CommFileSaveDialog(owner, result, title) {
    // These follow the base constructor because its Reset clears both the drop option and the
    // filters.
    AcceptDroppedFiles();
    SetFilter(GetResText(kMsgTextSaveFilter), u'|');
}

// Codes without an entry of their own, 1 among them, share item 0, which EncodingOfItem turns back
// into 1. An unknown code therefore comes back as 1.
int TTextFileSaveDialog::ItemOfEncoding(int code) {
    switch (code) {
        case 0: return 1;
        case 1201: return 2;
        case 65001: return 3;
        default: return 0;
    }
}

int TTextFileSaveDialog::EncodingOfItem(int item) {
    switch (item) {
        case 1: return 0;
        case 2: return 1201;
        case 3: return 65001;
        default: return 1;
    }
}

bool TTextFileSaveDialog::Execute() {
    // Set before Run, because the suffix is handed over when the dialog is built.
    SetDefaultExtension(rich_text_ ? u"rtf" : u"txt");
    SetTemplate(1548);
    AddFlags(kOfnExplorer | kOfnEnableSizing);
    return Run();
}

void TTextFileSaveDialog::Configure(QFileDialog* dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    auto* label = new QLabel(QString::fromUtf16(u"文字コード(&E):"), dialog);
    label->setObjectName("1549");
    codes_ = new QComboBox(dialog);
    codes_->setObjectName("1550");
    codes_->addItems(QString::fromUtf16(GetResText(kMsgTextEncodings)).split(u'\t'));
    label->setBuddy(codes_);
    codes_->setCurrentIndex(ItemOfEncoding(encoding_));
    // The row goes below the existing ones. Without a grid layout the list still exists, so Finish
    // can read it.
    if (grid) {
        int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(codes_, row, 1);
    }
}

void TTextFileSaveDialog::Finish(QFileDialog*, bool) {
    // codes_ belongs to the current dialog. TakeResult calls Dialog() before Finish, so after a
    // Reset the pointer has been renewed by Configure. The encoding is taken over on Cancel as
    // well.
    if (codes_) encoding_ = EncodingOfItem(codes_->currentIndex());
}

bool ChooseColorDialog(QWidget* owner, QColor* colour) {
    if (!colour) return false;
    int stored[16] = {};
    TRegKey* key = AppProfile().SelectSection(u"Common");
    // When nothing can be read, Qt's present custom colours stay in place.
    bool have = key && key->ReadIntArray(u"CustColors", stored, 16);
    for (int i = 0; i < 16 && have; ++i)
        QColorDialog::setCustomColor(i, QColor(stored[i] & 0xFF, (stored[i] >> 8) & 0xFF, (stored[i] >> 16) & 0xFF));
    QColorDialog d(*colour, owner);
    d.setOption(QColorDialog::DontUseNativeDialog, true);
    bool ok = ExecDialog(&d) == QDialog::Accepted;
    // Custom colours are shared by all QColorDialogs and saved even after Cancel; only the chosen
    // colour depends on OK. Red is the low byte: red 255, green 128, blue 0 is stored as
    // 0x000080FF.
    for (int i = 0; i < 16; ++i) {
        QColor c = QColorDialog::customColor(i);
        stored[i] = c.red() | c.green() << 8 | c.blue() << 16;
    }
    if (key) key->WriteIntArray(u"CustColors", stored, 16);
    if (ok) *colour = d.currentColor();
    return ok;
}
