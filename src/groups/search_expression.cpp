/*
 * Turns a typed search line into regular-expression terms: cat "red car" -dog gives \bcat, red car
 * and -\bdog. The parser maps full-width operators to ASCII and writes each term into one TWork
 * buffer, whose stack holds a level for unquoted text and a further one while a phrase is open.
 * Outside quotes a blank writes nothing; it is remembered as the previous character, and the next
 * character decides whether the term so far is closed and added.
 */
#include "groups/search_expression.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The characters that take a backslash when written as themselves.
constexpr char16_t kMetacharacters[] = u"\\[]-+*?.^$()|";

// NUL is not a blank, so SkipBlanks stops at the end of the string; control characters and the
// ideographic space U+3000 do count.
bool IsBlank(char16_t c) { return (c >= 0x0001 && c <= 0x0020) || c == 0x3000; }
bool IsMinus(char16_t c) { return c == u'-' || c == 0xFF0D; }
bool IsPlus(char16_t c) { return c == u'+' || c == 0xFF0B; }
bool IsMeta(char16_t c) {
    for (const char16_t* m = kMetacharacters; *m; ++m)
        if (*m == c) return true;
    return false;
}

const char16_t* SkipBlanks(const char16_t* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The word OR (each letter in either case, ASCII or full-width) at p,
// followed by a blank or the end.
bool OrWordAt(const char16_t* p) {
    auto is_o = [](char16_t c) { return c == u'O' || c == u'o' || c == 0xFF2F || c == 0xFF4F; };
    auto is_r = [](char16_t c) { return c == u'R' || c == u'r' || c == 0xFF32 || c == 0xFF52; };
    // The tests stop at the first mismatch, so a string that ends after O is not read past its
    // NUL. ORB fails the last test and stays an ordinary word.
    return is_o(p[0]) && is_r(p[1]) && (p[2] == 0 || IsBlank(p[2]));
}

// The full-width and typographic forms that stand for an operator.
char16_t MapOperator(char16_t c) {
    switch (c) {
    case 0xFF5C: return u'|';
    case 0x201D: return u'"';
    case 0xFF08: return u'(';
    case 0xFF09: return u')';
    case 0xFF0A: return u'*';
    default: return c;
    }
}

void Alternative(TWork& work, char16_t prev) {
    if (prev == u'|') return;
    TOpState& level = work.Level();
    if (!level.alternative) {
        if (level.word_start == TOpState::kNone) {
            work.PutLiteral(u'|');
            return;
        }
        if (!level.group_open) {
            // That the word begins an alternative is known only now, so the parenthesis goes in
            // front of text already written: for cat|dog the buffer holds \bcat, becomes (\bcat|
            // and ends as (\bcat|\bdog). A group the user opened already has its parenthesis.
            work.InsertAt(static_cast<size_t>(level.word_start), u'(');
            level.group_open = true;
            ++work.open_groups;
        }
        level.alternative = true;
        work.Put(u'|');
    } else if (level.word_start != TOpState::kNone) {
        work.Put(u'|');
    }
}

void CloseLevelGroup(TWork& work, bool write_parenthesis) {
    TOpState& level = work.Level();
    if (write_parenthesis) work.Put(u')');
    level.alternative = false;
    level.group_open = false;
    --work.open_groups;
}

}  // namespace

TWork::TWork(char16_t* buffer_, size_t capacity_) : buffer(buffer_), capacity(capacity_) { levels.push(TOpState{}); }

TWork::~TWork() { delete[] buffer; }

char16_t* TWork::TakeBuffer() {
    char16_t* taken = buffer;
    buffer = nullptr;
    capacity = 0;
    position = 0;
    return taken;
}

// The buffer's size bounds every term the parser can write, so growth is a
// guard only: it keeps a term whole should that bound ever be passed.
bool TWork::Reserve(size_t more) {
    if (position + more < capacity) return true;  // one place stays for the NUL
    size_t grown = capacity * 2 + more + 16;
    char16_t* larger = new (std::nothrow) char16_t[grown];
    if (!larger) return false;
    if (buffer) std::memcpy(larger, buffer, position * sizeof(char16_t));
    delete[] buffer;
    buffer = larger;
    capacity = grown;
    return true;
}

