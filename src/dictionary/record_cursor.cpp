#include "dictionary/record_cursor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "dictionary/all_search_thread.h"
#include "dictionary/data_buf.h"
#include "dictionary/dic_lang_proc.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/linked_file_search.h"
#include "foundation/code_converter.h"
#include "foundation/regexp_chain.h"

namespace {
constexpr uint32_t kModeLevel = 0x40;
constexpr uint32_t kModeNoCase = 0x800;
constexpr uint32_t kModePrefix = 0x1000;
constexpr uint32_t kModeRegExp = 0x2000;
constexpr uint32_t kModeNormalize = 0x10000;
constexpr uint32_t kSelectorMask = 0x20007FF;
constexpr uint32_t kModeAllFields = 0x4000000;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Keys hold at most 1024 bytes: 0x800 units hold any of them.
constexpr size_t kKeyUnits = 0x800;

// Units a field of `bytes` bytes may decode to, within `capacity`.
size_t DecodeRoom(size_t bytes, size_t capacity) { return std::min(2 * bytes + 2, capacity); }
}  // namespace

bool TypedKeyBytes(const char16_t* text, DicLangProc* lang_proc, const CodeContext* context, __tnstrA* key) {
    key->Clear();
    const char16_t* source = text ? text : u"";
    // Headwords are stored under their main-table form, so a text typed
    // with capitals meets them only once mapped the same way; a text that
    // holds a TAB is a key text already.
    __tnstrW mapped;
    const bool keyText = std::u16string_view(source).find(u'\t') != std::u16string_view::npos;
    if (lang_proc && !keyText) mapped = lang_proc->Normalize(source);
    kstr k(lang_proc && !keyText ? mapped.c_str() : source, context);
    const uint8_t* bytes = k.GetKey();
    if (!bytes) return false;
    if (bytes[0]) {
        key->tnstrAssign(reinterpret_cast<const char*>(bytes));
        return true;
    }
    // A text whose mapping leaves no key searches with its own.
    kstr plain(source, DefaultCodeContext());
    const uint8_t* own = plain.GetKey();
    if (!own) return false;
    key->tnstrAssign(reinterpret_cast<const char*>(own));
    return true;
}

AllSearchParam::AllSearchParam() : key(keyBuf + 2) {
    keyBuf[0] = 13;
    keyBuf[1] = 10;
    keyBuf[2] = 0;
}

AllSearchParam::~AllSearchParam() { Release(); }

