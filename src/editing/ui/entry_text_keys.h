// The editing conveniences of an entry's text fields, shared by the word
// edit dialog and the merge dialog:
//
// ToggleMemoTag: a selection that matches the unwrap pattern as a whole
// loses its tags (the pattern's first group replaces it); otherwise the
// selection, or without one the word at the caret, is wrapped in the two
// tags. With neither, the empty pair is inserted with the caret between.
// The patterns go through the regular-expression library (RegexCapture);
// without the library nothing is unwrapped.
//
// PasteAsLink: the clipboard's text; a URL ("scheme://...") becomes a link
// whose text is the selection (or, for a selected link, its link text, or
// the URL itself when there is none).
//
// PasteImageAsObject: the clipboard's picture as a new object of the
// dictionary appended to `objects`, and an image tag naming it in place of
// the memo's selection. False (nothing changed) when the clipboard holds
// no picture or no object could be made.
//
// InsertDroppedFiles: one "<file:path>" line per file at the memo's
// selection, the path made relative to the dictionary's object folders.
//
// Threads: the GUI thread.
#pragma once

#include <QStringList>

#include "foundation/strings.h"

class DicOwner;
class JLinks;
class QWidget;

// The tags of the key table.
inline constexpr const char16_t* kBoldUnwrap = u"^<b>(.*)</b>$";
inline constexpr const char16_t* kItalicUnwrap = u"^<i>(.*)</i>$";
inline constexpr const char16_t* kUnderlineUnwrap = u"^<u>(.*)</u>$";
inline constexpr const char16_t* kExampleUnwrap = u"^<ex[^>]*>(.*)</ex>$";
inline constexpr const char16_t* kHighlightUnwrap = u"^<bx[^>]*>(.*)</bx>$";
// The example-highlight tag: "<bx", its attributes and ">".
__tnstrW HighlightOpenTag();

void ToggleMemoTag(QWidget* memo, const char16_t* unwrap, const char16_t* open, const char16_t* close);
void PasteAsLink(QWidget* edit);
bool ClipboardHoldsPicture();
bool PasteImageAsObject(QWidget* memo, DicOwner* dictionary, JLinks* objects);
void InsertDroppedFiles(QWidget* memo, const QStringList& paths, DicOwner* dictionary);
