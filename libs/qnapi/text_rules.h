// The line rules of the plain text formats of entries, written once over the
// text unit (char16_t in the converter, 8-bit bytes in the legacy access
// library's auxiliary files):
//   SplitJoinedLines  a one-line text's " \ " back into CR LF;
//   ForEachLinePiece  the pieces of a text between its line breaks (CR LF,
//                     a lone CR or a lone LF), for writers that put a joint
//                     or a line end in their place;
//   SplitCsvFields    one comma-separated record into at most `max` fields.
// The marks of the formats: " /// " between headword and translation, " / "
// before an example, " \ " for a line break inside a one-line text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qnapi {

template <typename Ch>
struct TextMarks {
    static constexpr Ch kOneLine[] = {' ', '/', '/', '/', ' ', 0};
    static constexpr Ch kExample[] = {' ', '/', ' ', 0};
    static constexpr Ch kJoint[] = {' ', '\\', ' ', 0};
};

template <typename Ch>
std::basic_string<Ch> SplitJoinedLines(std::basic_string_view<Ch> text) {
    const std::basic_string_view<Ch> joint(TextMarks<Ch>::kJoint);
    std::basic_string<Ch> out;
    out.reserve(text.size());
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(joint, start);
        if (at == std::basic_string_view<Ch>::npos) break;
        out.append(text.substr(start, at - start));
        out.push_back(Ch('\r'));
        out.push_back(Ch('\n'));
        start = at + joint.size();
    }
    out.append(text.substr(start));
    return out;
}

// Calls piece(text) for each run between line breaks and brk() for each
// break; stops at the first false and answers it.
template <typename Ch, class Piece, class Break>
bool ForEachLinePiece(std::basic_string_view<Ch> text, Piece&& piece, Break&& brk) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Ch c = text[i];
        if (c != Ch('\r') && c != Ch('\n')) continue;
        if (!piece(text.substr(start, i - start)) || !brk()) return false;
        if (c == Ch('\r') && i + 1 < text.size() && text[i + 1] == Ch('\n')) ++i;
        start = i + 1;
    }
    return piece(text.substr(start));
}

// Spaces and tabs before a field are skipped; a quoted field runs to its
// closing quote (a doubled quote stands for one) and a comma after it is
// taken; any other field runs to the next comma. Answers the index of a
// quoted field still open at the end, or -1.
template <typename Ch>
int SplitCsvFields(std::basic_string_view<Ch> text, std::vector<std::basic_string<Ch>>& fields, size_t max) {
    fields.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && fields.size() < max) {
        while (i < n && (text[i] == Ch(' ') || text[i] == Ch('\t'))) ++i;
        if (i >= n) break;
        std::basic_string<Ch> field;
        if (text[i] == Ch('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == Ch('"')) {
                    if (i + 1 < n && text[i + 1] == Ch('"')) {
                        field.push_back(Ch('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.push_back(text[i++]);
            }
            fields.push_back(std::move(field));
            if (!closed) return static_cast<int>(fields.size() - 1);
            if (i < n && text[i] == Ch(',')) ++i;
            continue;
        }
        if (text[i] == Ch(',')) {
            ++i;
            fields.emplace_back();
            continue;
        }
        size_t end = text.find(Ch(','), i);
        if (end == std::basic_string_view<Ch>::npos) end = n;
        fields.emplace_back(text.substr(i, end - i));
        i = end < n ? end + 1 : n;
    }
    return -1;
}

}  // namespace qnapi