bool AllSearchParam::Init(const char16_t* search_text, uint32_t search_mode, QarnRegExp* expression,
                          const CodeContext* context, DicLangProc* lang_proc) {
    ResetWorker();
    keyBuf[0] = 13;
    keyBuf[1] = 10;
    key[0] = 0;
    entryIndex = -1;
    recordOffset = -1;

    // A search without an expression of its own keeps the one set before
    // (the per-thread clones of a group search are handed over that way).
    if (search_mode & kModeRegExp) {
        if (expression)
            SetRegExp(expression, false);
        else if (!regexp)
            return false;
    } else {
        SetRegExp(nullptr, false);
    }

    mode = search_mode;
    selector = search_mode & kSelectorMask;
    prefixMode = (search_mode & kModePrefix) && selector == 1;
    normalize = (search_mode & kModeNormalize) != 0;
    if (selector & kSelectFileContents) ResetFileConverters();
    if (langProc) {
        langProc->Release();
        langProc = nullptr;
    }
    needle.Clear();
    keyNeedle = false;
    blockScan = false;
    keyScanBlock = -1;
    keyScanAt = -1;
    expressionNeedles.clear();
    expressionLocal = false;
    scanLimit = nullptr;
    codeContext = nullptr;
    prefixKey.Clear();
    prefixLen = 0;
    finder.reset();
    text.Clear();
    textLen = 0;
    const bool has_text = search_text && search_text[0];

    if (search_mode & kModeLevel) {
        // Two digits, in either order, bound the level range.
        levelLow = 0;
        levelHigh = 15;
        if (has_text && IsDigit(search_text[0]) && IsDigit(search_text[1])) {
            uint32_t a = search_text[0] - u'0';
            uint32_t b = search_text[1] - u'0';
            levelLow = std::min(a, b);
            levelHigh = std::max(a, b);
        }
    } else if (has_text) {
        codeContext = context;
        if (prefixMode) {
            TypedKeyBytes(search_text, lang_proc, context, &prefixKey);
            prefixLen = static_cast<uint32_t>(prefixKey.Length());
        } else {
            text = search_text;
            if (normalize && lang_proc) {
                langProc = lang_proc;
                langProc->AddRef();
                // The text is compared with folded fields, so it is folded
                // the same way (folding twice changes nothing).
                std::u16string folded(search_text);
                if (char16_t* end = langProc->NormalizeForSearch(folded.data())) {
                    folded.resize(static_cast<size_t>(end - folded.data()));
                    text = folded.c_str();
                }
            }
            textLen = static_cast<uint32_t>(text.Length());
            // The finder's table and the needle cost more than a short walk
            // that never tests the text (the word list positions its walks
            // over every record with a text).
            if (!SelectsByAttribute(selector))
                finder = std::make_unique<mtFindStr>(text.c_str(), (search_mode & kModeNoCase) != 0);
        }
    }

    const bool no_case = (search_mode & kModeNoCase) != 0;
    if (search_mode & kModePrefix)
        plainTest = no_case ? kBeginsNoCase : kBegins;
    else
        plainTest = no_case ? kFindNoCase : kFind;
    // The block scan serves walks over the headword and the translation,
    // any of which may match, and keys whose bytes are the text's own.
    const bool key_bytes_plain = !(context && context->from_key);
    const bool scannable = !(search_mode & kModeAllFields) && !prefixMode && (selector & ~3u) == 0 &&
                           (selector & 3) != 0 && (key_bytes_plain || !(selector & 1));
    // Plain substring tests of unfolded fields can look at the stored bytes
    // first.
    if (textLen >= 2 && !regexp && !normalize && finder && (plainTest == kFind || plainTest == kFindNoCase)) {
        needle.Build(text.c_str(), textLen, no_case);
        keyNeedle = needle.usable() && key_bytes_plain;
        blockScan = needle.usable() && scannable;
    }
    // A single expression tests every field alike: its required literals
    // tell the fields it cannot match.
    std::vector<std::u16string> literals;
    const bool plain_expression = regexp && !regexp->NextLink() && !regexp->IsNegated() &&
                                  !(regexp->Options() & GenericRexp::kIgnoreCase) && !normalize;
    if (plain_expression && BocuNeedle::RequiredLiterals(regexp->Pattern().c_str(), &literals)) {
        for (const std::u16string& literal : literals) {
            BocuNeedle n;
            if (!n.Build(literal.c_str(), literal.size(), false)) {
                expressionNeedles.clear();
                break;
            }
            expressionNeedles.push_back(n);
        }
    } else if (plain_expression && BocuNeedle::RequiredClassRun(regexp->Pattern().c_str(), &literals)) {
        // Without literals, a run of characters and classes still has a
        // byte form.
        BocuNeedle n;
        if (n.BuildClasses(literals)) expressionNeedles.push_back(n);
    }
    expressionLocal = !expressionNeedles.empty() && BocuNeedle::StaysBetweenResets(regexp->Pattern().c_str());
    if (!expressionNeedles.empty()) blockScan = scannable;
    return true;
}

char16_t* AllSearchParam::DecodeBuffer(size_t units) {
    if (units + 1 > decodeCapacity) {
        std::unique_ptr<char16_t[]> larger(new (std::nothrow) char16_t[units + 1]);
        if (!larger) return nullptr;
        decodeBuf = std::move(larger);
        decodeCapacity = units + 1;
    }
    return decodeBuf.get();
}

void AllSearchParam::SetRegExp(QarnRegExp* expression, bool owned) {
    if (regexp && ownsRegexp && regexp != expression) delete regexp;
    regexp = expression;
    ownsRegexp = expression && owned;
    static constexpr int kFieldIds[4] = {1, 2, 32, 128};
    for (int i = 0; i < 4; ++i) regexpNodes[i] = expression ? QarnRegExp::FindFieldNode(expression, kFieldIds[i]) : nullptr;
}

bool AllSearchParam::TestText(const char16_t* field, int field_id) {
    size_t length = 0;
    if (field)
        while (field[length]) ++length;
    return TestTextLen(field, length, field_id);
}

