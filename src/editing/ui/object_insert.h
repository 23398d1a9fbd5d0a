// The object insertion functions: each makes one new object of an entry for
// a dictionary from a user choice or from the clipboard, numbered by the
// dictionary's counter. The caller owns the answer (null: nothing made);
// none adds it to an entry.
//
// The clipboard's forms: a file list is text/uri-list (local files only), a
// sound is audio/wav, a picture the clipboard image. There is no OLE service
// on this system: the OLE functions answer null and the OLE kinds are never
// available. In its place, a clipboard that holds a picture and no file list
// pastes it as a kept PNG file "Image<object number>.png", so that pasting a
// picture into an entry works without OLE.
//
// Threads: the GUI thread.
#pragma once

#include <functional>

#include "foundation/strings.h"

class DicOwner;
class JLink;
class QWidget;

JLink* InsertOleObject(QWidget* owner, DicOwner* dictionary);
JLink* PasteOleObject(DicOwner* dictionary, bool link);
// The file-open dialog; the chosen path becomes relative when it lies in
// one of the dictionary's object folders.
JLink* InsertFileLink(QWidget* owner, DicOwner* dictionary);
// The file-open dialog; the chosen file is kept inside the object.
JLink* InsertEmbeddedFile(QWidget* owner, DicOwner* dictionary);
// The first file of the clipboard's file list (kept when it is a picture,
// else linked by its full path); without a file list, the clipboard's
// picture as a kept PNG.
JLink* PasteDroppedFile(DicOwner* dictionary);
JLink* PasteObject(DicOwner* dictionary, int format, int unused, bool link);
JLink* PasteObjectWithOle(DicOwner* dictionary, int format, int unused, bool link);
// Bit 0: always; bit 1: OLE embedded data; bit 2: an OLE link.
bool IsObjectKindAvailable(int flags);
// OLE forms on offer (none here) plus 1 when the clipboard holds a sound.
int CountPasteFormats(bool link);

// What InsertFileLink and InsertEmbeddedFile ask the user: the program's
// file-open dialog until replaced (tests answer for the user). False when
// cancelled. Answers the previous prompt; an empty one restores the dialog.
using ObjectFilePrompt = std::function<bool(QWidget* owner, __tnstrW& path)>;
ObjectFilePrompt SetObjectFilePrompt(ObjectFilePrompt prompt);
// The object-folder rule of InsertFileLink: writes the shorter relative
// path and answers true when `path` lies inside one of the dictionary's
// object folders. Until a rule is installed the dictionary's own
// (DicOwner::ShortLinkName: its folder, its link folder, the global one).
using ObjectPathMaker = std::function<bool(DicOwner* dictionary, const __tnstrW& path, __tnstrW& relative)>;
ObjectPathMaker SetObjectPathMaker(ObjectPathMaker maker);
// The path as the installed rule makes it for the dictionary: the relative
// form inside an object folder, else the path as it is.
__tnstrW MakeObjectPath(DicOwner* dictionary, const __tnstrW& path);
