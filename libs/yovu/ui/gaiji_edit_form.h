// TGaijiEditForm: the editor of a subbook's gaiji conversion table. It
// shows the glyphs of one external-character font of the subbook in a
// grid, the selected glyph magnified, its code, and its replacement text
// as text (edTCode) and as hexadecimal UTF-16 units (edHexText); leaving
// a glyph stores its edit in the table of the shown kind (and, with
// cbFHLink, in the other kind's too). Tables are written to a temporary
// file and renamed over the old one, in the one format both tables need.
//
// HexOfText / TextOfHex: the hexadecimal form of a replacement text.
//
// Ownership: the form owns its book reader (whose tables are the tables
// being edited) and its images. Threads: the GUI thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "engine/epwing.h"
#include "yovu.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace yovu {

// Each unit as four upper-case digits, separated by spaces; after the unit
// that brings the text to 91 characters or more the rest is left out.
std::u16string HexOfText(const std::u16string& text);
// Runs of hex digits separated by spaces, each one unit (kept to 16 bits);
// false for any other character, with the units read so far in `out`.
bool TextOfHex(const std::u16string& hex, std::u16string& out);

class TGaijiGrid;

class TGaijiEditForm : public QDialog {
    Q_OBJECT
public:
    // The file dialogs' stand-in for tests: (save, current path) -> the
    // chosen path, empty for cancel. Null: the real dialogs.
    using PathChooser = std::function<QString(bool save, const QString& current)>;
    static void SetPathChooser(PathChooser chooser);
    // Where the form's message texts come from (the driver's text
    // resource); an empty answer takes the form's own words.
    using TextSource = std::u16string (*)(uint32_t id);
    static void SetTextSource(TextSource source);

    TGaijiEditForm(QWidget* owner, const std::u16string& catalog, const std::u16string& table, EPHelpFunc help,
                   int document);
    ~TGaijiEditForm() override;

    bool OpenCatalog(const std::u16string& catalog);
    bool LoadFontFile(int position);
    void SelectGlyph(int index);
    void LoadTable(const std::u16string& path);
    bool SaveTable();
    // Writes both tables to `path`; false when it cannot be written.
    bool WriteTable(const std::u16string& path, bool pictures, bool hex_fallback);

    int selected() const { return selected_; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    bool modified() const { return modified_; }
    uint16_t GlyphCode(int index) const;
    const GaijiConverter& table(bool wide) const { return wide ? book_.wideTable : book_.narrowTable; }
    const std::u16string& tablePath() const { return table_path_; }

    // Navigation of the grid (the shortcut menu's items).
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TGaijiGrid;
    bool CloseQuery();
    void UpdateCaptions();
    void Status(const QString& text);
    int Message(uint32_t id, unsigned flags, const QString& caption_override = QString());
    bool DeleteWordBefore(QLineEdit* edit);

    std::u16string catalog_;
    std::u16string table_path_;
    std::u16string title_;       // the subbook's title (EB books)
    EPHelpFunc help_ = nullptr;
    int document_ = -1;
    EPWing book_;
    bool open_ = false;
    bool wide_ = true;           // the shown font's kind
    GaijiBitmap font_;
    std::vector<QImage> glyphs_;
    std::vector<std::vector<uint8_t>> glyph_bits_;
    int selected_ = -1;
    bool modified_ = false;
    bool syncing_ = false;

public:
    QLabel* lbCatalogName;
    QComboBox* FileList;
    QLabel *CX, *CY, *FirstCode, *LastCode, *JISCode, *lbStatus;
    QPushButton *btnLoad, *btnSave, *btnCancel, *btnHelp, *btnFont;
    QCheckBox *cbQARN, *cbFHLink;
    QLineEdit *edTCode, *edHexText;
    QWidget* pbMagnify;
    QScrollArea* ScrollBox;
    TGaijiGrid* PaintBox;
    QMenu* ShortcutMenu;
};

// The modal editor as the export GaijiEdit runs it; the parameters are
// read before and written back after.
void RunGaijiEdit(void* owner, const char16_t* catalog, const char16_t* table, EPHelpFunc help,
                  GaijiEditParam* param);

}  // namespace yovu