bool AllSearchParam::TestTextLen(const char16_t* field, size_t length, int field_id) {
    static const char16_t kEmpty[1] = {};
    if (!field) {
        field = kEmpty;
        length = 0;
    }
    if (regexp) {
        QarnRegExp* node = nullptr;
        switch (field_id) {
        case 1: node = regexpNodes[0]; break;
        case 2: node = regexpNodes[1]; break;
        case 32: node = regexpNodes[2]; break;
        case 128: node = regexpNodes[3]; break;
        default: break;
        }
        if (!node) node = regexp;
        return node->Match(field, length, nullptr, node->fieldId);
    }
    if (textLen == 0) return true;
    switch (plainTest) {
    case kBegins:
        return length >= textLen && std::u16string_view(field, textLen) == text.view();
    case kBeginsNoCase:
        return length >= textLen && CompareNoCaseNW(field, text.c_str(), textLen) == 0;
    case kFindNoCase:
        return finder && finder->FindI(field, length) != nullptr;
    default:
        return finder && finder->Find(field, length) != nullptr;
    }
}

bool AllSearchParam::DecodeAndTest(const uint8_t* bytes, const uint8_t* end, size_t capacity, int field_id,
                                   const uint8_t** after, CodeMapFunc map) {
    if (after) {
        const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, static_cast<size_t>(end - bytes)));
        *after = nul ? nul + 1 : nullptr;
    }
    const size_t room = DecodeRoom(static_cast<size_t>(end - bytes), capacity);
    char16_t* field = DecodeBuffer(room);
    if (!field) return false;
    const uint8_t* from = bytes;
    int units = 0;
    Bocu1Decode(&from, end, static_cast<int>(room), field, &units, map);
    size_t length = static_cast<size_t>(units);
    if (normalize && langProc)
        if (char16_t* folded_end = langProc->NormalizeForSearch(field)) length = static_cast<size_t>(folded_end - field);
    return TestTextLen(field, length, field_id);
}

bool AllSearchParam::ExpandAndTest(const uint8_t* field, uint32_t length, int field_id) {
    uint32_t expanded_length = 0;
    std::unique_ptr<uint8_t[]> expanded(DecompressField(field, length, &expanded_length));
    if (!expanded) return false;
    return DecodeAndTest(expanded.get(), expanded.get() + expanded_length, Japa::kMaxTextUnits + 1, field_id, nullptr);
}

bool AllSearchParam::ScanAndTest(const uint8_t* bytes, const uint8_t* end, size_t capacity, int field_id,
                                 const uint8_t* limit, int32_t block) {
    const size_t count = static_cast<size_t>(end - bytes);
    if (!expressionNeedles.empty()) {
        if (!expressionLocal) {
            if (!AnyExpressionLiteral(bytes, end)) return false;
            return DecodeAndTest(bytes, end, capacity, field_id, nullptr);
        }
        // Every match holds a place of some literal and no reset byte: the
        // stretches around the places are all that can match.
        for (const BocuNeedle& n : expressionNeedles)
            if (SegmentsMatch(n, bytes, end, n.Find(bytes, end, bytes), capacity, field_id)) return true;
        return false;
    }
    // The byte form decides only where decoding the whole field would
    // reach its end.
    if (!needle.usable() || 2 * count + 2 > capacity) return DecodeAndTest(bytes, end, capacity, field_id, nullptr);
    const uint8_t* at;
    if (limit && limit >= end) {
        // The first place at or after the field's start, from the last look
        // when it covers that start.
        at = ScanHitOf(0, bytes, bytes, limit, block);
        // A first place that does not fit in the field leaves none inside.
        if (!at || at + needle.length() > end) return false;
    } else {
        at = needle.Find(bytes, end, bytes);
        if (!at) return false;
    }
    if (needle.covers_tail()) return TailStands(needle, bytes, at, end);
    // The text cannot stand across a reset byte.
    return SegmentsMatch(needle, bytes, end, at, capacity, field_id);
}

bool AllSearchParam::SegmentsMatch(const BocuNeedle& n, const uint8_t* bytes, const uint8_t* end, const uint8_t* at,
                                   size_t capacity, int field_id) {
    while (at) {
        const uint8_t* segment;
        const uint8_t* segment_end;
        BocuNeedle::SegmentAround(bytes, end, at, static_cast<size_t>(n.length()), &segment, &segment_end);
        if (DecodeAndTest(segment, segment_end, capacity, field_id, nullptr)) return true;
        at = n.Find(segment_end, end, bytes);
    }
    return false;
}

bool AllSearchParam::AnyExpressionNeedle(const uint8_t* bytes, const uint8_t* end) const {
    for (const BocuNeedle& n : expressionNeedles)
        if (n.Find(bytes, end)) return true;
    return false;
}

