#include "popup/ui/capture/clip_history_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "desktop/associate_execute.h"
#include "desktop/ui/line_edit_dialog.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/seams.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"
#include "platform/spawn.h"
#include "popup/clip_history.h"
#include "popup/ui/capture/cb_capture_impl.h"
#include "popup/ui/capture/text_capture.h"
#include "program/ui/main_window.h"
#include "settings/qn_profile.h"

namespace {

constexpr int kIndexRole = Qt::UserRole;
constexpr int kRowStringRole = Qt::UserRole + 1;

std::function<void(QWidget*)>& SettingsOpener() {
    static std::function<void(QWidget*)> opener;
    return opener;
}

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

std::u16string SkipSpaces(const char16_t* text) {
    while (*text == u' ') ++text;
    return text;
}

// The text a row shows: no leading blanks or TABs, cut to 1024 units, on
// one line.
QString RowDisplay(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    QString shown = Q(text.substr(i, 1024));
    shown.replace(QLatin1String("\r\n"), QString(QChar(0x21B5)));
    shown.replace(QChar('\r'), QChar(0x21B5));
    shown.replace(QChar('\n'), QChar(0x21B5));
    return shown;
}

}  // namespace

QARN_SEAM("TClipHistoryDialog::SetSettingsOpener", [] { return !SettingsOpener(); });

void TClipHistoryDialog::SetSettingsOpener(std::function<void(QWidget*)> opener) {
    SettingsOpener() = std::move(opener);
}

