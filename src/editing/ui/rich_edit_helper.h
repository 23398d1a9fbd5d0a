// TRichEditHelper: the rich edit's helper - loading and saving text and RTF
// files, character formats, and automatic links that open through the
// safe opener.
//
// Files: LoadFile reads a file whose first line begins with "{\rtf" and
// that has no byte-order mark (an 8-bit file) as RTF, anything else as
// text (TEditFileHelper::LoadTextFile). The RTF kept is what the editor's
// own commands make (editing/rtf_reader.h); a file that held more loads
// with what it can show and is marked (BeyondSubset), and saving it asks
// first, as does saving a document that gained formatting the RTF does not
// keep (rich text pasted from elsewhere; after the save the editor shows
// only what was written), so that formatting is never dropped silently. SaveFile writes RTF
// in RTF mode, else text in the helper's code and mark; a text in code 1
// (CP932) that holds characters the code page cannot hold asks first as
// well. A save writes a new file beside the old one and renames it over,
// so a failed save leaves the old file whole. Errors: 2 the file cannot be
// opened or created, 4 read or write failure, 5 out of memory; false with
// error 0 when the user chose not to save.
//
// Formats: SetCharFormat and the toggles work on the selection (without
// one, on the format of what is typed next) or on the whole text, and keep
// the control's modified state; they set FormatChanged, which counts as a
// change in RTF mode (IsModified).
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "editing/ui/auto_url.h"
#include "editing/ui/edit_file_helper.h"

class QTextEdit;

// The mask and effect bits of SetCharFormat (a mask bit says which part is
// set; the effect bit, whether it is on).
inline constexpr uint32_t kCfmBold = 0x1;
inline constexpr uint32_t kCfmItalic = 0x2;
inline constexpr uint32_t kCfmUnderline = 0x4;
inline constexpr uint32_t kCfmStrikeOut = 0x8;
inline constexpr uint32_t kCfmBackColor = 0x04000000;
inline constexpr uint32_t kCfmColor = 0x40000000;
inline constexpr uint32_t kCfeBold = 0x1;
inline constexpr uint32_t kCfeItalic = 0x2;
inline constexpr uint32_t kCfeUnderline = 0x4;
inline constexpr uint32_t kCfeStrikeOut = 0x8;
inline constexpr uint32_t kCfeAutoBackColor = 0x04000000;  // no background colour of its own
inline constexpr uint32_t kCfeAutoColor = 0x40000000;      // the default text colour

class TRichEditHelper : public TEditFileHelper {
public:
    explicit TRichEditHelper(QTextEdit* control);
    QTextEdit* RichEdit() const;

    // Also leaves RTF mode.
    void Clear() override;
    // Also clears FormatChanged.
    void ClearModified() override;
    // Modified, or in RTF mode a format changed.
    bool IsModified() override;
    bool SaveFile(const char16_t* path, int* error) override;
    // RTF: the line, column and length are not used; the caret goes to the
    // start.
    bool LoadFile(const char16_t* path, int* error, int line, int column, int length) override;

    // Shows the text's web addresses as links (once per control), answers
    // their notifications' source, and opens a link clicked with the left
    // button (OnLinkNotify) for as long as the control lives.
    TAutoUrl* EnableAutoUrl();
    // A left press on a link of this control: selects the link, opens its
    // text through the safe opener (SafeOpenUrl) and answers true. Any
    // other notification (other buttons, releases, other controls): false.
    bool OnLinkNotify(const TLinkNotify& notify);
    std::u16string GetSelectedText();

    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleStrikeOut();
    // 0x00BBGGRR colours.
    void SetBackColor(uint32_t colour);
    void SetAllBackColor(uint32_t colour);
    // The effect bits (kCfe...) that hold for the whole selection (without
    // one: for what is typed next).
    uint32_t GetSelEffects();
    void SetCharFormat(uint32_t mask, uint32_t effects, uint32_t text_colour, uint32_t back_colour, bool whole);

    // The file loaded was RTF.
    bool RtfMode() const { return rtf_mode_; }
    void SetRtfMode(bool on) { rtf_mode_ = on; }
    bool FormatChanged() const { return format_changed_; }
    void SetFormatChanged(bool changed) { format_changed_ = changed; }
    // The RTF loaded held formatting the editor does not keep.
    bool BeyondSubset() const { return beyond_; }

private:
    void Toggle(uint32_t bit);
    bool LoadRtf(const char16_t* path, int* error);
    // Asks before a save that would lose something; true to go on.
    bool ConfirmSave(const char16_t* path);
    int WriteTextFile(const std::string& path);
    int WriteRtfFile(const std::string& path);

    bool rtf_mode_ = false;
    bool format_changed_ = false;
    bool beyond_ = false;
};
