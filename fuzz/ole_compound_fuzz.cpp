// Fuzz target: one input is an OLE object's image as a host hands it to
// the OLE service: the compound-file reader checks it, the object streams
// are read from it, and every stream of an accepted image is read whole.
// Any crash, sanitizer report, leak or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ole_compound.h"
#include "engine/ole_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yovu::ObjectInfo info;
    yovu::ReadObjectImage(data, size, 1, info);
    yovu::CompoundFile file;
    if (file.Open(data, size)) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < file.entries().size(); ++i) file.Read(static_cast<uint32_t>(i), bytes);
    }
    yovu::TOleContainer2 container("fuzz");
    container.LoadFromBuffer(data, size, 4);
    int32_t w = 0, h = 0;
    container.NaturalSize(w, h);
    return 0;
}
