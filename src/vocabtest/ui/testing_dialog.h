// TWordTestingDialog: the window in which each question of a vocabulary
// test is asked. It shows or hides the headword and the parts of the entry,
// takes typed answers (spelling, listening), offers the choices of a
// multiple-choice question, gives letter hints, plays the sound, and lets
// the user change the word's memorisation mark and level. Every decision
// leaves the dialog as a modal-result code that the engine reads; the
// dialog never closes between questions, and closing it ends the test.
//
// TWordTestingStdModel / TWordTestingChoiceModel: the engine's testing
// model over the dialog (the dialog is owned by the model; deleting the
// model closes it and gives the owner its input back).
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "vocabtest/testing_model.h"

class JLink;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TJapaFrame;
class WTestDic;

class TWordTestingDialog : public QDialog {
    Q_OBJECT
public:
    // Entry-view parts.
    enum : uint32_t { kPartTranslation = 1, kPartExample = 2, kPartLevel = 4, kPartPronunciation = 8 };

    TWordTestingDialog(QWidget* owner, int test_form, int source, uint32_t hidden_parts);
    ~TWordTestingDialog() override;

    void ResetForNewWord();
    void ShowWord(const std::u16string& word, const Japa& entry, bool remove_symbol);
    void ShowChoices(const std::u16string& word, const Japa& entry, const std::u16string& category,
                     const std::vector<std::u16string>& distractors, int right_index);
    void SetWaiting(bool on);
    void ClearWord();
    void ShowCounter(int number, int limit, int collected);
    void SetSound(JLink* sound) { sound_ = sound; }
    void Play();

    int modal_result() const { return modal_result_; }
    void set_modal_result(int result) { modal_result_ = result; }
    int hint_count() const { return hint_count_; }
    bool answer_right() const { return answer_right_; }
    bool memory_checked() const;
    int level() const;
    QWidget* owner() const { return owner_; }
    TJapaFrame* entry_view() const { return japa_; }
    uint32_t view_flags() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Btn1Click();
    void Btn2Click();
    void Btn3Click();
    void BtnNextClick();
    void ShowParts(uint32_t parts, bool show);
    void OnlyEnabled(QPushButton* button);
    bool TypedEqualsWord() const;
    int FirstDifference() const;
    QString Text(uint32_t id) const;

    QWidget* owner_;
    int form_;
    int source_;
    uint32_t hidden_;
    bool answer_shown_ = false;
    int wrong_tries_ = 0;
    int hint_count_ = -1;
    int right_index_ = -1;
    bool answer_right_ = true;
    int modal_result_ = 0;
    std::u16string word_;  // display form
    JLink* sound_ = nullptr;

    QLabel* lbNumber_;
    QLabel* lbStatus_;
    QLabel* lbStatus2_;
    QWidget* pnlWord_;
    QLineEdit* edWord_;
    QWidget* pnlJapaBase_;
    QWidget* pnlJapa_;
    QLabel* pnlCategory_;
    QGroupBox* rgSelect_;
    QVBoxLayout* selectLayout_;
    std::vector<QRadioButton*> choices_;
    TJapaFrame* japa_;
    QPushButton* btn1_;
    QPushButton* btn2_;
    QPushButton* btn3_;
    QPushButton* btn21_;
    QPushButton* btn22_;
    QPushButton* btnNext_;
    QPushButton* btnEdit_;
    QPushButton* btnDelHist_;
    QPushButton* btnPlay_;
    QGroupBox* grpMemLevel_;
    QCheckBox* cbMemory_;
    QSpinBox* udLevel_;
    QPushButton* btnCancel_;
};

class TWordTestingStdModel : public TWordTestingModel {
public:
    // Takes the dialog; shows it modeless over its owner, which it disables.
    TWordTestingStdModel(TWordTestingDialog* dialog, int source, int test_form, bool remove_symbol, WTestDic* sound);
    ~TWordTestingStdModel() override;

    void Clear() override;
    void SetWaiting(bool on) override;
    void ClearWaitingText() override;
    void SetWord(const std::u16string& word, const Japa& entry) override;
    void SetChoiceWord(const std::u16string& word, const Japa& entry, const std::u16string& category,
                       const std::vector<std::u16string>& distractors) override;
    void ShowCounter(int number, int limit, int collected) override;
    int ModalResult() override;
    void SetModalResult(int result) override;
    bool MemoryChecked() override;
    int Level() override;
    int HintCount() override;
    bool AnswerRight() override;
    void ProcessMessages(bool wait) override;
    bool WindowExists() override;

    TWordTestingDialog* dialog() const { return dialog_; }

protected:
    void LookUpSound(const std::u16string& word);

    QPointer<TWordTestingDialog> dialog_;
    int source_;
    int test_form_;
    bool remove_symbol_;
    WTestDic* sound_dic_;
    std::unique_ptr<Japa> sound_entry_;
    JLink* sound_ = nullptr;
    int right_index_ = -1;
    std::u16string word_;
};

class TWordTestingChoiceModel : public TWordTestingStdModel {
public:
    TWordTestingChoiceModel(TWordTestingDialog* dialog, WTestDic* sound)
        : TWordTestingStdModel(dialog, 0, 3, false, sound) {}
};
