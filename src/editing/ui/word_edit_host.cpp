#include "editing/ui/word_edit_host.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "editing/ui/word_edit_dialog.h"
#include "groups/multi_qarn.h"
#include "history/custom_history.h"
#include "history/history_main.h"

namespace {
std::function<void(QWidget*, const char16_t*)> g_word_changed;
TTranslationPopup g_no_popup;
TTranslationPopup* g_popup = &g_no_popup;
const QString kTitle = QString::fromUtf8("単語登録");

QWidget* W(void* owner) { return static_cast<QWidget*>(owner); }
QString Display(const char16_t* headword) {
    QString s = QString::fromUtf16(headword);
    const int tab = s.indexOf('\t');
    return tab < 0 ? s : s.mid(tab + 1);
}
}  // namespace

MultiQarn* TJEditorQtHost::ActiveGroup() { return GetUIMainActiveGroup(); }

int TJEditorQtHost::AskMoveOrCopy(void* owner) {
    QMessageBox box(QMessageBox::Question, kTitle, QString::fromUtf8("別の辞書へ移動しますか、コピーしますか?"),
                    QMessageBox::Cancel, W(owner));
    QPushButton* move = box.addButton(QString::fromUtf8("移動"), QMessageBox::AcceptRole);
    QPushButton* copy = box.addButton(QString::fromUtf8("コピー"), QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == move ? 0 : box.clickedButton() == copy ? 1 : -1;
}

void TJEditorQtHost::ShowChanged(int text) {
    const char* message = text == 0x1000022F ? "登録中の単語がさらに変更されました"
                          : text == 0x10000231 ? "登録先の辞書の単語が変更されています"
                                               : "編集中に単語が変更されました";
    QMessageBox::information(nullptr, kTitle, QString::fromUtf8(message));
}

void TJEditorQtHost::ShowActiveError(void* owner) {
    MultiQarn* g = ActiveGroup();
    if (!g) return;
    const int n = g->GetErrorDic();
    const __tnstrW name = n >= 0 && n < g->Count() ? g->HeadingName(n) : __tnstrW(u"");
    ShowError(owner, g->GetError(), name.c_str());
}

void TJEditorQtHost::ShowError(void* owner, int code, const char16_t* argument) {
    QString text = QString::fromUtf8("エラー %1").arg(code);
    if (argument && *argument) text += "\n" + QString::fromUtf16(argument);
    QMessageBox::warning(W(owner), kTitle, text);
}

bool TJEditorQtHost::ConfirmDelete(void* owner, const char16_t* headword, int) {
    return QMessageBox::question(W(owner), kTitle, QString::fromUtf8("「%1」を削除しますか?").arg(Display(headword)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool TJEditorQtHost::ChooseDic(void*, const char16_t*, int* index, int, bool*) {
    // The dictionary choice dialog is not built yet: keep the preselected one.
    return *index >= 0;
}

int TJEditorQtHost::Merge(void*, const char16_t*, int, Japa*) {
    // Without the merge dialog the user's texts replace the stored ones.
    return 1;
}

void TJEditorQtHost::Notify(void* owner, const char16_t* headword) {
    if (g_word_changed) g_word_changed(W(owner), headword);
}

void TJEditorQtHost::RecordHistory(const char16_t* headword, int kind) { EditHistory().Record(headword, kind); }

void SetWordChangedHandler(std::function<void(QWidget*, const char16_t*)> handler) {
    g_word_changed = std::move(handler);
}

TTranslationPopup& TranslationPopup() { return *g_popup; }
void SetTranslationPopup(TTranslationPopup* popup) { g_popup = popup ? popup : &g_no_popup; }

int RegisterPopupWord(const char16_t* text) { return EditWordDialog(nullptr, text, -1, nullptr, false, true); }

void InstallWordEditing() {
    static TJEditorQtHost host;
    SetJEditorHost(&host);
    InstallEditWordDialog();
}