void TWork::Put(char16_t c) {
    if (Reserve(1)) buffer[position++] = c;
}

void TWork::PutLiteral(char16_t c) {
    // Room for both places is secured first, so a failed growth cannot leave a backslash without
    // its character.
    if (!Reserve(2)) return;
    if (IsMeta(c)) buffer[position++] = u'\\';
    buffer[position++] = c;
}

void TWork::PutBoundary() {
    if (!Reserve(2)) return;
    buffer[position++] = u'\\';
    buffer[position++] = u'b';
}

void TWork::InsertAt(size_t at, char16_t c) {
    if (at > position || !Reserve(1)) return;
    std::memmove(buffer + at + 1, buffer + at, (position - at) * sizeof(char16_t));
    buffer[at] = c;
    ++position;
}

void TWork::CloseGroups(size_t at) {
    position = at;
    TOpState& level = Level();
    // An alternative still waiting for its right side loses the bar: "cat OR" stands as (\bcat|
    // here and ends as (\bcat).
    if (level.alternative && level.word_start != TOpState::kNone && Before(1) == u'|') Unput();
    // open_groups counts the groups of all levels, so those of an unfinished phrase are closed
    // too. An escaped parenthesis is text and does not make a group empty: (( is written as (\(
    // and ends as (\().
    while (open_groups > 0) {
        if (Before(1) == u'(' && Before(2) != u'\\')
            Unput();  // an empty group
        else
            Put(u')');
        --open_groups;
    }
    open_groups = 0;
    level.alternative = false;
    level.group_open = false;
    if (Reserve(0)) buffer[position] = 0;
    level.word_start = TOpState::kNone;
}

