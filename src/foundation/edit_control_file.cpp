#include "foundation/edit_control_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

int TEditIFile::Open(EditControlSeam* control) {
    name = kEditControlFileName;
    crlf = true;
    error = false;
    if (!control || !control->Exists()) {
        error = true;
        return -1;
    }
    int length = control->SelectionLength();
    if (length <= 0 || length > INT32_MAX - 2) return -1;
    std::u16string text = control->SelectedText();
    size_t keep = std::min(text.size(), static_cast<size_t>(TextLimit(length)));
    if (!SetBuffer(length + 1)) return -1;
    memcpy(memory_->Data(), text.data(), keep * sizeof(char16_t));
    memory_->SetSize(static_cast<int>(keep));
    code = 0;
    converting = true;
    bom = 0;
    return 0;
}

TEditOFile::~TEditOFile() {
    if (control_) Close();
}

int TEditOFile::Open(EditControlSeam* control) {
    name = kEditControlFileName;
    crlf = true;
    error = false;
    if (!control || !control->Exists()) {
        error = true;
        return -1;
    }
    control_ = control;
    used_ = 0;
    code = 0;
    return 0;
}

int TEditOFile::Create(EditControlSeam* control) {
    if (Open(control) < 0) return -1;
    control->Empty();
    return 0;
}

int TEditOFile::WriteOut(const uint8_t* bytes, int n) {
    if (!control_ || !control_->Exists()) return -1;
    std::u16string units;
    AppendUtf16Bytes(units, bytes, n);
    control_->ReplaceSelection(units);
    return 0;
}

int TEditOFile::Close() {
    if (!control_) return -1;
    int r = Flush();
    control_ = nullptr;
    return r;
}
