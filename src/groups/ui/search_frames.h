// The frames and lists that the search dialogs share.
//
// Part boxes: the search-part combo boxes over one table of (item bits,
// position): headword, translation, example, pronunciation, linked files,
// file-link names, object titles and, at position 7 where a box offers it,
// headword, translation and example together. Setting a value selects the
// position of the same bits, else the first one sharing a bit; reading
// gives the bits of the selected position, -1 for none.
//
// SearchAdvanced: the level and memory-mark limits and the output of a
// search, the values that sections "Search" and "SrchHist" keep under the
// same names.
//
// TSearchOptionFrame: case, regular expression and fuzzy check boxes;
// case and fuzzy exclude each other.
// TSearchAdvLimitFrame: the level range (0 to 15) and the memory-mark
// limit, whose controls exist only while the profile's memory-mark option
// is on.
// TSearchAdvOutputFrame: target, file, format and user template, with the
// enabling and checks of each target.
//
// Ownership: Qt children of their parents. Threads: GUI thread.
#pragma once

#include <QWidget>

#include "groups/search_parameters.h"
#include "groups/ui/search_output.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

inline constexpr int kPartAllPosition = 7;
inline constexpr int kItemHeadTransExample = kItemHeadword | kItemTranslation | kItemExample;

void FillPartCombo(QComboBox* combo, bool withAll);
void SetPartValue(QComboBox* combo, int bits);
int GetPartValue(const QComboBox* combo);

struct SearchAdvanced {
    bool levelFlag = false;
    int level1 = 1;
    int level2 = 15;
    bool memoryFlag = false;
    bool memoryOn = true;
    SearchOutputChoice output;
};
SearchAdvanced AdvancedOf(const SearchWordSettings& settings);
void StoreAdvanced(const SearchAdvanced& advanced, SearchWordSettings& settings);

class TSearchOptionFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSearchOptionFrame(QWidget* parent);
    void Transfer(SearchWordSettings& settings, bool save);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* cbCase_;
    QCheckBox* cbRegular_;
    QCheckBox* cbFuzzy_;
    QLabel* lbDllVersion_;
};

class TSearchAdvLimitFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSearchAdvLimitFrame(QWidget* parent);
    void Transfer(SearchAdvanced& values, bool save);
    // Both levels in range; else the range message and the edit focused.
    bool Validate();

private:
    void UpdateEnabled();

    QCheckBox* cbLevel_;
    QSpinBox* udLevel1_;
    QSpinBox* udLevel2_;
    QCheckBox* cbMemory_ = nullptr;
    QRadioButton* rbMemoryOn_ = nullptr;
    QRadioButton* rbMemoryOff_ = nullptr;
};

class TSearchAdvOutputFrame : public QWidget {
    Q_OBJECT
public:
    // Positions of the format box and the formats they stand for.
    static constexpr int kFormats[4] = {0, 4, 5, kUserTemplateFormat};

    explicit TSearchAdvOutputFrame(QWidget* parent);
    void Transfer(SearchOutputChoice& values, bool save);
    // A file name for the file target; a format other than the first for
    // the clipboard, Popup Search Window and browser targets.
    bool Validate();
    int Target() const;
    void FillTemplates();
    // Shows the selected template's text in a label below the list (hidden
    // by default); it follows the selection and the template editor.
    void ShowTemplateText(bool show);

private:
    void UpdateEnabled();
    void UpdateTemplateText();
    void btnBrowseClick();
    void btnEditClick();

    QComboBox* cbOutput_;
    QLabel* lbFileName_;
    QLineEdit* edOutputFileName_;
    QPushButton* btnBrowse_;
    QComboBox* cbOutputFormat_;
    QComboBox* cbUserTemp_;
    QPushButton* btnEdit_;
    QLabel* lbTemplateText_ = nullptr;
};