bool AllSearchParam::AnyExpressionLiteral(const uint8_t* bytes, const uint8_t* end) {
    for (const BocuNeedle& n : expressionNeedles) {
        const uint8_t* at = n.Find(bytes, end, bytes);
        if (at && (!n.covers_tail() || TailStands(n, bytes, at, end))) return true;
    }
    return false;
}

bool AllSearchParam::TailStands(const BocuNeedle& n, const uint8_t* bytes, const uint8_t* at, const uint8_t* end) {
    // One walk through the field decodes it up to each place in turn; it
    // may start afresh after the last reset byte before a place, where the
    // state is the one a field starts in (a line of a long entry).
    const uint8_t* pos = bytes;
    int32_t state = Bocu1NextPrev(0);
    int32_t last = -1;
    const int32_t after_first = Bocu1NextPrev(n.first_unit());
    for (; at; at = n.Find(at + 1, end, bytes)) {
        if (!n.FirstMayStand(bytes, at)) continue;
        const uint8_t* reset = pos < at ? BocuNeedle::AfterLastReset(pos, at) : at;
        if (reset > pos) {
            pos = reset;
            state = Bocu1NextPrev(0);
            last = reset[-1];
        }
        const Bocu1Walked walked = Bocu1Walk(&pos, at, end, &state, &last);
        if (walked == kBocu1Stopped) return false;
        // The needle's bytes are the rest of the text only in the state the
        // first unit leaves (a reset byte between them changes it).
        if (walked == kBocu1AtTarget && last == n.first_unit() && state == after_first) return true;
    }
    return false;
}

const uint8_t* AllSearchParam::Rescan(size_t k, const uint8_t* from, const uint8_t* begin, const uint8_t* limit,
                                      int32_t block) {
    if (scanLimit != limit || scanBlock != block || scanCount != dicCount || scans.size() != ScanNeedles()) {
        scans.assign(ScanNeedles(), NeedleScan());
        scanLimit = limit;
        scanBlock = block;
        scanCount = dicCount;
    }
    NeedleScan& scan = scans[k];
    scan.from = from;
    scan.hit = ScanNeedle(k).Find(from, limit, begin);
    return scan.hit;
}

const uint8_t* AllSearchParam::FirstScanHit(const uint8_t* from, const uint8_t* begin, const uint8_t* limit,
                                            int32_t block) {
    const uint8_t* first = nullptr;
    for (size_t k = 0; k < ScanNeedles(); ++k) {
        const uint8_t* hit = ScanHitOf(k, from, begin, limit, block);
        if (hit && (!first || hit < first)) first = hit;
    }
    return first;
}

bool AllSearchParam::KeyMayHold(int32_t block, int32_t offset, int32_t next, uint32_t prefix, size_t key_length,
                                const uint8_t* suffix, const uint8_t* limit) {
    const bool same_file = keyScanBlock == block && keyScanCount == dicCount;
    if (same_file && keyScanAt == offset) return keyPlaceEnd != kNoPlace;  // asked again
    const uint8_t* const k = key;
    // A key that shares nothing is all in the image: it is looked at as one
    // that follows, with nothing carried.
    const bool follows = (same_file && keyScanNext == offset) || prefix == 0;
    keyScanCount = dicCount;
    keyScanBlock = block;
    keyScanAt = offset;
    keyScanNext = next;
    if (follows && keyPlaceEnd <= prefix) return true;  // the shared part holds it
    // No place ends in the shared part now: each needle's first place
    // starts in it and runs past its end, or lies in the suffix.
    uint32_t first_end = kNoPlace;
    for (size_t i = 0; i < ScanNeedles(); ++i) {
        const BocuNeedle& n = ScanNeedle(i);
        const auto length = static_cast<uint32_t>(n.length());
        if (!follows) {
            if (const uint8_t* at = n.Find(k, k + key_length, k))
                first_end = std::min(first_end, static_cast<uint32_t>(at - k) + length);
            continue;
        }
        // Places that start in the shared part (they hold its end's next
        // byte), and those that start in the suffix's first four bytes
        // (whose first unit may stand in the shared part), are looked at in
        // the key; the image shows the rest of the suffix as the key has it.
        auto place_at = [&](size_t s) {
            if (s + length > key_length || !(n.Positions(k[s]) & 1) || !n.Accepts(k + s, k)) return false;
            first_end = std::min(first_end, static_cast<uint32_t>(s) + length);
            return true;
        };
        bool found = false;
        if (prefix < key_length) {
            // A place starting j > 0 bytes before the shared part's end
            // holds its last byte at position j - 1 and the next byte at j.
            const uint32_t reach = std::min(prefix, length - 1) + 1;
            uint32_t across = prefix == 0 ? 0
                                          : n.Positions(k[prefix]) & (n.Positions(k[prefix - 1]) << 1) &
                                                (reach >= 32 ? ~0u : (1u << reach) - 1);
            while (across && !found) {
                const uint32_t j = 31 - static_cast<uint32_t>(__builtin_clz(across));  // the earliest start first
                found = place_at(prefix - j);
                across &= ~(uint32_t{1} << j);
            }
            for (size_t s = prefix; !found && s < size_t{prefix} + 4; ++s) found = place_at(s);
        }
        if (!found) first_end = std::min(first_end, SuffixPlaceEnd(i, prefix, key_length, suffix, limit, block));
    }
    keyPlaceEnd = first_end;
    return keyPlaceEnd != kNoPlace;
}

