/*
 * Maps a file extension to the number of its kind, asking the global text list first and the fixed
 * table second, without reading the file.
 */
#include "foundation/file_kinds.h"

#include "foundation/path_utils.h"
#include "foundation/text_extension.h"

namespace {

struct Kind {
    const char16_t* ext;
    int kind;
};
constexpr Kind kKinds[] = {
    {u"bmp", 2},  {u"dib", 2},   {u"rtf", 3},  {u"tif", 4},  {u"tiff", 4}, {u"jpg", 5},  {u"jpeg", 5},
    {u"gif", 6},  {u"mag", 16},  {u"lzh", 128}, {u"wav", 7}, {u"mp3", 7},  {u"wma", 7},  {u"ogg", 7},
    {u"png", 12}, {u"html", 13}, {u"htm", 13}, {u"ico", 14}, {u"wmf", 15}, {u"mpg", 11}, {u"mpeg", 11},
    {u"mp4", 11}, {u"wmv", 11},  {u"avi", 8},  {u"mid", 9},
};

}  // namespace

int GetFileTypeByExtension(const char16_t* path, const char16_t* extension) {
    const char16_t* ext = extension ? extension : GetFileExtPtr(path);
    if (!ext || !*ext) return 0;
    // Text wins over the table: if the list held "rtf", the answer would be 1 instead of 3.
    if (StringListContainsNoCase(GlobalTextExtension(), ext)) return 1;
    for (const Kind& k : kKinds)
        if (SameTextNoCase(ext, k.ext)) return k.kind;
    return 0;
}
