/*
 * Runs the word tests on the active group, the history and the bookmarks. Each entry point loads
 * its settings, shows a dialog, builds a word source, runs a TWordTest on it and stores the
 * settings; leaving a settings dialog with Cancel ends the call before the test and the store.
 * TQtWordTestServices supplies the windows, messages and cursor the test asks for, unless the
 * caller passes its own services. The active group comes from a replaceable provider.
 */
#include "vocabtest/ui/exec_word_test.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <memory>
#include <vector>

#include "editing/word_editor.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "groups/ui/dic_select_frame.h"
#include "history/bookmark_man.h"
#include "history/word_history.h"
#include "popup/ui/popup_services.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_window.h"
#include "vocabtest/ui/config_dialogs.h"
#include "vocabtest/ui/config_wizard.h"
#include "vocabtest/ui/result_dialogs.h"
#include "vocabtest/ui/source_dialogs.h"
#include "vocabtest/ui/testing_dialog.h"
#include "vocabtest/word_source.h"
#include "vocabtest/wtest_setting.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr uint32_t kMsgHistoryUnreadable = 0x100002A4;
constexpr uint32_t kMsgHistoryEmpty = 0x100002A3;

// The main window's word-list engine, or null.
Squre* ActiveSqure() {
    // A null main window or word list gives a null engine, so callers have one pointer to test.
    TUIMain* main = UIMain();
    TSquareIF* square = main ? main->GetSquareIF() : nullptr;
    return square ? square->Engine() : nullptr;
}

WordTestGroupProvider& Provider() {
    // The lambda runs on each call, so it follows changes of the active group. The name stays
    // empty without an engine or a group on it.
    static WordTestGroupProvider provider = [] {
        TWordTestGroup g;
        g.group = GetActiveDicGroup();
        Squre* engine = ActiveSqure();
        if (engine && engine->dicGroup) g.name = engine->dicGroup->name.ToWideString();
        return g;
    };
    return provider;
}

void ShowQarnMessage(QWidget* owner, const char16_t* text) {
    ShowMessageBox(owner, text, u"QARN", kMbOk | kMbIconWarning);
}

}  // namespace

WordTestGroupProvider SetWordTestGroupProvider(WordTestGroupProvider provider) {
    WordTestGroupProvider old = Provider();
    Provider() = std::move(provider);
    return old;
}

// --- services ---------------------------------------------------------------------

uint32_t TQtWordTestServices::HiddenParts() {
    // Items of the word list: 3 pronunciation, 4 level, 6 example.
    const Squre* engine = ActiveSqure();
    const TSquItemView* view = engine ? engine->itemView : nullptr;
    // Without a view nothing is hidden. Otherwise each invisible item adds its flag: with 4 and 6
    // invisible the result is kPartLevel | kPartExample.
    if (!view) return 0;
    uint32_t hidden = 0;
    if (!view->IsVisible(3)) hidden |= TWordTestingDialog::kPartPronunciation;
    if (!view->IsVisible(4)) hidden |= TWordTestingDialog::kPartLevel;
    if (!view->IsVisible(6)) hidden |= TWordTestingDialog::kPartExample;
    return hidden;
}

std::unique_ptr<TWordTestingModel> TQtWordTestServices::NewModel(const WTestSetting& s, WTestDic* sound, bool choice) {
    // Form and source are overridden for a choice test, so that the dialog fits the
    // TWordTestingChoiceModel whatever s holds.
    auto* dialog = new TWordTestingDialog(owner_, choice ? WTestSetting::kChoice : s.TestForm,
                                          choice ? WTestSetting::kFromGroup : s.Source, HiddenParts());
    if (choice) return std::make_unique<TWordTestingChoiceModel>(dialog, sound);
    return std::make_unique<TWordTestingStdModel>(dialog, s.Source, s.TestForm, s.RemoveSymbol, sound);
}

int TQtWordTestServices::ShowResult(const TWordTestResult& result) {
    TWordTestResDialog dialog(owner_, result);
    return ExecDialog(&dialog);
}

int TQtWordTestServices::ShowChoiceResult(const TWordTestResult& result) {
    TWordTestChoiceResDialog dialog(owner_, result);
    return ExecDialog(&dialog);
}

int TQtWordTestServices::EditWord(const char16_t* word) { return EditWordDialog(owner_, word, -1, nullptr, false, false); }

void TQtWordTestServices::ShowMessage(uint32_t text_id, uint32_t caption_id, unsigned flags) {
    ShowMessageById(owner_, text_id, caption_id, flags);
}

void TQtWordTestServices::ShowError(int code, const char16_t* argument) {
    ShowErrorMessage(owner_, code, argument, nullptr);
}

void TQtWordTestServices::ShowDicError(Qarn* dictionary) {
    if (dictionary) ShowErrorMessage(owner_, dictionary->error(), dictionary->GetFileName(), nullptr);
}

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor remains.
void TQtWordTestServices::SetBusyCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

DicSet TQtWordTestServices::GroupWideSelection() {
    const DicSelection& record = DicSelectRecord();
    return record.all ? DicSet::All() : record.mask;
}

