/*
 * Wraps, links and inserts markup in a text field, reaching it through a TEditHelper built inside
 * each function, so nothing is kept between calls. The selection is the shared input and output:
 * ReplaceSel overwrites it, or simply inserts when it is empty. Unwrapping goes through
 * FirstGroup, and the picture path checks the clipboard before it makes an object.
 */
#include "editing/ui/entry_text_keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "dictionary/jlink.h"
#include "editing/ui/edit_helper.h"
#include "editing/ui/object_insert.h"
#include "foundation/regexp_binding.h"
#include "langproc/word_char.h"

namespace {

std::u16string U(const QString& s) { return s.toStdU16String(); }

// The first group of `pattern` over the whole of `text`, or false.
bool FirstGroup(const std::u16string& text, const char16_t* pattern, std::u16string* group) {
    // No result and a match without groups both count as a failure, and `group` then keeps its old
    // value.
    std::unique_ptr<tnstrW_vec> groups = RegexCapture(text.c_str(), pattern, false);
    if (!groups || groups->Count() < 1) return false;
    *group = (*groups)[0]->ToWideString();
    return true;
}

}  // namespace

__tnstrW HighlightOpenTag() {
    const std::u16string tag = std::u16string(u"<bx") + u" title=\"用例\" bgcolor=\"#ffff00\"" + u">";
    return __tnstrW(tag);
}

void ToggleMemoTag(QWidget* memo, const char16_t* unwrap, const char16_t* open, const char16_t* close) {
    TEditHelper<QWidget> edit(memo);
    if (!edit.IsValid()) return;
    std::u16string s = edit.SelectedText();
    std::u16string inner;
    if (!s.empty() && FirstGroup(s, unwrap, &inner)) {
        edit.ReplaceSel(inner);
        return;
    }
    if (s.empty()) {
        // The word around the caret, by the word characters of the editor.
        int caret = 0, end = 0;
        edit.GetSel(&caret, &end);
        const int lineStart = edit.LineIndex(edit.LineFromChar(caret));
        const std::u16string line = edit.LineText(edit.LineFromChar(caret));
        int at = caret - lineStart;
        // The character right after the caret decides: in a line "a cat" a caret at 2, 3 or 4
        // gives from 2 and to 5, while at 5, the line's end, no word is taken.
        if (at >= 0 && at < static_cast<int>(line.size()) && IsWordChar(line[static_cast<size_t>(at)])) {
            int from = at, to = at;
            while (from > 0 && IsWordChar(line[static_cast<size_t>(from - 1)])) --from;
            while (to < static_cast<int>(line.size()) && IsWordChar(line[static_cast<size_t>(to)])) ++to;
            edit.SetSel(lineStart + from, lineStart + to);
            s = line.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        }
    }
    const std::u16string closeTag(close);
    edit.ReplaceSel(std::u16string(open) + s + closeTag);
    // For an empty pair the caret steps back over the closing tag: after "<b></b>" at the start of
    // the text it goes from 7 to 3.
    if (s.empty()) {
        int caret = 0, end = 0;
        edit.GetSel(&caret, &end);
        edit.SetSel(caret - static_cast<int>(closeTag.size()), caret - static_cast<int>(closeTag.size()));
    }
}

void PasteAsLink(QWidget* control) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText()) return;
    const std::u16string text = U(data->text());
    if (text.empty()) return;
    TEditHelper<QWidget> edit(control);
    if (!edit.IsValid()) return;
    if (!RegexMatch(text.c_str(), u"^\\w+://")) {
        edit.ReplaceSel(text);
        return;
    }
    std::u16string label = edit.SelectedText();
    std::u16string old;
    // Taking only the inner text of a selected link keeps one link from being nested in another.
    if (FirstGroup(label, u"<a href=\".+\">(.+)</a>", &old)) label = old;
    edit.ReplaceSel(u"<a href=\"" + text + u"\">" + (label.empty() ? text : label) + u"</a>");
}

bool ClipboardHoldsPicture() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // An image that comes together with URLs does not count as a picture.
    return data && data->hasImage() && !data->hasUrls();
}

bool PasteImageAsObject(QWidget* memo, DicOwner* dictionary, JLinks* objects) {
    if (!objects || !ClipboardHoldsPicture()) return false;
    JLink* object = PasteObjectWithOle(dictionary, -1, 0, false);
    if (!object) return false;
    __tnstrW name;
    const char16_t* shown = object->GetDisplayName(name);
    const std::u16string tag = u"<img src=\"" + std::u16string(shown ? shown : u"") + u"\">";
    // The tag is built before Add and written after it, so a refused object leaves the memo as it
    // was. A negative result means the list did not take the object, which is then deleted here.
    if (objects->Add(object) < 0) {
        delete object;
        return false;
    }
    TEditHelper<QWidget>(memo).ReplaceSel(tag);
    return true;
}

void InsertDroppedFiles(QWidget* memo, const QStringList& paths, DicOwner* dictionary) {
    TEditHelper<QWidget> edit(memo);
    if (!edit.IsValid()) return;
    for (const QString& path : paths) {
        const __tnstrW stored = MakeObjectPath(dictionary, __tnstrW(U(path).c_str()));
        // The first line replaces the selection, and the others follow it in the order of `paths`.
        edit.ReplaceSel(u"<file:" + stored.ToWideString() + u">\r\n");
    }
}
