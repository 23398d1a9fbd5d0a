#include "foundation/clipboard_file.h"

#include <cstdint>
#include <cstring>

#include "foundation/clipboard.h"

bool TCBIFile::SetBuffer(int n) {
    auto* fresh = new TTextFileBufferMemory(n);
    if (!fresh->Valid()) {
        delete fresh;
        return false;
    }
    ReplaceBuffer(fresh);
    memory_ = fresh;
    return true;
}

int TCBIFile::Open(void* owner) {
    name = u"Clipboard";
    crlf = true;
    std::u16string text;
    if (!Clipboard().GetText(owner, &text)) return -1;
    if (text.size() > static_cast<size_t>(INT32_MAX - 2) || !SetBuffer(static_cast<int>(text.size()) + 2)) return -1;
    memcpy(memory_->Data(), text.data(), text.size() * sizeof(char16_t));
    memory_->SetSize(static_cast<int>(text.size()));
    code = 0;
    converting = true;
    bom = 0;
    return 0;
}

int TCBIFile::Close() {
    memory_ = nullptr;
    return TIFile::Close();
}

TCBOFile::~TCBOFile() {
    if (attached_) Close();
}

int TCBOFile::Open(void* owner) {
    owner_ = owner;
    name = u"Clipboard";
    attached_ = true;
    used_ = 0;
    code = 0;
    block_.clear();
    return 0;
}

int TCBOFile::Create(void* owner) {
    if (!Clipboard().Empty(owner)) return -1;
    return Open(owner);
}

int TCBOFile::WriteOut(const uint8_t* bytes, int n) {
    if (!attached_) return -1;
    AppendUtf16Bytes(block_, bytes, n);
    return 0;
}

int TCBOFile::Close() {
    if (!attached_) return -1;
    int r = Flush();
    attached_ = false;
    if (!Clipboard().SetText(owner_, block_)) r = -1;
    return r;
}
