/*
 * Makes link and embedded-file objects from a file prompt or from the clipboard. Two replaceable
 * functions, kept in statics behind Prompt and PathMaker, decide how a file is asked for and how
 * its path is shortened. PasteObject and PasteObjectWithOle both end in PasteDroppedFile, since
 * the OLE kinds are reported as unavailable. Each object takes its number from the dictionary's
 * counter, or 0 without a dictionary.
 */
#include "editing/ui/object_insert.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "desktop/ui/file_dialogs.h"
#include "dictionary/jlink_file.h"
#include "editing/edit_objects.h"
#include "foundation/message_ids.h"
#include "foundation/seams.h"

namespace {

constexpr int kObjectFileKind = 15;

bool DialogPrompt(QWidget* owner, __tnstrW& path) {
    path = u"*.*";
    return OpenFileDialog(owner, kObjectFileKind, path, kMsgObjectFileTitle, 0, false, true);
}

// The static sits inside the function so that it is set up at its first use, whichever caller
// comes first.
ObjectFilePrompt& Prompt() {
    static ObjectFilePrompt prompt = DialogPrompt;
    return prompt;
}

ObjectPathMaker& PathMaker() {
    static ObjectPathMaker maker;
    return maker;
}

// Each call advances the counter, so callers ask for a number only when they are about to make an
// object.
uint32_t NextNumber(DicOwner* dictionary) { return dictionary ? dictionary->IncModifyCount() : 0; }

// The data belongs to the clipboard: read it at once, and neither keep nor delete it.
const QMimeData* ClipboardData() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

ObjectFilePrompt SetObjectFilePrompt(ObjectFilePrompt prompt) {
    ObjectFilePrompt old = std::move(Prompt());
    // Moving the old function out leaves the slot unspecified, so it is refilled in either case.
    Prompt() = prompt ? std::move(prompt) : ObjectFilePrompt(DialogPrompt);
    return old;
}

ObjectPathMaker SetObjectPathMaker(ObjectPathMaker maker) {
    ObjectPathMaker old = std::move(PathMaker());
    PathMaker() = std::move(maker);
    return old;
}

__tnstrW MakeObjectPath(DicOwner* dictionary, const __tnstrW& path) {
    __tnstrW relative;
    // An installed rule replaces the dictionary's own altogether: if it declines, the path stays
    // whole and ShortLinkName is not asked.
    if (PathMaker()) {
        if (PathMaker()(dictionary, path, relative) && !relative.IsEmpty()) return relative;
        return path;
    }
    if (dictionary && dictionary->ShortLinkName(path.c_str(), relative) && !relative.IsEmpty()) return relative;
    return path;
}

// The OLE objects have no server to make or link them: their functions are
// seams that stay at their stand-in for good (the wiring check lists them).
QARN_SEAM("InsertOleObject", [] { return true; });
QARN_SEAM("PasteOleObject", [] { return true; });

JLink* InsertOleObject(QWidget*, DicOwner*) { return nullptr; }

JLink* PasteOleObject(DicOwner*, bool) { return nullptr; }

JLink* InsertFileLink(QWidget* owner, DicOwner* dictionary) {
    __tnstrW path;
    if (!Prompt()(owner, path) || path.IsEmpty()) return nullptr;
    path = MakeObjectPath(dictionary, path);
    return new JLFile(dictionary, path.c_str(), NextNumber(dictionary));
}

// The path goes in as chosen, without MakeObjectPath.
JLink* InsertEmbeddedFile(QWidget* owner, DicOwner* dictionary) {
    __tnstrW path;
    if (!Prompt()(owner, path) || path.IsEmpty()) return nullptr;
    return new JLFileImage(dictionary, path.c_str(), NextNumber(dictionary));
}

JLink* PasteDroppedFile(DicOwner* dictionary) {
    const QMimeData* data = ClipboardData();
    if (!data) return nullptr;
    if (data->hasUrls()) {
        // Addresses that are not local files are passed over, and the first local file ends the
        // loop: of three copied files one is pasted.
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            const std::u16string path = url.toLocalFile().toStdU16String();
            const uint32_t number = NextNumber(dictionary);
            if (IsImageFileName(path.c_str())) return new JLFileImage(dictionary, path.c_str(), number);
            return new JLFile(dictionary, path.c_str(), number);
        }
        // A list without a local file ends here, even if the clipboard also offers a picture.
        return nullptr;
    }
    if (!data->hasImage()) return nullptr;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return nullptr;
    QByteArray png;
    QBuffer buffer(&png);
    // Encoding comes before NextNumber, so a failure uses up no number.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) return nullptr;
    const uint32_t number = NextNumber(dictionary);
    auto* kept = new JLFileImage(dictionary, nullptr, number);
    // Object number 12 is named "Image12.png".
    kept->set_file_name((u"Image" + QString::number(number).toStdU16String() + u".png").c_str());
    auto* bytes = new JLinkObject(reinterpret_cast<const uint8_t*>(png.constData()), uint32_t(png.size()));
    kept->ShareBytes(bytes);
    // The local reference is given up only after kept shares the bytes.
    bytes->Release();
    return kept;
}

JLink* PasteObject(DicOwner* dictionary, int format, int, bool link) {
    // IsObjectKindAvailable tests bit 0 alone; 2 & 1 and 4 & 1 are both 0, so this condition does
    // not hold and the call goes on to PasteDroppedFile.
    if ((!link && (format == -1 || format == 1) && IsObjectKindAvailable(2)) || (link && IsObjectKindAvailable(4)))
        return PasteOleObject(dictionary, link);
    return PasteDroppedFile(dictionary);
}

JLink* PasteObjectWithOle(DicOwner* dictionary, int format, int unused, bool link) {
    // No OLE service to load and bind first: the throw-away item has no part.
    return PasteObject(dictionary, format, unused, link);
}

bool IsObjectKindAvailable(int flags) { return (flags & 1) != 0; }

int CountPasteFormats(bool) {
    const QMimeData* data = ClipboardData();
    return data && data->hasFormat(QStringLiteral("audio/wav")) ? 1 : 0;
}
