#include "engine/ep_convert.h"

#include <algorithm>

#include "engine/decoder.h"
#include "engine/index_search.h"
#include "foundation/codepage.h"

namespace yovu {

namespace {

constexpr uint8_t kCopyrightIndex = 0x02;

// One pass: a UTF-16 unit never becomes more than two bytes of the page.
std::string ToAnsi(const std::u16string& text) {
    if (text.empty()) return std::string();
    std::string out(text.size() * 2, '\0');
    int n = WideToMultiByte(kCpAnsi, text.data(), int(text.size()), out.data(), int(out.size()));
    // A failed conversion gives an empty string.
    out.resize(size_t(std::max(n, 0)));
    return out;
}

std::u16string Text(uint32_t id) {
    ConversionUi& ui = ConversionHooks();
    return ui.text ? ui.text(id) : std::u16string();
}

// "%s" (or "%ws") in a driver text becomes the title.
std::u16string WithTitle(std::u16string format, const std::u16string& title) {
    // Replaces the first mark found and does no printf formatting, so a percent sign in a title is
    // left as it is.
    for (const char16_t* mark : {u"%ws", u"%s"}) {
        size_t at = format.find(mark);
        if (at != std::u16string::npos) return format.replace(at, std::char_traits<char16_t>::length(mark), title);
    }
    return format;
}

void ShowCopyright(const std::u16string& catalog) {
    ConversionUi& ui = ConversionHooks();
    if (ui.showCopyright == nullptr) return;
    EPWing reader;
    if (!reader.OpenDocument(catalog, 0, u"")) return;
    int64_t page = reader.FindIndex(kCopyrightIndex);
    if (page < 1) return;
    reader.newline = "\r\n";
    std::u16string text;
    // Pages count from 1, so page 3 starts at 2 * kPageSize.
    if (!reader.Seek((page - 1) * kPageSize)) return;
    DecodeRequest request;
    request.text = &text;
    DecodeBookText(reader, request);
    reader.CloseDocument();
    ui.showCopyright(text);
}

}  // namespace

ConversionUi& ConversionHooks() {
    static ConversionUi hooks;
    return hooks;
}

// Turns each run of units up to U+0020, line ends and tabs included, into one space and drops a
// trailing one: "a \r\n b " becomes "a b". A leading run stays as one space, and the ideographic
// space is not touched.
std::u16string CollapseSpaces(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] <= u' ') {
            while (i < text.size() && text[i] <= u' ') ++i;
            out.push_back(u' ');
        } else {
            out.push_back(text[i++]);
        }
    }
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// Handles one index hit. True ends the current step of the walk, false lets it go on.
bool EPWingIndex::OnHit(EBSearchInfo* state, const uint8_t*, int, int64_t heading, int64_t text, EBData*) {
    if (entry == nullptr || state == nullptr) return true;
    std::u16string decoded;
    if (heading >= 0 && Seek(heading)) {
        DecodeRequest request;
        request.text = &decoded;
        request.lineLimit = kLineLimitFirst;
        DecodeBookText(*this, request);
    }
    // Progress over the first two tree levels: level 1 is the root's
    // children, level 2 theirs.
    const EBSearchLevel& first = state->levels[0];
    const EBSearchLevel& second = state->levels[1];
    // Updates when the second-level child changes; the count checks keep the divisions below from
    // dividing by zero.
    if (state->level >= 1 && first.count > 0 && second.count > 0 && second.next != lastLevel) {
        state->previousProgress = state->currentProgress;
        // Finished root children plus the share of the current one: child 2 of 4 and second-level
        // child 4 of 10 give 100 / 4 + 25 * 4 / 10 = 35.
        state->currentProgress =
            (first.next * 100 - 100) / first.count + 100 / first.count * second.next / second.count;
        lastLevel = second.next;
    }
    std::u16string word = CollapseSpaces(decoded);
    // A heading that is missing or blank is not handed to the host.
    if (word.empty()) return true;
    std::string ansi = ToAnsi(word);
    // The call-back takes a 32-bit position; one that does not fit is passed as -1.
    int32_t position = text >= 0 && text <= INT32_MAX ? int32_t(text) : -1;
    int32_t answer = entry(state, ansi.c_str(), position, &abort, convertOptions, user);
    // A stop ends this step at once, whatever the call-back answered.
    return answer != 0 || abort != 0;
}

// Answers 0 when the walk cannot start, -1 when a step fails, and 1 at the end of the index or
// after a stop by the host. A stop outweighs a failed step.
int EPWingIndex::ConvertIndex() {
    EBSearchInfo state{};
    if (!StartIndexWalk(*this, &state)) return 0;
    EPWing::options &= ~1u;   // unknown codes vanish from headwords
    abort = 0;
    // No child has this number, so the first valid progress is taken.
    lastLevel = -1;
    int step = 1;
    while (abort == 0 && (step = StepIndexWalk(*this, &state)) == 1) {
    }
    return abort == 0 && step < 0 ? -1 : 1;
}

// Answers 0 when there is nothing to convert, -1 when an index walk breaks, and 1 otherwise, even
// if the host stopped or some subbooks did not open.
int32_t MakeEPWingIndex(bool show_copyright, const std::u16string& catalog, DocumentSelection* selection,
                        EPSubbookFilterFunc filter, EPIndexEntryFunc entry, intptr_t user) {
    if (entry == nullptr || selection == nullptr) return 0;
    int count = 0;
    {
        EPWing counter;
        count = counter.CountDocuments(catalog);
    }
    int todo = std::min(count, int(selection->count));
    if (todo <= 0) return 0;
    if (show_copyright) ShowCopyright(catalog);
    int32_t options = selection->options;
    // The search ends at the array's 256 units, so a table path that fills it needs no terminator.
    std::u16string table(selection->gaijiTable,
                         std::find(selection->gaijiTable, selection->gaijiTable + 256, u'\0'));
    // A choice of -1 ends the list early.
    for (int i = 0; i < todo && i < EP_MAX_DOCUMENTS && selection->chosen[i] != -1; ++i) {
        int subbook = selection->chosen[i];
        EPWingIndex converter;
        if (!converter.OpenDocument(catalog, subbook, table)) {
            std::u16string title;
            EPWing titles;
            // A separate reader fetches the title, as the converter has just failed to open.
            titles.GetDocumentTitle(catalog, subbook, title);
            ConversionUi& ui = ConversionHooks();
            if (ui.showMessage != nullptr)
                ui.showMessage(Text(0x10000013),
                               WithTitle(Text(converter.error == kErrNoWordIndex ? 0x10000014 : 0x10000015), title));
            continue;
        }
        // The host can reach the converter during the filter and entry calls. It is a local
        // object, so the pointer is cleared below before the object goes away.
        selection->converter = &converter;
        bool accepted = true;
        if (filter != nullptr) {
            std::u16string title;
            converter.GetDocumentTitle(catalog, subbook, title);
            accepted = filter(title.c_str(), subbook, user) != 0;
        }
        bool stop = false;
        bool broken = false;
        if (accepted) {
            converter.user = user;
            converter.entry = entry;
            converter.linkCase = (options & EP_OPTION_LINK_SMALL) != 0;
            converter.convertOptions = options;
            // Only a negative answer counts as broken; a walk that could not start lets the next
            // subbook have its turn.
            broken = converter.ConvertIndex() < 0;
            stop = converter.abort != 0;
        }
        converter.CloseDocument();
        selection->converter = nullptr;
        // Tested after the closing and clearing above, so both ways out leave no open converter
        // behind.
        if (broken) return -1;
        if (stop) break;
    }
    return 1;
}

}  // namespace yovu
