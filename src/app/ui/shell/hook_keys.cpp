#include "app/ui/shell/hook_keys.h"

namespace {

// The shifted digits 0 to 9 of the hook's keyboard.
constexpr char16_t kShiftedDigits[] = u"~!\"#$%&'()";

char16_t KeyChar(int key, int mask) {
    const bool shift = (mask & THookKeyBuffer::kShift) != 0;
    if (key >= 'A' && key <= 'Z') {
        const bool caps = (mask & THookKeyBuffer::kCapsLock) != 0;
        return shift == caps ? static_cast<char16_t>(key - 'A' + 'a') : static_cast<char16_t>(key);
    }
    if (key >= '0' && key <= '9') return shift ? kShiftedDigits[key - '0'] : static_cast<char16_t>(key);
    if (key == ' ') return u' ';
    if (key == 189) return u'-';
    if (key == 190) return u'.';
    return 0;
}

}  // namespace

THookKeyBuffer::Action THookKeyBuffer::Key(int key, int mask) {
    switch (key) {
        case 27:
            text_.clear();
            return Action::kEsc;
        case 8:
            if (!text_.empty()) text_.pop_back();
            return Action::kSearch;
        case 9:
        case 10:
        case 13:
        case 38:
        case 40:
            text_.clear();
            return Action::kClear;
        default:
            break;
    }
    if (mask & (kCtrl | kAlt)) return Action::kNone;
    const char16_t c = KeyChar(key, mask);
    if (c == 0) return Action::kNone;
    if (c == u' ' && text_.empty()) return Action::kNone;
    if (text_.size() >= kCapacity) {
        const size_t blank = text_.find(u' ');
        if (blank == std::u16string::npos) {
            text_.erase(0, 1);
        } else {
            const size_t next = text_.find_first_not_of(u' ', blank);
            text_.erase(0, next == std::u16string::npos ? text_.size() : next);
        }
    }
    text_ += c;
    return Action::kSearch;
}
