// Fuzz target: the stored forms of the objects that refer to files and of
// OLE objects (kinds 2, 5 and 1), and the search inside linked files over
// arbitrary field bytes. The first input byte chooses the kind and whether
// the field counts as compressed; the rest is the stored form (or field).
// Each form is read, written back into a buffer of exactly its stored size,
// read again and written again (which must give the same bytes), cloned
// into another dictionary and offered as a prefix; then the field goes to
// SearchLinkedFileField. Nothing outside is started: the program folder is
// an empty folder, so the document dispatcher is missing (tried once).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "dictionary/linked_file_search.h"
#include "dictionary/record_cursor.h"
#include "foundation/debug_trace.h"
#include "foundation/folders.h"

namespace {

class Owner : public DicOwner {
public:
    uint32_t IncModifyCount() override { return counter++; }
    uint64_t RecordRoom() const override { return 1 << 20; }
    uint32_t counter = 1;
};

std::unique_ptr<JLink> Make(uint8_t kind, DicOwner* owner) {
    if (kind == 1) return std::make_unique<JLOle>(owner, nullptr);
    if (kind == 2) return std::make_unique<JLFile>(owner, nullptr, 0);
    return std::make_unique<JLFileImage>(owner, nullptr, 0);
}

std::vector<uint8_t> Write(JLink& link) {
    const uint32_t size = link.GetStoredSize();
    // Exactly the room asked for, so that a write past it is seen.
    std::unique_ptr<uint8_t[]> room(new uint8_t[size ? size : 1]);
    uint8_t* end = link.WriteStored(room.get(), size);
    if (!end) return {};
    if (end > room.get() + size) __builtin_trap();
    return std::vector<uint8_t>(room.get(), end);
}

std::string& Folder() {
    static std::string folder;
    return folder;
}

bool Setup() {
    SetDebugTraceSink(nullptr);
    char pattern[] = "/tmp/qarn-fuzz-linked-XXXXXX";
    if (const char* dir = mkdtemp(pattern)) {
        Folder() = dir;
        // The private folder goes with the run.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        const std::string program = std::string(dir) + "/program";
        SetProgramPath(std::u16string(program.begin(), program.end()).c_str());
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    static const uint8_t kKinds[] = {1, 2, 5};
    const uint8_t kind = kKinds[data[0] % 3];
    const uint8_t type = data[0] & 0x40;
    const uint32_t count = static_cast<uint32_t>(size - 1);
    // An exact copy: a read past the form is a finding.
    std::unique_ptr<uint8_t[]> form(new uint8_t[count ? count : 1]);
    if (count) std::memcpy(form.get(), data + 1, count);

    Owner one, other;
    {
        std::unique_ptr<JLink> link = Make(kind, &one);
        link->ReadStored(form.get(), count);
        const std::vector<uint8_t> first = Write(*link);
        if (!first.empty()) {
            std::unique_ptr<JLink> again = Make(kind, &other);
            again->ReadStored(first.data(), static_cast<uint32_t>(first.size()));
            again->SetId(link->id());
            if (Write(*again) != first) __builtin_trap();
        }
        std::unique_ptr<JLink> clone(link->CloneFor(&other));
        if (clone) Write(*clone);
        std::unique_ptr<JLink> lazy = Make(kind, &one);
        lazy->TakeOverPrefix(form.get(), count / 2);
        Write(*lazy);
        __tnstrW name;
        link->GetDisplayName(name);
    }
    AllSearchParam cursor;
    cursor.Init(u"needle", kSelectFileContents, nullptr, nullptr);
    // The field: the kind byte, then the form (or a compressed field).
    std::unique_ptr<uint8_t[]> field(new uint8_t[count + 1]);
    field[0] = kind;
    if (count) std::memcpy(field.get() + 1, form.get(), count);
    SearchLinkedFileField(&one, &cursor, type ? form.get() : field.get(), type, type ? count : count + 1);
    return 0;
}