// --- entry points ------------------------------------------------------------------

void ExecWordTest(QWidget* owner, bool wizard, TWordTestServices* services) {
    // Declared at function level so that the fallback outlives everything that uses the services
    // pointer.
    TQtWordTestServices own(owner);
    if (!services) services = &own;
    // Provider() returns the function and the second pair of parentheses calls it. The result is
    // kept so that load and store use the same group name even if the active group changes
    // meanwhile.
    const TWordTestGroup active = Provider()();
    WTestSetting& s = GroupTestSetting();
    LoadGroupTestSetting(s, active.name.c_str());
    if (wizard) {
        TWTestCfgWzdDialog dialog(owner);
        ExecDialog(&dialog);
    } else {
        TWordTestConfigDialog dialog(owner, &s);
        if (ExecDialog(&dialog) != QDialog::Accepted) return;
    }
    {
        // Declared before the test, the source is destroyed after it, and the block ends both
        // before the settings are stored.
        TWSearchDic source(active.group, nullptr);
        TWordTest test(services, &s, &source);
        test.Run();
    }
    StoreGroupTestSetting(s, active.name.c_str());
}

void ExecWordTestHistory(QWidget* owner, TWordTestServices* services) {
    TQtWordTestServices own(owner);
    if (!services) services = &own;
    WTestSetting& s = HistoryTestSetting();
    LoadHistoryTestSetting(s);
    // The dialog edits this copy, so Cancel leaves the shared settings as loaded. flag carries
    // DelHist here and OnlyMarked in the bookmark test.
    TWordTestSourceValues values{s.TestForm, s.Number, s.DelHist != 0, s.Random};
    {
        TWordTestHistoryDialog dialog(owner, &values);
        if (ExecDialog(&dialog) != QDialog::Accepted) return;
    }
    s.TestForm = values.test_form;
    s.Number = values.number;
    s.DelHist = values.flag ? 1 : 0;
    s.Random = values.random;
    TWordHistory list;
    // An unreadable or empty history only shows a message, and the chosen settings are still
    // stored at the end.
    if (!list.ReadHistory(true, false, 0)) {
        ShowQarnMessage(owner, GetResTextDefault(kMsgHistoryUnreadable));
    } else if (list.Count() == 0) {
        ShowQarnMessage(owner, GetResTextDefault(kMsgHistoryEmpty));
    } else {
        std::vector<std::pair<int, std::u16string>> counted;
        for (int i = 0; i < list.Count(); ++i) counted.emplace_back(list[i]->count, list[i]->text.ToWideString());
        // Higher counts come first, and the stable sort keeps the history order among equals: a
        // with 2, b with 5 and c with 2 become b, a, c.
        std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::u16string> words;
        for (auto& c : counted) words.push_back(std::move(c.second));
        // words is passed by address and has to stay alive while the source is used.
        TWSearchDicHist source(Provider()().group, nullptr, &words);
        TWordTest test(services, &s, &source);
        test.Run();
    }
    StoreHistoryTestSetting(s);
}

void ExecWordTestBookmark(QWidget* owner, TWordTestServices* services) {
    TQtWordTestServices own(owner);
    if (!services) services = &own;
    WTestSetting& s = BookmarkTestSetting();
    LoadBookmarkTestSetting(s);
    // Random has no part here: a fixed 0 goes in and the result is not copied back.
    TWordTestSourceValues values{s.TestForm, s.Number, s.OnlyMarked, 0};
    {
        TWordTestBookmarkDialog dialog(owner, &values);
        if (ExecDialog(&dialog) != QDialog::Accepted) return;
    }
    s.TestForm = values.test_form;
    s.Number = values.number;
    s.OnlyMarked = values.flag;
    BookmarkMan().Load();
    tnstrW_vec collected;
    BookmarkMan().GetWords(collected, s.OnlyMarked);
    std::vector<std::u16string> words;
    for (int i = 0; i < collected.Count(); ++i) {
        std::u16string w = collected[i]->ToWideString();
        // Keeps the first occurrence of each exact spelling, so a, b, a becomes a, b and the order
        // is preserved. The search is linear in the words kept.
        if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(std::move(w));
    }
    if (words.empty()) {
        ShowQarnMessage(owner, u"単語帳に該当する単語がありません");
    } else {
        TWSearchDicBM source(Provider()().group, nullptr, &words);
        TWordTest test(services, &s, &source);
        test.Run();
    }
    StoreBookmarkTestSetting(s);
}

void InstallWordTests() {
    TWordTestCommands commands;
    // A null services pointer makes each entry point use its own TQtWordTestServices.
    commands.group = [](QWidget* owner, bool wizard) { ExecWordTest(owner, wizard, nullptr); };
    commands.history = [](QWidget* owner) { ExecWordTestHistory(owner, nullptr); };
    commands.bookmark = [](QWidget* owner) { ExecWordTestBookmark(owner, nullptr); };
    SetWordTestCommands(commands);
}
