/*
 * Keeps one pending command number for the process and a list of object copies that are open in
 * their servers. Records are found either by the OLE item behind the copy, which ItemOf digs out,
 * or by word and dictionary. Erasing a record runs ~EditObj, which deletes the copy, so a pointer
 * from Get dies with its record.
 */
#include "editing/edit_objects.h"

#include <string_view>

#include "dictionary/jlink.h"
#include "dictionary/jlink_ole.h"

namespace {

int g_pending = 0;

// Null both for a null object and for a link of another kind, as dynamic_cast gives null for
// either.
OleItem* ItemOf(JLink* object) {
    auto* ole = dynamic_cast<JLOle*>(object);
    return ole ? ole->item() : nullptr;
}

}  // namespace

int GetPendingObjectCommand() { return g_pending; }
void SetPendingObjectCommand(int command) { g_pending = command; }

int TakePendingObjectCommand() {
    const int command = g_pending;
    g_pending = 0;
    return command;
}

bool IsImageFileName(const char16_t* path) {
    if (!path) return false;
    std::u16string_view p(path);
    const size_t slash = p.find_last_of(u'/');
    // The folders go first, so a dot in them is not taken for the extension: "a.png/readme" has
    // none.
    if (slash != std::u16string_view::npos) p.remove_prefix(slash + 1);
    const size_t dot = p.find_last_of(u'.');
    if (dot == std::u16string_view::npos) return false;
    std::u16string ext(p.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"bmp";
}

EditObj::EditObj(const char16_t* w, JLink* source) : word(w ? w : u"") {
    if (source) object = source->CloneFor(nullptr);
}

EditObj::~EditObj() { delete object; }

int EditObjList::Add(EditObj* record) {
    // Compares addresses, not words; listing one record twice would delete it twice.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == record) return static_cast<int>(i);
    items_.emplace_back(record);
    return Count() - 1;
}

int EditObjList::FindOle(const OleItem* item) const {
    // Without the test of item, a null one would match every record that has no OLE object.
    for (size_t i = 0; i < items_.size(); ++i)
        if (item && ItemOf(items_[i]->object) == item) return static_cast<int>(i);
    return -1;
}

void EditObjList::Remove(const char16_t* word, const DicOwner* dictionary) {
    const std::u16string_view w(word ? word : u"");
    // Runs backwards, so an erase shifts only records already visited.
    for (size_t i = items_.size(); i-- > 0;) {
        const EditObj& r = *items_[i];
        if (r.word != w) continue;
        if (dictionary && (!r.object || r.object->dictionary() != dictionary)) continue;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void EditObjList::RemoveClosed() {
    for (size_t i = items_.size(); i-- > 0;) {
        OleItem* item = ItemOf(items_[i]->object);
        if (item && !item->IsOpened()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
