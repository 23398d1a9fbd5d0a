// TConfigFontFrame: the six font pages of the options dialog (Tag 0 the
// common font, 1 headword, 2 pronunciation, 3 translation, 4 example,
// 5 object). All six share the program's one TRChangeFont, which the font
// record in the slot (TTrChangeFont) fills from the view and takes back;
// each loaded page saves only its own item. The background colour and the
// per-group flag are shared by the six pages (so cbUniq has one state over
// them) and taken afresh from the view by the first load of each opening.
//
// The face list holds one face per installed family, vertical faces ("@")
// left out, sorted ignoring case in the user's locale. Sizes are shown in
// points at the screen's vertical resolution (SetFontPageDpi for tests).
//
// TConfigFontDialog: one font page in a small dialog of its own, for a
// caller that edits one item's font (the caller sets the item and installs
// its font record before showing it).
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QStringList>

#include "options/ui/config_dummy_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TColorButton;

// 0: the page's screen (the default); otherwise that many dots per inch.
void SetFontPageDpi(int dpi);
// The face list the pages show (one per family, no "@" faces, sorted).
QStringList FontPageFaces();

class TConfigFontFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigFontFrame(QWidget* parent);
    ~TConfigFontFrame() override;

    void Transfer(bool save) override;
    void SaveSettings() override;
    void Activate() override;
    bool Deactivate() override;
    void InitControls() override;
    bool IsValid() override { return true; }
    bool HasGroupSetting() override { return true; }

    // The vertical dots per inch the sizes are computed with.
    int Dpi() const;
    // Redraws the sample from the controls.
    void DrawSample();

    QCheckBox* cbUseCommon;
    QLabel* lbCommon;
    QFrame* pnlFont;
    QListWidget* lbFontList;
    QComboBox* cbSize;
    QCheckBox* cbBold;
    QCheckBox* cbNormalSize;
    QLabel* lbCharColor;
    QLabel* lbLinkColor;
    QLabel* lbBackColor;
    TColorButton* btnCharColor;
    TColorButton* btnLinkColor;
    TColorButton* btnBackColor;
    QPushButton* btnReset;
    QGroupBox* gbSample;
    QLineEdit* edSample;
    QTimer* DrawTimer;

private:
    void ShowBackColor();
    void btnCharColorClick();
    void btnLinkColorClick();
    void btnBackColorClick();
    void btnResetClick();
    int item_ = 0;
    int charColor_ = -1;
    int linkColor_ = -1;
    QStringList faces_;
};

class TConfigFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TConfigFontDialog(QWidget* owner);
    void SetItem(int item);
    void ShowColorControls(bool show);
    void ShowNormalSize(bool show);
    TConfigFontFrame* Frame() const { return frame_; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TConfigFontFrame* frame_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
