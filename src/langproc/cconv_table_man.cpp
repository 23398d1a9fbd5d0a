/*
 * Lists the character-code tables of one folder and decodes 8-bit text through a chosen one. The
 * folder string, set at construction, is the path prefix for both listing and loading. Refresh
 * fills the two parallel lists that the index lookups read. Decoding needs no lists: DecodeSample
 * makes a temporary manager on the default folder, loads the table by file name and passes it to
 * DecodeBytes.
 */
#include "langproc/cconv_table_man.h"

#include "foundation/path_utils.h"

__tnstrW DefaultCCTableFolder;

namespace {

bool IsTableFile(const char16_t* name) {
    const char16_t* ext = GetFileExtPtr(name);
    if (!ext || !ext[0]) return false;
    return CompareNoCaseW(ext, u"tbl") == 0 || CompareNoCaseW(ext, u"txt") == 0;
}

}  // namespace

TCConvTableMan::TCConvTableMan(const char16_t* folder_in) {
    const __tnstrW given = folder_in ? __tnstrW(folder_in) : DefaultCCTableFolder;
    // An empty folder is left empty because ListTables tests for that and lists nothing, and
    // LoadTable then takes the file name as the whole path.
    folder = given.IsEmpty() ? given : AddPathSeparator(given.c_str());
}

void TCConvTableMan::ListTables(tnstrW_vec& displayNames_out, tnstrW_vec& fileNames_out) const {
    if (folder.IsEmpty()) return;
    tnstrW_vec names;
    ListFolderFiles(names, folder.c_str(), nullptr);
    for (int i = 0; i < names.Count(); ++i) {
        const char16_t* name = names.Text(i);
        if (!IsTableFile(name)) continue;
        __tnstrW path = folder;
        path.tnstrAppend(name);
        TCCTable probe(path.c_str());
        // Both Adds come after this test, so a file that fails to load or has no name leaves no
        // half entry and the lists stay parallel.
        if (!probe.Load(true) || probe.GetName().IsEmpty()) continue;
        fileNames_out.Add(name);
        displayNames_out.Add(probe.GetName().c_str());
    }
}

void TCConvTableMan::Refresh() {
    displayNames.Clear();
    fileNames.Clear();
    ListTables(displayNames, fileNames);
}

__tnstrW TCConvTableMan::GetFileName(int index) const {
    return index >= 0 && index < fileNames.Count() ? __tnstrW(fileNames.Text(index)) : __tnstrW();
}

int TCConvTableMan::IndexOfFile(const char16_t* fileName) const {
    for (int i = 0; fileName && i < fileNames.Count(); ++i)
        if (CompareNoCaseW(fileNames.Text(i), fileName) == 0) return i;
    return 0;
}

std::unique_ptr<TCCTable> TCConvTableMan::LoadTable(const char16_t* fileName) const {
    if (!fileName || !fileName[0]) return nullptr;
    __tnstrW path = folder;
    path.tnstrAppend(fileName);
    auto table = std::make_unique<TCCTable>(path.c_str());
    if (!table->Load(false)) return nullptr;
    return table;
}

__tnstrW DecodeBytes(const char* text, const TCCTable& table) {
    std::u16string out;
    if (!text) return __tnstrW();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        uint32_t code = *p;
        if (table.IsLeadByte(*p)) {
            // A lead byte forms the high half of the code: 0x82 followed by 0xA0 gives 0x82A0.
            // Testing the successor first keeps the walk from stepping over the terminating NUL.
            if (!p[1]) break;
            code = static_cast<uint32_t>(p[0]) << 8 | p[1];
            p += 2;
        } else {
            ++p;
        }
        if (const uint16_t unit = table.Map(static_cast<char16_t>(code))) out += static_cast<char16_t>(unit);
    }
    return __tnstrW(out);
}

__tnstrW DecodeSample(const char* text, const char16_t* tableFile) {
    std::unique_ptr<TCCTable> table = TCConvTableMan().LoadTable(tableFile);
    if (!table || !text) return __tnstrW();
    return DecodeBytes(text, *table);
}
