// Where the searches send their hits besides the page's list, and the nine
// user templates of the template output format.
//
// SearchOutputChoice: target (0 screen only, 1 clipboard, 2 file, 3 Popup
// Search Window, 4 browser), file, format (0, 4, 5, or 8 the user
// template) and template number, as sections "Search" and "SrchHist"
// keep them.
//
// MakeSearchOutput: the sink of a choice, or null for the screen. A bare
// file name is placed in the dictionary folder for the full-text search,
// in the working folder for the history searches. The browser target
// writes a new file in the private temporary folder, made exclusively
// there ("BW" and eight hex digits, ".htm"; the history searches try the
// prefixes "BWA" to "BWZ" after "BW" and then take any free ".tmp" name),
// which the page opens once written and deletes later.
//
// Templates: template i (0 to 8) is "tpl%02d.htm" with i + 1 in the
// working folder (read from the program folder while the working folder
// has none); its display name is the value i of section "Template", else
// item i of the default names.
//
// WriteTemplatePreview writes the first entries of the active group (the
// one SetActiveGroupSource names) through a template into a file.
// ChooseColorDialog: the colour dialog with the 16 custom colours of
// "Common\CustomColorA" to "Common\CustomColorP", written back however it
// ends.
//
// Ownership: the caller owns a sink it is given (delete it after the
// search). Threads: GUI thread.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/strings.h"
#include "render/draw_context.h"

class MultiQarn;
class QWidget;
class SrchOut;
class TSearchSinkOwner;

struct SearchOutputChoice {
    enum : int { kScreen = 0, kClipboard, kFile, kPopupWindow, kBrowser };
    int target = kScreen;
    __tnstrW file;
    int format = 0;
    int templateNumber = 0;
};

inline constexpr int kUserTemplateCount = 9;
inline constexpr int kUserTemplateFormat = 8;

SrchOut* MakeSearchOutput(const SearchOutputChoice& choice, bool history, TSearchSinkOwner* page = nullptr);
// A new empty browser file (see above); false when none can be made.
bool MakeBrowserFile(bool history, __tnstrW& out);

__tnstrW TemplateFileName(int index, bool forWriting);
__tnstrW TemplateDisplayName(int index);
// The file's lines, each followed by a line feed; false (and an empty
// text) when it cannot be read.
bool LoadTemplateText(int index, __tnstrW& text);
// Writes the text as the template's lines into the working folder.
bool SaveTemplateText(int index, const char16_t* text);

using PreviewWriter = std::function<bool(const char16_t* templateText, const char16_t* file, int count)>;
using ActiveGroupSource = std::function<MultiQarn*()>;
void SetActiveGroupSource(ActiveGroupSource source);
bool WriteTemplatePreview(const char16_t* templateText, const char16_t* file, int count);

bool ChooseColorDialog(QWidget* owner, COLORREF& color);