TClipHistoryDialog::TClipHistoryDialog(TClipHistory& history, QWidget* owner) : QDialog(owner), history_(history) {
    setObjectName("ClipHistoryDialog");
    setWindowTitle(QString::fromUtf8("クリップボード履歴"));
    auto* grid = new QGridLayout(this);
    auto* lbSearch = new QLabel(QString::fromUtf8("検索(&E):"), this);
    lbSearch->setObjectName("lbSearch");
    edSearch_ = new QLineEdit(this);
    edSearch_->setObjectName("edSearch");
    lbSearch->setBuddy(edSearch_);
    grid->addWidget(lbSearch, 0, 0);
    grid->addWidget(edSearch_, 0, 1, 1, 3);
    lbHistory_ = new QListWidget(this);
    lbHistory_->setObjectName("lbHistory");
    lbHistory_->setContextMenuPolicy(Qt::CustomContextMenu);
    lbHistory_->setUniformItemSizes(true);
    grid->addWidget(lbHistory_, 1, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnCopy_ = button("btnCopy", "コピー(&C)");
    btnCopy_->setDefault(true);
    btnRecord_ = button("btnRecord", "単語登録(&R)");
    btnDelete_ = button("btnDelete", "削除(&D)");
    btnSetting_ = button("btnSetting", "設定(&S)");
    btnToPSW_ = button("btnToPSW", "&To PSW");
    btnToPSW_->setEnabled(false);
    cbAll_ = new QCheckBox(QString::fromUtf8("すべて選択(&A)"), this);
    cbAll_->setObjectName("cbAll");
    cbAll_->hide();
    buttons->addWidget(cbAll_);
    grid->addLayout(buttons, 2, 0, 1, 4);

    pmHistory_ = new QMenu(this);
    pmHistory_->setObjectName("pmHistory");
    auto item = [&](const char* name, const char* caption, const char* keys, void (TClipHistoryDialog::*slot)()) {
        auto* a = pmHistory_->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        if (keys) {
            a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("miSearchMain", "本体で検索(&S)", nullptr, &TClipHistoryDialog::SearchMain);
    item("miTemplateCopy", "テンプレートコピー(&T)", "Ctrl+Return", &TClipHistoryDialog::TemplateCopy);
    QAction* command = item("miCommand", "コマンドとして実行(&C)", "Alt+Return", &TClipHistoryDialog::ExecuteCommand);
    const bool debug = AppProfile().ReadInteger(u"Common", u"Debug", 0) != 0;
    QAction* openFile = item("miOpenFile", "[DBG] 履歴ファイルを開く(&O)", debug ? "Ctrl+O" : nullptr, nullptr);
    QAction* openTemplate =
        item("miOpenTemplate", "[DBG] テンプレートファイルを開く(&P)", debug ? "Ctrl+Shift+O" : nullptr, nullptr);
    auto open = [this](bool templateFile) {
        const __tnstrW path = templateFile ? history_.TemplateFileName(nullptr) : history_.file()->GetFileName();
        if (path.IsEmpty() || AssociateExecute(this, path.c_str(), 1, true)) accept();
    };
    connect(openFile, &QAction::triggered, this, [open] { open(false); });
    connect(openTemplate, &QAction::triggered, this, [open] { open(true); });
    for (QAction* a : {openFile, openTemplate}) {
        a->setEnabled(debug);
        a->setVisible(debug);
    }
    btnToPSW_->setVisible(debug);
    pmHistory_->addSeparator();
    QAction* help = pmHistory_->addAction(QString::fromUtf8("ヘルプ(&H)"));
    help->setObjectName("miHelp");
    connect(pmHistory_, &QMenu::aboutToShow, this, [this, command] {
        command->setEnabled(lbHistory_->currentRow() >= 0 && !RowText(lbHistory_->currentRow()).empty());
    });
    connect(lbHistory_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmHistory_->popup(lbHistory_->viewport()->mapToGlobal(p)); });

    connect(btnCopy_, &QPushButton::clicked, this, &TClipHistoryDialog::Copy);
    connect(btnRecord_, &QPushButton::clicked, this, &TClipHistoryDialog::Record);
    connect(btnDelete_, &QPushButton::clicked, this, &TClipHistoryDialog::Delete);
    connect(btnSetting_, &QPushButton::clicked, this, [this] {
        if (SettingsOpener()) SettingsOpener()(this);
    });
    connect(cbAll_, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(edSearch_, &QLineEdit::textChanged, this, &TClipHistoryDialog::OnFilterChanged);
    connect(lbHistory_, &QListWidget::itemChanged, this, &TClipHistoryDialog::OnItemChanged);
    connect(lbHistory_, &QListWidget::itemDoubleClicked, this, [this] { Copy(); });
    edSearch_->installEventFilter(this);
    resize(480, 360);
}

void TClipHistoryDialog::showEvent(QShowEvent* event) {
    LoadFormPosByName(u"ClipHistory", this);
    Reload();
    QDialog::showEvent(event);
}

void TClipHistoryDialog::hideEvent(QHideEvent* event) {
    SaveFormPosByName(u"ClipHistory", this);
    QDialog::hideEvent(event);
}

void TClipHistoryDialog::Reload() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    entries_.Clear();
    history_.ReadList(entries_, nullptr, &templates_);
    QApplication::restoreOverrideCursor();
    filter_.clear();
    FillList(u"");
    if (lbHistory_->count() > 0) lbHistory_->setCurrentRow(0);
    UpdateButtons();
}

void TClipHistoryDialog::FillList(const std::u16string& filter) {
    filling_ = true;
    lbHistory_->clear();
    std::unique_ptr<mtFindStr> finder;
    if (!filter.empty()) finder = std::make_unique<mtFindStr>(filter.c_str(), true);
    for (int i = entries_.Count() - 1; i >= 0; --i) {
        const std::u16string text = SkipSpaces(entries_.Text(i));
        if (finder && !finder->FindI(text.c_str(), text.size())) continue;
        auto* row = new QListWidgetItem(RowDisplay(text), lbHistory_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
        row->setData(kIndexRole, i);
        row->setData(kRowStringRole, Q(text.substr(0, 10)) + ":" + QString::number(i));
    }
    filling_ = false;
}

int TClipHistoryDialog::EntryIndex(int row) const {
    const QListWidgetItem* item = lbHistory_->item(row);
    if (!item) return -1;
    const QString s = item->data(kRowStringRole).toString();
    const int colon = s.lastIndexOf(':');
    return colon < 0 ? -1 : s.mid(colon + 1).toInt();
}

std::u16string TClipHistoryDialog::RowText(int row) const {
    const int index = EntryIndex(row);
    return index >= 0 && index < entries_.Count() ? std::u16string(entries_.Text(index)) : std::u16string();
}

void TClipHistoryDialog::UpdateButtons() {
    const bool rows = lbHistory_->count() > 0;
    btnCopy_->setEnabled(rows);
    btnRecord_->setEnabled(rows);
    btnDelete_->setEnabled(rows);
    lbHistory_->setEnabled(!cbAll_->isChecked());
}

void TClipHistoryDialog::OnFilterChanged(const QString& text) {
    const std::u16string filter = U(text);
    if (filter == filter_) return;
    FillList(filter);
    if (!filter.empty() && lbHistory_->count() > 0) lbHistory_->setCurrentRow(0);
    else lbHistory_->setCurrentRow(-1);
    filter_ = filter;
    UpdateButtons();
}

void TClipHistoryDialog::OnItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    const int row = lbHistory_->row(item);
    const bool up = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    const int next = up ? std::max(row - 1, 0) : std::min(row + 1, lbHistory_->count() - 1);
    lbHistory_->setCurrentRow(next);
}

bool TClipHistoryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edSearch_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        switch (key->key()) {
            case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
                QApplication::sendEvent(lbHistory_, event);
                return true;
            case Qt::Key_Home: case Qt::Key_End:
                if (!plain) break;
                QApplication::sendEvent(lbHistory_, event);
                return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<int> TClipHistoryDialog::TargetRows(bool allWhileChecked) const {
    std::vector<int> rows;
    if (allWhileChecked && cbAll_->isChecked()) {
        for (int r = 0; r < lbHistory_->count(); ++r) rows.push_back(r);
        return rows;
    }
    for (int r = 0; r < lbHistory_->count(); ++r)
        if (lbHistory_->item(r)->checkState() == Qt::Checked) rows.push_back(r);
    if (rows.empty() && lbHistory_->currentRow() >= 0) rows.push_back(lbHistory_->currentRow());
    return rows;
}

void TClipHistoryDialog::Copy() {
    const int current = lbHistory_->currentRow();
    if (current < 0) return;
    std::u16string text;
    for (int row : TargetRows(false)) {
        if (!text.empty()) text += u"\r\n";
        text += RowText(row);
    }
    if (EntryIndex(current) < templates_) SkipNextClipHistory();
    if (CopyTextToClipboard(this, text.c_str(), static_cast<int>(text.size()))) {
        accept();
        return;
    }
    ShowMessageBox(this, GetResText(kMsgCopyFailed), nullptr, kMbIconWarning);
}

void TClipHistoryDialog::TemplateCopy() {
    const int current = lbHistory_->currentRow();
    if (current < 0) return;
    const std::u16string text = RowText(current);
    std::u16string expanded = ExpandClipTemplate(this, text);
    if (expanded.empty()) expanded = text;
    CopyTextToClipboard(this, expanded.c_str(), static_cast<int>(expanded.size()));
}

void TClipHistoryDialog::ExecuteCommand() {
    const int current = lbHistory_->currentRow();
    if (current < 0) return;
    const std::u16string text = RowText(current);
    if (text.empty()) return;
    // The text is the one argument of the shell, on the user's command only.
    SpawnRequest request;
    request.argv = {"sh", "-c", U16ToUtf8(text)};
    request.title = "<Processing...in QARN/W>";
    Spawn(request);
    TClipHistory once(history_.file()->GetFileName().c_str());
    once.Add(text.c_str(), nullptr);
    once.Save();
    accept();
}

void TClipHistoryDialog::SearchMain() {
    const int current = lbHistory_->currentRow();
    if (current < 0) return;
    if (TUIMain* main = UIMain()) {
        main->BringToFront();
        main->SetWordText(RowText(current).c_str(), true);
    }
    accept();
}

void TClipHistoryDialog::Record() {
    for (int row : TargetRows(true)) {
        std::u16string word, translation;
        SplitClipRegisterText(RowText(row), &word, &translation);
        Japa entry;
        if (!translation.empty()) entry.translation = translation.c_str();
        if (TUIMain* main = UIMain()) main->EditWord(false, -1, word.c_str(), translation.empty() ? nullptr : &entry, 0, 0);
    }
}

void TClipHistoryDialog::Delete() {
    if (lbHistory_->count() == 0) return;
    const int selected = lbHistory_->currentRow();
    if (cbAll_->isChecked()) {
        history_.Clear();
        entries_.Clear();
        templates_ = 0;
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::vector<int> indexes;
        for (int row : TargetRows(false)) indexes.push_back(EntryIndex(row));
        std::sort(indexes.rbegin(), indexes.rend());
        for (int index : indexes) {
            if (index < 0 || index >= entries_.Count()) continue;
            history_.RemoveText(entries_.Text(index));
            entries_.Delete(index);
            if (index < templates_) --templates_;
        }
        QApplication::restoreOverrideCursor();
    }
    FillList(filter_);
    if (lbHistory_->count() > 0) lbHistory_->setCurrentRow(std::min(selected, lbHistory_->count() - 1));
    UpdateButtons();
}

std::u16string ExpandClipTemplate(QWidget* owner, const std::u16string& text) {
    return ExpandClipTemplateText(text, [owner](const std::u16string& prompt, std::u16string* value) {
        __tnstrW entered(value->c_str());
        if (!InputLineDialog(owner, GetResText(TClipHistoryDialog::kMsgTemplateCaption), entered, 0, prompt.c_str(), 0,
                             false, 0, false, false, nullptr, nullptr))
            return false;
        *value = entered.view();
        return true;
    });
}

QDialog* NewClipHistoryDialog(QWidget* owner) {
    TCBCaptureImpl* capture = TextCapture();
    return capture ? new TClipHistoryDialog(capture->History(), owner) : nullptr;
}
