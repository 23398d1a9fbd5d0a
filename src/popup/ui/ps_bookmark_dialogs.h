// The text-bookmark dialogs of the Popup Search Window.
//
// TPSBookmarkPropDialog asks for a bookmark's colour and comment and shows
// its text. Colours are screen colours (0x00BBGGRR); callers store them with
// SwapRedBlue. It does not touch the bookmark store.
//
// TPSBookmarkDialog lists the bookmarks of the current text file, or of
// every file of the bookmark file, and offers jump, edit, copy, delete, a
// pop-up search of the bookmark's text and opening the bookmark file. It
// keeps the store open while it exists. A failed edit or delete shows the
// error and leaves the row as stored.
//
// Ownership: modal dialogs, made and deleted by their caller.
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "popup/ps_bookmark.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
struct TDirectPopup;

struct TPSBookmarkColour {
    const char* name;
    uint32_t screen;
};
// "Red", "Green", "Blue", "Cyan", "Yellow", "Magenta".
const std::vector<TPSBookmarkColour>& PSBookmarkColours();

class TPSBookmarkPropDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPSBookmarkPropDialog(QWidget* owner);
    void SetColour(uint32_t screen) { colour_ = screen; }
    void SetText(const std::u16string& text);
    void SetComment(const std::u16string& comment);
    // The choice after OK.
    uint32_t Colour() const;
    std::u16string Comment() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    uint32_t colour_ = 0x008080FF;
    QLineEdit* edText_;
    QComboBox* cbColor_;
    QPlainTextEdit* edComment_;
};

class TPSBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPSBookmarkDialog(QWidget* owner);
    ~TPSBookmarkDialog() override;

    void SetCurrentFile(const std::u16string& full_path) { currentFile_ = full_path; }
    void SetInitialPosition(int position) { initialPosition_ = position; }
    const std::u16string& CurrentFile() const { return currentFile_; }
    int JumpPosition() const { return jumpPosition_; }
    int JumpLength() const { return jumpLength_; }
    bool Changed() const { return changed_; }

    // The commands (also the menu's).
    void Jump();
    void Edit();
    void Copy();
    void Delete();
    // A pop-up search of the selected bookmark's text.
    void PopupSearch();
    void SwitchView();
    void BuildRows();
    // Row of a file (portable or full path) and position; -1 when none.
    int FindRow(const std::u16string& file, int position) const;
    static bool& AllFilesView();
    QListWidget* List() const { return lbList_; }

    // The property dialog the edit opens; tests replace it.
    using PropRunner = std::function<bool(QWidget*, const TPSBMItem&, uint32_t* colour, std::u16string* comment)>;
    static void SetPropRunner(PropRunner runner);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        int file = -1;  // index into files_
        int item = -1;  // -1: a header row
    };
    TPSBMItem* SelectedItem(int* file = nullptr);
    // The rows and list items from files_ and items_.
    void FillRows();

    QListWidget* lbList_;
    std::u16string currentFile_;
    int initialPosition_ = -1;
    int jumpPosition_ = -1;
    int jumpLength_ = 0;
    bool changed_ = false;
    // Portable paths and their bookmarks (colours in screen form); the
    // single-file view holds the current file alone.
    std::vector<std::u16string> files_;
    std::vector<std::vector<TPSBMItem>> items_;
    std::vector<Row> rows_;
    std::unique_ptr<TDirectPopup> launch_;  // made on first use
};