// False means that the expression is too long or its buffer could not be allocated; terms and
// *split_at are then untouched. A null or blank expression gives true and adds no term. *split_at
// points into the caller's string, so it is valid as long as that string is.
bool ParseSearchExpression(const char16_t* expression, tnstrW_vec& terms, const char16_t** split_at) {
    const char16_t* p = SkipBlanks(expression ? expression : u"");
    size_t length = 0;
    while (p[length]) ++length;
    // Keeps the byte size of 3 * length + 11 characters from overflowing.
    if (length > (SIZE_MAX / sizeof(char16_t) - 11) / 3) return false;
    size_t capacity = 3 * length + 11;
    char16_t* buffer = new (std::nothrow) char16_t[capacity];
    if (!buffer) return false;
    if (split_at) *split_at = nullptr;

    TWork work(buffer, capacity);
    auto flush = [&] {
        work.CloseGroups(work.Position());
        terms.Add(work.Text());
        work.Restart();
    };
    bool quoted = false;
    bool stop = false;
    char16_t prev = 0;

    while (!stop && *p) {
        const char16_t* at = p;
        char16_t c = *p++;
        if (IsBlank(c)) {
            p = SkipBlanks(p);
            if (prev == u' ') continue;
            c = u' ';
            // OR is looked for just after a blank, so one that opens the expression is a word. A
            // run such as a OR OR b becomes a single bar, and since prev is then the bar and not a
            // blank, the next word stays in the same term.
            if (OrWordAt(p)) {
                c = u'|';
                do p = SkipBlanks(p + 2);
                while (OrWordAt(p));
            }
        } else {
            c = MapOperator(c);
        }

        if (!quoted) {
            switch (c) {
            case u' ':
                break;
            case u'|':
                Alternative(work, prev);
                break;
            case u'(':
                if (work.Level().group_open) {
                    work.PutLiteral(c);
                } else {
                    if (prev == u' ') flush();
                    work.Put(u'(');
                    work.Level().group_open = true;
                    ++work.open_groups;
                }
                break;
            case u')':
                if (work.Level().alternative)
                    CloseLevelGroup(work, true);
                else
                    work.PutLiteral(c);
                break;
            case u'"':
                if (work.Level().word_start == TOpState::kNone) {
                    if (prev == u' ') flush();
                    work.Level().word_start = static_cast<ptrdiff_t>(work.Position());
                } else if (prev == u' ') {
                    flush();
                }
                quoted = true;
                // The phrase gets a level of its own with the same start. The outer level keeps
                // that start once the phrase closes, so "a b"|c wraps the whole phrase: (a b|\bc).
                work.levels.push(TOpState{work.Level().word_start, false, false});
                break;
            default: {
                if (prev == u' ') {
                    TOpState& level = work.Level();
                    if (level.group_open && !level.alternative) {
                        // Inside an open group blanks do not separate terms.
                        work.Put(u' ');
                        work.PutLiteral(c);
                        break;
                    }
                    flush();
                    if (IsMinus(c)) {
                        // Unescaped, this minus marks a negated term; elsewhere outside quotes a
                        // minus is written as \-. The word starts behind it, so a later bar puts
                        // its parenthesis there: -cat|dog after a blank becomes -(\bcat|\bdog).
                        work.Put(u'-');
                        work.Level().word_start = static_cast<ptrdiff_t>(work.Position());
                        break;
                    }
                    // The flush above has added the terms before the plus, so the buffer is empty
                    // when parsing stops. Without split_at, or inside a word as in a+b, a plus is
                    // literal text.
                    if (IsPlus(c) && split_at) {
                        *split_at = at;
                        stop = true;
                        break;
                    }
                }
                TOpState& level = work.Level();
                if (level.word_start == TOpState::kNone) level.word_start = static_cast<ptrdiff_t>(work.Position());
                // Position 1 tells the negating minus from a hyphen inside a word: in a-b more is
                // already written, so b gets no boundary mark.
                bool after_negation = IsMinus(prev) && work.Position() == 1 && work.Text()[0] == u'-';
                // Text from U+2000 up (CJK) has no blanks between words, so
                // its words get no boundary mark.
                if (c < 0x2000 && (prev == 0 || prev == u' ' || prev == u'|' || prev == u'(' || after_negation))
                    work.PutBoundary();
                work.PutLiteral(c);
                break;
            }
            }
        } else {
            TOpState& level = work.Level();
            switch (c) {
            case u'"':
                if (level.alternative) {
                    work.Put(u')');
                    --work.open_groups;
                }
                quoted = false;
                work.levels.pop();
                break;
            case u'*':
                work.Put(u'.');
                work.Put(u'*');
                work.Put(u'?');
                // The blank before the gap is already in the term; dropping those after it lets
                // the gap be empty. "a * b" gives a .*?b, which also matches a b.
                p = SkipBlanks(p);
                break;
            case u'|':
                Alternative(work, prev);
                break;
            case u'(':
                if (level.group_open) {
                    work.PutLiteral(c);
                } else {
                    work.Put(u'(');
                    level.group_open = true;
                    ++work.open_groups;
                }
                break;
            case u')':
                // Closes this phrase's own group only; with none it is a
                // literal, so that a stray ')' never unbalances the term.
                if (level.group_open) {
                    CloseLevelGroup(work, true);
                } else {
                    if (level.word_start == TOpState::kNone)
                        level.word_start = static_cast<ptrdiff_t>(work.Position());
                    work.PutLiteral(c);
                }
                break;
            case u' ':
                // Inside a phrase an alternative ends at the next blank, so "red OR blue car"
                // gives (red|blue) car.
                if (level.alternative) CloseLevelGroup(work, true);
                work.Put(u' ');
                level.word_start = TOpState::kNone;
                break;
            default:
                if (IsMinus(c)) {
                    work.Put(u'-');
                    // A following bar then covers just the part after the hyphen:
                    // "well-known|made" gives well-(known|made).
                    level.word_start = static_cast<ptrdiff_t>(work.Position());
                } else {
                    if (level.word_start == TOpState::kNone)
                        level.word_start = static_cast<ptrdiff_t>(work.Position());
                    work.PutLiteral(c);
                }
                break;
            }
        }
        prev = c;
    }

    work.CloseGroups(work.Position());
    if (work.Position() > 0) {
        // The last term takes over the buffer instead of copying it, as the earlier ones must
        // because the buffer is reused. TakeBuffer leaves null behind, so the destructor of work
        // frees nothing.
        auto* term = new __tnstrW;
        term->Attach(work.TakeBuffer());
        if (terms.Add(term) != 0) delete term;
    }
    return true;
}
