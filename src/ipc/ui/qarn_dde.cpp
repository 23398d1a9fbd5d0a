// QarnDDE: the service object, its states and the text of transactions.
// The items themselves: qarn_dde_items.cpp.
#include "ipc/ui/qarn_dde.h"

#include <algorithm>

#include "foundation/codepage.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"
#include "ipc/ui/file_dde.h"
#include "program/startup_facts.h"

extern DdeTopicRow g_qarn_dde_topics[];

namespace {

// Set by the constructor and cleared by the destructor only if it still points to that object, so
// a later instance isn't unset by an earlier one's end.
QarnDDE* g_service = nullptr;

}  // namespace

QarnDDE* TheQarnDde() { return g_service; }

QarnDDE::QarnDDE() : DDEServer(DdeServiceName().c_str(), kInitFlags, g_qarn_dde_topics) { g_service = this; }

QarnDDE::~QarnDDE() {
    // Done here rather than left to the base destructor, where virtual calls no longer reach this
    // class's Stop.
    if (InstanceId()) Uninitialize();
    file_server_.reset();
    states_.clear();
    if (g_service == this) g_service = nullptr;
}

void QarnDDE::Start() {
    Register();
    if (!file_server_) file_server_ = std::make_unique<TFileDdeServer>(*this);
}

void QarnDDE::Stop() {
    // The file server goes first: it holds a reference to this service, and the lines it runs use
    // the states cleared next.
    file_server_.reset();
    // Last to first; a state held by a running pop-up search lives on
    // until that search ends.
    while (!states_.empty()) states_.pop_back();
    Unregister();
}

// The pointer stays owned by `states_`. Growth of the vector moves only the shared pointers, not
// the states, so it holds until RemoveConv or Stop drops the entry.
QarnDdeDicMan* QarnDDE::FindConv(HCONV conv, bool create) {
    for (const auto& s : states_)
        if (s->conversation == conv) return s.get();
    if (!create || conv == 0) return nullptr;
    states_.push_back(std::make_shared<QarnDdeDicMan>(conv));
    return states_.back().get();
}

QarnDdeDicMan* QarnDDE::FindConvWithGroup(HCONV conv) {
    QarnDdeDicMan* s = FindConv(conv, false);
    return s && s->UsableGroup() ? s : nullptr;
}

// An unknown handle changes nothing.
void QarnDDE::RemoveConv(HCONV conv) {
    auto it = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s->conversation == conv; });
    if (it != states_.end()) states_.erase(it);
}

// CF_TEXT decides before any state is looked up; for other formats a conversation without a state
// gets UTF-16.
bool QarnDDE::AnswerAnsiFor(const DdeTransaction* t) {
    if (t->format == CF_TEXT) return true;
    QarnDdeDicMan* s = FindConv(t->conv, false);
    return s && s->ansi;
}

bool QarnDDE::ReadText(const DdeTransaction* t, bool ansi, std::u16string* out) {
    size_t size = 0;
    const uint8_t* p = DdeAccessData(t->data, &size);
    if (!p || size == 0) return false;
    out->clear();
    // Lines of the request files were decoded already: they stay UTF-16.
    const bool eight_bit = (ansi && t->conv != kFileConversation) || t->format == CF_TEXT;
    if (eight_bit) {
        // The text ends at the first zero byte, or at `size` when there is none.
        size_t n = 0;
        while (n < size && p[n]) ++n;
        const char* s = reinterpret_cast<const char*>(p);
        // UTF-8 is tried first; plain ASCII passes and reads the same either way.
        if (IsValidUtf8(s, static_cast<int>(n))) {
            *out = Utf8ToU16(std::string_view(s, n));
        } else {
            // The first call only counts the units, the second fills the string; a count of 0 or
            // less leaves it empty.
            const int units = MultiByteToWide(kCpAnsi, s, static_cast<int>(n), nullptr, 0);
            out->resize(units > 0 ? static_cast<size_t>(units) : 0);
            if (units > 0) MultiByteToWide(kCpAnsi, s, static_cast<int>(n), out->data(), units);
        }
    } else {
        // Little-endian pairs: bytes 42 30 give 0x3042. The bound `i + 1 < size` ignores an odd
        // last byte, so 5 bytes yield at most 2 units.
        for (size_t i = 0; i + 1 < size; i += 2) {
            const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
            if (!c) break;
            out->push_back(c);
        }
    }
    DdeUnaccessData(t->data);
    return true;
}
