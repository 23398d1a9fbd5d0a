/*
 * Loads, saves and formats the text of a rich edit control, either as RTF or as plain text.
 * Loading looks at the first line and sets the RTF mode flag, and that flag later decides how a
 * save writes, what it asks first and whether a format change counts as a modification. A save
 * first asks about losses, then writes through a replacement file, and commits it once writing and
 * closing succeeded. The load, question and write steps behind LoadFile and SaveFile use the
 * control without a null check, so they rely on those two having made it. Format commands collect
 * the stretches of one format first and change them afterwards, which keeps the differences
 * between stretches.
 */
#include "editing/ui/rich_edit_helper.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <new>
#include <utility>
#include <vector>

#include "conversion/file_replacement.h"
#include "desktop/safe_open.h"
#include "editing/rtf_reader.h"
#include "editing/rtf_writer.h"
#include "editing/ui/rich_text.h"
#include "foundation/codepage.h"
#include "foundation/error_messages.h"
#include "foundation/file.h"
#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"
#include "foundation/ui/window_helpers.h"

namespace {

// The codes a text save accepts; SaveFile refuses any other with error 4 before it asks the user
// or creates a file.
bool IsKnownCode(int code) { return code == 0 || code == 1 || code == 1201 || code == 65001; }

// Whole file into `bytes`: 0, 2 (cannot open), 4 (read failure) or 5.
int ReadFileBytes(const char16_t* path, std::string* bytes) {
    // Bytes are appended, so the caller passes an empty string. After result 4 or 5 it may hold
    // part of the file and must not be used.
    int fd = Fio().Open(U16ToUtf8(path ? path : u""), kFioRead);
    if (fd < 0) return 2;
    int result = 0;
    try {
        char buffer[65536];
        for (;;) {
            ssize_t n = Fio().Read(fd, buffer, sizeof buffer);
            if (n < 0) {
                result = 4;
                break;
            }
            if (n == 0) break;
            bytes->append(buffer, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        // Caught here rather than in the caller, so that the descriptor is still closed below.
        result = 5;
    }
    Fio().Close(fd);
    return result;
}

// The document's lines: its paragraphs, split at the line breaks inside
// them (U+2028), as a save writes them.
std::vector<std::u16string> DocumentLines(const QTextDocument& document) {
    // A paragraph "ab", U+2028, "cd" followed by a paragraph "ef" gives three lines: "ab", "cd",
    // "ef". An empty paragraph gives an empty line, so blank lines survive a save.
    std::vector<std::u16string> lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        std::u16string line;
        for (QChar c : text) {
            if (c.unicode() == 0x2028) {
                lines.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // line is collected.
                line.clear();
            } else {
                line += static_cast<char16_t>(c.unicode());
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The code points of a text (a lone surrogate counts as one).
std::vector<char32_t> CodePoints(const std::u16string& text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A pair becomes one point and the low half is skipped by the increment: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bound on i + 1 keeps a high surrogate at
        // the end of the text from reading past it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        points.push_back(c);
    }
    return points;
}

// Whether the code page holds every character of the lines: none of them
// comes back as the code page's replacement '?'. (A character that comes
// back as the code page's own form of it - U+301C as U+FF5E in CP932 - is
// held.)
bool CodePageHolds(unsigned code_page, const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) {
        if (line.empty()) continue;
        int n = static_cast<int>(line.size());
        // The first call with no buffer gives the size, the second converts. The text is then
        // converted back, because the loss shows in what returns, not in the byte count.
        int bytes_needed = WideToMultiByte(code_page, line.data(), n, nullptr, 0);
        if (bytes_needed <= 0) return false;
        std::string bytes(static_cast<size_t>(bytes_needed), '\0');
        WideToMultiByte(code_page, line.data(), n, bytes.data(), bytes_needed);
        int units = MultiByteToWide(code_page, bytes.data(), bytes_needed, nullptr, 0);
        std::u16string back(static_cast<size_t>(std::max(units, 0)), u'\0');
        if (units <= 0 || MultiByteToWide(code_page, bytes.data(), bytes_needed, back.data(), units) != units)
            return false;
        std::vector<char32_t> before = CodePoints(line), after = CodePoints(back);
        if (before.size() != after.size()) return false;
        for (size_t i = 0; i < before.size(); ++i)
            if (after[i] == U'?' && before[i] != U'?') return false;
    }
    return true;
}

// The two automatic colour bits are set when the format has no colour of its own, the reverse of
// the other bits, which are set when the property is present.
uint32_t EffectsOf(const QTextCharFormat& f) {
    RtfCharFormat r = ToRtfFormat(f);
    return (r.bold ? kCfeBold : 0) | (r.italic ? kCfeItalic : 0) | (r.underline ? kCfeUnderline : 0) |
           (r.strike ? kCfeStrikeOut : 0) | (r.text_colour ? 0 : kCfeAutoColor) | (r.back_colour ? 0 : kCfeAutoBackColor);
}

struct FormatRange {
    int start;
    int end;
    QTextCharFormat format;
};

// The stretches of one format in [start, end).
std::vector<FormatRange> FormatRanges(const QTextDocument& document, int start, int end) {
    // The formats are copied out before anything changes, because setting a format can split or
    // merge the fragments being walked. A fragment at 10 of length 5 with the range [12, 20) gives
    // [12, 15). Paragraph separators belong to no fragment, so a range holding just a separator
    // gives an empty list.
    std::vector<FormatRange> ranges;
    for (QTextBlock b = document.findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            int a = std::max(f.position(), start);
            int z = std::min(f.position() + f.length(), end);
            if (a < z) ranges.push_back({a, z, f.charFormat()});
        }
    }
    return ranges;
}

}  // namespace

TRichEditHelper::TRichEditHelper(QTextEdit* control) : TEditFileHelper(control) {}

// The cast is valid for the rich kind alone; for other controls the answer is null, which the
// public methods test before they touch the document.
QTextEdit* TRichEditHelper::RichEdit() const { return kind_ == Kind::Rich ? static_cast<QTextEdit*>(Window()) : nullptr; }

void TRichEditHelper::Clear() {
    TEditFileHelper::Clear();
    rtf_mode_ = false;
    beyond_ = false;
}

void TRichEditHelper::ClearModified() {
    TEditFileHelper::ClearModified();
    format_changed_ = false;
}

// The format flag is kept apart from the control's own modified state, so bold applied to a plain
// text file, which cannot store it, does not make the file count as changed.
bool TRichEditHelper::IsModified() { return TEditFileHelper::IsModified() || (rtf_mode_ && format_changed_); }

bool TRichEditHelper::LoadFile(const char16_t* path, int* error, int line, int column, int length) {
    int dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    rtf_mode_ = false;
    beyond_ = false;
    TIFile probe;
    if (!RichEdit() || probe.Open(path, 0) < 0) {
        *error = 2;
        return false;
    }
    bool rtf = false;
    std::u16string first;
    // The five characters compared are "{\rtf". A shorter or empty first line compares unequal and
    // the file is loaded as text.
    if (probe.Bom() == 0 && probe.ReadLine(first) >= 0) rtf = first.compare(0, 5, u"{\\rtf") == 0;
    // The probe is closed before the real load opens the file again from its start.
    probe.Close();
    if (!rtf) return LoadTextFile(path, error, line, column, length);
    rtf_mode_ = true;
    return LoadRtf(path, error);
}

bool TRichEditHelper::LoadRtf(const char16_t* path, int* error) {
    WaitCursor(true);
    std::string bytes;
    *error = ReadFileBytes(path, &bytes);
    // The document is filled after the bytes were read and parsed, so a file that fails at either
    // step leaves the editor's text as it was.
    if (*error == 0) {
        try {
            RtfReadResult read = ReadRtf(bytes);
            if (!read.ok) {
                *error = 4;
            } else {
                QTextEdit* edit = RichEdit();
                edit->setUpdatesEnabled(false);
                RtfToDocument(read.document, edit->document());
                // Resets the format of what is typed next, which could otherwise carry over from
                // the text shown before.
                edit->setCurrentCharFormat(QTextCharFormat());
                edit->setUpdatesEnabled(true);
                beyond_ = read.beyond_subset;
            }
        } catch (const std::bad_alloc&) {
            *error = 5;
        }
    }
    WaitCursor(false);
    if (*error != 0) {
        rtf_mode_ = false;
        return false;
    }
    SetSel(0, 0);
    // Filling the document marks it modified, so the state is cleared after the fill, not before.
    ClearModified();
    Repaint();
    return true;
}

bool TRichEditHelper::ConfirmSave(const char16_t* path) {
    uint32_t question = 0;
    // RTF mode asks about formatting, text mode about characters, and the text check runs for code
    // 1 alone. The round trip covers the whole document, so its cost grows with the text.
    if (rtf_mode_ && (beyond_ || HoldsMoreThanRtf(*RichEdit()->document()))) question = kMsgSaveDropsFormatting;
    else if (!rtf_mode_ && code_ == 1 && !CodePageHolds(kCp932, DocumentLines(*RichEdit()->document())))
        question = kMsgSaveDropsCharacters;
    if (question == 0) return true;
    __tnstrW text = FormatMessageText(question, "w", path ? path : u"");
    // The second button, No, is the default, so pressing Enter without reading does not drop
    // anything.
    int answer = ShowMessageBox(Window(), text, GetResTextDefault(kMsgSaveFileCaption),
                                kMbYesNo | kMbIconWarning | kMbDefButton2);
    return answer == kIdYes;
}

bool TRichEditHelper::SaveFile(const char16_t* path, int* error) {
    int dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    if (!RichEdit() || !path || !path[0]) {
        *error = 2;
        return false;
    }
    if (!rtf_mode_ && !IsKnownCode(code_)) {
        *error = 4;
        return false;
    }
    // Asked before the replacement is prepared, so a No leaves nothing to undo; the error stays 0,
    // which tells the caller this was a choice and not a failure.
    if (!ConfirmSave(path)) return false;
    FileReplacement replacement;
    if (replacement.Prepare(U16ToUtf8(path), false) != 0) {
        *error = 2;
        return false;
    }
    try {
        *error = rtf_mode_ ? WriteRtfFile(replacement.write_path()) : WriteTextFile(replacement.write_path());
    } catch (const std::bad_alloc&) {
        *error = 5;
    }
    // The rename comes after a complete write and close. A failed commit becomes error 4 and takes
    // the same way out as a failed write, through Abandon.
    if (*error == 0 && replacement.Commit() != 0) *error = 4;
    if (*error != 0) {
        replacement.Abandon();
        return false;
    }
    if (rtf_mode_) {
        // The editor now shows what the file holds.
        beyond_ = false;
        QTextDocument* document = RichEdit()->document();
        // Removing the formats that were not written is itself a document change, so the modified
        // state is put back afterwards. With these formats gone, the next save does not ask about
        // them again.
        if (HoldsMoreThanRtf(*document)) {
            const bool was_modified = document->isModified();
            KeepOnlyRtfFormats(document);
            document->setModified(was_modified);
        }
    }
    return true;
}

int TRichEditHelper::WriteTextFile(const std::string& path) {
    TOFile file;
    if (file.Create(Utf8ToU16(path).c_str()) < 0) return 2;
    bool ok = file.SetCodePage(static_cast<unsigned>(code_)) >= 0;
    // The mark has to precede the text. Code 1 gets none even when the flag is set, since the mark
    // belongs to the Unicode encodings.
    if (ok && bom_ && code_ != 1) ok = file.WriteBOM() >= 0;
    std::vector<std::u16string> lines = DocumentLines(*RichEdit()->document());
    for (size_t i = 0; ok && i < lines.size(); ++i) {
        // Breaks go between lines, not after the last: "a", "b" gives one break and no final one,
        // while "a" followed by an empty paragraph ends with a break.
        if (i > 0) ok = file.PutChar(u'\n') >= 0;
        if (ok && !lines[i].empty()) ok = file.WriteText(lines[i].data(), static_cast<int>(lines[i].size())) >= 0;
    }
    // Close stands first in the expression so that it runs even after a failed write; its own
    // failure also fails the save.
    ok = file.Close() >= 0 && ok;
    return ok ? 0 : 4;
}

int TRichEditHelper::WriteRtfFile(const std::string& path) {
    std::string bytes = WriteRtf(DocumentToRtf(*RichEdit()->document()));
    BOFile file;
    if (file.Create(Utf8ToU16(path).c_str()) < 0) return 2;
    bool ok = true;
    // Written in pieces of 1 MiB because Write takes an int length: 2.5 MiB go out as 1, 1 and 0.5
    // MiB.
    for (size_t at = 0; ok && at < bytes.size(); at += 1 << 20) {
        size_t n = std::min(bytes.size() - at, size_t{1} << 20);
        ok = file.Write(bytes.data() + at, static_cast<int>(n)) == 0;
    }
    ok = file.Close() >= 0 && ok;
    return ok ? 0 : 4;
}

TAutoUrl* TRichEditHelper::EnableAutoUrl() {
    QTextEdit* edit = RichEdit();
    if (!edit) return nullptr;
    // A control that already has its detector returns it here, before the connect below; a second
    // connection would open a clicked link twice.
    if (TAutoUrl* existing = TAutoUrl::Of(edit)) return existing;
    TAutoUrl* links = TAutoUrl::Enable(edit);
    // The detector answers its own notifications, so that a click opens
    // the link wherever links are on. A helper of its own refers to the
    // control only: this one may go before the control does.
    QObject::connect(links, &TAutoUrl::LinkNotify, links, [edit](TLinkNotify* notify) {
        TRichEditHelper helper(edit);
        // OnLinkNotify stands on the left so that it runs even when the result is already set; a
        // result set earlier is kept.
        notify->result = helper.OnLinkNotify(*notify) || notify->result;
    });
    return links;
}

bool TRichEditHelper::OnLinkNotify(const TLinkNotify& notify) {
    QTextEdit* edit = RichEdit();
    if (!edit || notify.control != edit || notify.event != QEvent::MouseButtonPress || notify.button != Qt::LeftButton)
        return false;
    // The selection is how the link's text is read: GetSelectedText returns what this line
    // selected.
    SetSel(notify.start, notify.end);
    std::u16string text = GetSelectedText();
    if (!text.empty()) SafeOpenUrl(edit, text.c_str());
    return true;
}

std::u16string TRichEditHelper::GetSelectedText() { return SelectedText(); }

// Works because a property's mask bit and effect bit have the same value. With a selection that is
// bold in part, the common effects lack bold, so the first toggle makes all of it bold and the
// next removes it.
void TRichEditHelper::Toggle(uint32_t bit) {
    SetCharFormat(bit, GetSelEffects() & bit ? 0 : bit, 0, 0, false);
}

void TRichEditHelper::ToggleBold() { Toggle(kCfeBold); }
void TRichEditHelper::ToggleItalic() { Toggle(kCfeItalic); }
void TRichEditHelper::ToggleUnderline() { Toggle(kCfeUnderline); }
void TRichEditHelper::ToggleStrikeOut() { Toggle(kCfeStrikeOut); }
// The effects are 0, without the automatic background bit, so the colour is set rather than
// cleared.
void TRichEditHelper::SetBackColor(uint32_t colour) { SetCharFormat(kCfmBackColor, 0, 0, colour, false); }
void TRichEditHelper::SetAllBackColor(uint32_t colour) { SetCharFormat(kCfmBackColor, 0, 0, colour, true); }

uint32_t TRichEditHelper::GetSelEffects() {
    QTextEdit* edit = RichEdit();
    if (!edit) return 0;
    QTextCursor c = edit->textCursor();
    if (!c.hasSelection()) return EffectsOf(edit->currentCharFormat());
    // Starts with all bits set and keeps those that every stretch has. EffectsOf never yields all
    // 32 bits, so an unchanged value means there was no stretch, and the answer is 0.
    uint32_t effects = ~uint32_t{0};
    for (const FormatRange& r : FormatRanges(*edit->document(), c.selectionStart(), c.selectionEnd()))
        effects &= EffectsOf(r.format);
    return effects == ~uint32_t{0} ? 0 : effects;
}

void TRichEditHelper::SetCharFormat(uint32_t mask, uint32_t effects, uint32_t text_colour, uint32_t back_colour,
                                    bool whole) {
    QTextEdit* edit = RichEdit();
    if (!edit) return;
    // Works on a copy of the format and touches just the properties named in the mask. Mask bold
    // with effects 0 sets normal weight and leaves italic and the colours alone.
    auto apply = [&](QTextCharFormat f) {
        if (mask & kCfmBold) f.setFontWeight(effects & kCfeBold ? QFont::Bold : QFont::Normal);
        if (mask & kCfmItalic) f.setFontItalic(effects & kCfeItalic);
        if (mask & kCfmUnderline) f.setFontUnderline(effects & kCfeUnderline);
        if (mask & kCfmStrikeOut) f.setFontStrikeOut(effects & kCfeStrikeOut);
        if (mask & kCfmColor) {
            if (effects & kCfeAutoColor) f.clearForeground();
            else f.setForeground(ColorOf(text_colour));
        }
        if (mask & kCfmBackColor) {
            if (effects & kCfeAutoBackColor) f.clearBackground();
            else f.setBackground(ColorOf(back_colour));
        }
        return f;
    };
    QTextDocument* document = edit->document();
    const bool was_modified = document->isModified();
    QTextCursor selection = edit->textCursor();
    if (whole || selection.hasSelection()) {
        int start = whole ? 0 : selection.selectionStart();
        int end = whole ? TextLength() : selection.selectionEnd();
        QTextCursor c(document);
        // The edit block makes the changes to all stretches a single undo step.
        c.beginEditBlock();
        for (const FormatRange& r : FormatRanges(*document, start, end)) {
            c.setPosition(r.start);
            c.setPosition(r.end, QTextCursor::KeepAnchor);
            // Each stretch gets its own format with the change applied; one format for the whole
            // range would wipe out the differences between stretches.
            c.setCharFormat(apply(r.format));
        }
        c.endEditBlock();
    }
    // Without a selection the format of what is typed next changes too
    // (with one, setCurrentCharFormat would flatten the selection).
    if (!selection.hasSelection()) edit->setCurrentCharFormat(apply(edit->currentCharFormat()));
    // Applying formats marks the document modified; the earlier state is restored and the change
    // recorded in the flag below, which IsModified counts in RTF mode.
    document->setModified(was_modified);
    format_changed_ = true;
}