bool AllSearchParam::TestKey(const uint8_t* key_bytes) {
    const size_t n = std::strlen(reinterpret_cast<const char*>(key_bytes));
    if (keyNeedle) {
        const uint8_t* shown = GetDisplayWordA(key_bytes);
        const uint8_t* at = needle.Find(shown, key_bytes + n, shown);
        if (!at) return false;
        if (needle.covers_tail()) return TailStands(needle, shown, at, key_bytes + n);
    } else if (!expressionNeedles.empty() && !(codeContext && codeContext->from_key) &&
               !AnyExpressionNeedle(GetDisplayWordA(key_bytes), key_bytes + n)) {
        return false;
    }
    char16_t* word = DecodeBuffer(kKeyUnits);
    if (!word) return false;
    const uint8_t* from = key_bytes;
    Bocu1Decode(&from, key_bytes + n, static_cast<int>(kKeyUnits), word, nullptr,
                codeContext ? codeContext->from_key : nullptr);
    char16_t* shown = const_cast<char16_t*>(GetDisplayWord(word));
    if (normalize && langProc) langProc->NormalizeForSearch(shown);
    return TestText(shown, 1);
}

void AllSearchParam::SetDataBuf(TDataBuf* buffer, bool owned) {
    if (dataBuf && ownsDataBuf && dataBuf != buffer) delete dataBuf;
    dataBuf = buffer;
    ownsDataBuf = owned;
}

int AllSearchParam::PrevRecord(HQarnData* data) {
    if (recordOffset <= 2 || !dataBuf) return 0;
    return data->PrevRecord(dataBuf, &recordOffset, key);
}

int32_t AllSearchParam::LastRecord(HQarnData* data) { return dataBuf ? data->LastRecord(dataBuf, key) : 0; }

bool AllSearchParam::EnsureWorker(IndexData* dic, bool forward, bool entries, bool batches) {
    // Called at every poll of a threaded search: the flag's line is written
    // only when it changes.
    if (fileTestCancel.load(std::memory_order_relaxed)) fileTestCancel.store(false);
    if (!worker) {
        worker.reset(new (std::nothrow) AllSearchThread(this, dic));
        if (!worker) return false;
    }
    return worker->Start(forward, entries, batches);
}

void AllSearchParam::ResetWorker() {
    if (!worker) return;
    fileTestCancel.store(true);
    worker->Stop(true);
    worker->Discard();
    fileTestCancel.store(false);
}

void AllSearchParam::StopThread(bool wait) {
    if (!worker) return;
    // A file test in progress (a converter running) ends at its next look.
    fileTestCancel.store(true);
    worker->Stop(wait);
}

TNkf* AllSearchParam::GetCodeConverter() {
    if (!codeConv) codeConv = std::make_unique<TNkf>(NkfLibraryName().c_str());
    return codeConv.get();
}

void AllSearchParam::Release() {
    // The worker reads through the buffer: it goes first.
    fileTestCancel.store(true);
    worker.reset();
    fileTestCancel.store(false);
    codeConv.reset();
    finder.reset();
    needle.Clear();
    keyNeedle = false;
    if (langProc) {
        langProc->Release();
        langProc = nullptr;
    }
    SetRegExp(nullptr, false);
    decodeBuf.reset();
    decodeCapacity = 0;
    if (dataBuf && ownsDataBuf) {
        delete dataBuf;
        dataBuf = nullptr;
        ownsDataBuf = false;
    }
}
