#include "conversion/native_engine_qarn.h"

#include "conversion/native_blocks.h"

#include "conversion/file_replacement.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/dic_header.h"
#include "dictionary/ext_header.h"
#include "dictionary/japa_merge.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "dictionary/index_pages.h"
#include "dictionary/qarn_index.h"
#include "dictionary/record_cursor.h"
#include "dictionary/rollback_journal.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"

using native_blocks::CountWord;
using native_blocks::ReadRun;
using native_blocks::RunBlocks;

namespace {

// The entries of the rewritten file's index kept in memory.
constexpr size_t kRewriteIndexBudget = size_t{1} << 20;

// Printable form of a key in the findings: bytes outside printable ASCII
// as \xNN, so that damaged bytes never reach the console raw.
std::string ShowKey(const uint8_t* key) {
    std::string out;
    for (size_t i = 0; key[i] && i < 64; ++i) {
        uint8_t c = key[i];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

void Printf(DicCheckHooks* hooks, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Printf(DicCheckHooks* hooks, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hooks->Print(line);
}

// The headword of a key, UTF-8, for the findings and the losses.
std::string ShowWord(const uint8_t* key, const CodeContext* context) {
    kstr k(key, context);
    const char16_t* wide = k.GetWide();
    return wide ? U16ToUtf8(wide) : ShowKey(key);
}

// What a rewrite kept and met damaged, with the lines that name the losses.
struct SalvageTally {
    uint32_t kept = 0;
    uint32_t lost = 0;
    DicRepairRecord* record = nullptr;

    void Lose(uint32_t count, const std::string& what) {
        lost += count;
        if (!record || !record->function) return;
        record->text = what.c_str();
        record->function(record, 14);
        record->text = nullptr;
    }
};

class QarnNativeFile : public NativeDicFile {
public:
    // A borrowed file works on a dictionary someone else opened: its Close
    // flushes what it changed and leaves the object open and referenced.
    QarnNativeFile(Qarn* q, std::u16string path, bool writable, bool borrowed = false)
        : q_(q), path_(std::move(path)), writable_(writable), borrowed_(borrowed) {}
    ~QarnNativeFile() override { QarnNativeFile::Close(); }

    int ReadNext(__tnstrW& word, Japa& japa) override;
    int DefectedCount() const override { return defected_; }
    int Write(const char16_t* word, const Japa& japa) override { return WriteEntry(word, nullptr, nullptr, japa); }
    bool MakeKeyBytes(const char16_t* word, std::string* key) const override;
    std::shared_lock<std::shared_mutex> HoldAhead() const override {
        return q_ ? q_->HoldAhead() : std::shared_lock<std::shared_mutex>();
    }
    bool EncodeAhead(Japa& japa, size_t key_length, EncodedBody* body) const override {
        return q_ && q_->EncodeAhead(&japa, key_length, body);
    }
    int WriteKeyed(const char16_t* word, const uint8_t* key, const EncodedBody* body, const Japa& japa) override {
        return WriteEntry(word, key, body, japa);
    }
    int ErrorCode() const override { return error_; }
    int Progress() override { return q_ && cursor_ ? q_->ProgressPercent(cursor_.get()) : 0; }
    int64_t FileSize() override { return q_ && q_->file().IsOpen() ? q_->file().Size() : 0; }
    int NewCount() const override { return new_; }
    int ModifiedCount() const override { return modified_; }
    int RejectedCount() const override { return rejected_; }
    void SetDictionaryId(const uint8_t id[8]) override;
    void ContinueUpdateCount(uint32_t previous) override {
        previous_updates_ = previous;
        continue_updates_ = true;
    }
    void HoldWrites(size_t limit) override {
        if (q_ && writable_ && !borrowed_) q_->file().SetWriteBack(limit);
    }
    int Close() override;

    uint16_t HeaderVersion() const override { return q_ && q_->header() ? q_->header()->Version() : 0; }
    uint8_t HeaderTypeFlags() const override { return q_ && q_->header() ? q_->header()->TypeFlags() : 0; }
    int CheckLinks(DicCheckHooks* hooks, bool repair) override;
    int CheckBlocks(DicCheckHooks* hooks) override;
    int RepairBlocks(DicRepairRecord* record) override;
    DicLangProc* LangProc() const override { return q_ ? q_->lang_proc() : nullptr; }

private:
    // A compressed distribution dictionary: read-only, never repaired or
    // rewritten (error 9).
    bool Distribution() const {
        return q_ && q_->header() && (q_->header()->TypeFlags() & DicHeader::kTypeDistribution);
    }
    // Mends what the link check found (native_blocks::RepairBlockLinks).
    void Repair(DicCheckHooks* hooks);
    // Streams the readable records of every block of `source`, in index
    // order, into `fresh`; false when one cannot be written. *in_order is
    // cleared when a record came out of key order.
    // With `tally`, every record that reads whole is kept and every damaged
    // one counted there (a first pass over the old file); without, the
    // source is a rewrite's own result.
    bool CopyRecords(Qarn* source, Qarn* fresh, DicRepairRecord* record, bool* stopped, bool* in_order,
                     SalvageTally* tally);
    // A new dictionary at `target` with the old header's title, language,
    // type flags, identifier, named values and update count + 1, and the
    // records of `source`; false when it cannot be written (the caller
    // removes what is left).
    bool Rewrite(Qarn* source, const DicHeader& old_header, const std::u16string& target, DicRepairRecord* record,
                 bool* stopped, bool* in_order, SalvageTally* tally);
    // The named values of the old file's extended header into the new one.
    bool CopyExtHeader(const DicHeader& old_header, Qarn* fresh);
    // Write, with the word's key bytes and its record's body when they
    // were made ahead (else null).
    int WriteEntry(const char16_t* word, const uint8_t* key, const EncodedBody* body, const Japa& japa);
    // The key bytes of a headword too long for the dictionary, cut on a
    // character boundary to the longest key it takes; false when the key
    // is not too long (an empty key, say) or memory fails.
    bool CutLongKey(const char16_t* word, std::vector<uint8_t>* key);
    int Fail(int error) {
        error_ = error;
        return -1;
    }

    Qarn* q_;
    std::u16string path_;
    bool writable_;
    bool borrowed_;
    std::unique_ptr<AllSearchParam> cursor_;
    int error_ = 0;
    int new_ = 0;
    int modified_ = 0;
    int rejected_ = 0;
    int defected_ = 0;
    uint32_t walked_ = 0;  // records ReadNext met, defected ones included
    bool id_changed_ = false;
    bool changed_ = false;
    bool continue_updates_ = false;
    uint32_t previous_updates_ = 0;
    // Write's copy of the entry it records and the stored entry it meets.
    Japa copy_;
    Japa stored_;
};

int QarnNativeFile::ReadNext(__tnstrW& word, Japa& japa) {
    if (!q_) return Fail(22);
    if (error_ != 0) return -1;
    if (!cursor_) {
        cursor_ = std::make_unique<AllSearchParam>();
        // From the first record as the dictionary stands now: a borrowed one
        // may have been changed before.
        static const uint8_t kFirst[1] = {0};
        if (q_->JumpKey(kFirst, false, true, cursor_.get()) < 0) return Fail(q_->error() ? q_->error() : kDicErrRead);
    }
    for (;;) {
        japa.Clear();
        int r = q_->NextWord(&word, &japa, cursor_.get());
        if (r == 0) continue;
        if (r == 1) {
            ++walked_;
            // An entry that does not decode whole is never handed on cut
            // short; the walk goes on and ends as a failure.
            if (cursor_->entryDamaged) {
                ++defected_;
                continue;
            }
            return 0;
        }
        if (r != -2) return Fail(q_->error() ? q_->error() : kDicErrRead);
        // The end: records the header counts but no walk found were lost
        // to damage (a zeroed or cut index reads as a short dictionary).
        if (defected_ > 0 || (q_->data() && walked_ < q_->data()->record_count())) return Fail(kDicErrDamaged);
        return -1;  // the end; error stays 0
    }
}

bool QarnNativeFile::MakeKeyBytes(const char16_t* word, std::string* key) const {
    // Closed (between the close and the reopen that undo a failed change,
    // or for good): the code context may be gone with its processor.
    if (!q_ || !q_->data() || !word || !word[0]) return false;
    kstr k(word, q_->code_context());
    const uint8_t* bytes = k.GetKey();
    if (!bytes) return false;
    key->assign(reinterpret_cast<const char*>(bytes), k.KeyLength());
    return true;
}

int QarnNativeFile::WriteEntry(const char16_t* word, const uint8_t* key, const EncodedBody* body, const Japa& japa) {
    if (!q_) return Fail(22);
    if (!writable_) return Fail(kDicErrReadOnly);
    if (!word || !word[0]) {
        ++rejected_;
        return Fail(QarnBase::kErrKey);
    }
    // One lookup: a new word is recorded at once, a known one comes back to
    // be merged. A text-only entry is only read by the record, and goes as
    // it is; the objects of another may change as they are encoded, so it
    // goes as a copy. Both entries keep their room from word to word.
    Japa* entry = const_cast<Japa*>(&japa);
    if (!japa.IsTextOnly()) {
        copy_.Assign(japa);
        entry = &copy_;
    }
    Japa& copy = *entry;
    Japa& stored = stored_;
    // A body made ahead serves only the record of this entry under this
    // key: the offer ends with the first try.
    if (key && body) q_->OfferEncoded(body, &copy);
    int found = key ? q_->RecordNew(word, key, &copy, &stored) : q_->RecordNew(word, &copy, &stored);
    q_->OfferEncoded(nullptr, nullptr);
    // A key the dictionary refuses as too long is cut on a character
    // boundary and tried once more (the cut key may meet a stored word and
    // is merged with it then); a headword refused even so counts as
    // rejected, and the conversion goes on without it.
    std::vector<uint8_t> cut_key;
    if (found < 0 && q_->error() == QarnBase::kErrKey) {
        if (!CutLongKey(word, &cut_key)) {
            ++rejected_;
            return 0;
        }
        found = q_->RecordNewKey(cut_key.data(), &copy, &stored);
        if (found < 0 && q_->error() == QarnBase::kErrKey) {
            ++rejected_;
            return 0;
        }
    }
    if (found < 0) {
        ++rejected_;
        return Fail(q_->error() ? q_->error() : kDicErrWrite);
    }
    if (found == 0) {
        ++new_;
        return 0;
    }
    if (japa.SameText(stored) && (japa.attribute | stored.attribute) == stored.attribute) return 0;
    Japa merged;
    merged.Assign(stored);
    if (merged.Merge(japa, u",", q_, kMergeTranslation | kMergeExample | kMergePronunciation, nullptr) < 0) {
        ++rejected_;
        return Fail(kDicErrNoMemory);
    }
    merged.attribute = static_cast<uint8_t>(stored.attribute | japa.attribute);
    if (merged.SameText(stored) && merged.attribute == stored.attribute) return 0;
    if ((cut_key.empty() ? q_->Update(word, &merged) : q_->UpdateKey(cut_key.data(), &merged, true)) < 0) {
        ++rejected_;
        return Fail(q_->error());
    }
    ++modified_;
    return 0;
}

bool QarnNativeFile::CutLongKey(const char16_t* word, std::vector<uint8_t>* key) {
    // The header's longest key serves importers when it is set (new files
    // leave it 0).
    const uint16_t longest = q_->header() ? q_->header()->Get16(DicHeader::kLongestKey) : 0;
    const size_t limit = longest > 0 && longest < kMaxKeyBytes ? longest : kMaxKeyBytes;
    kstr k(word, q_->code_context());
    const uint8_t* bytes = k.GetKey();
    const size_t n = k.KeyLength();
    if (!bytes || n <= limit) return false;
    key->assign(bytes, bytes + n + 1);
    CutKey(key->data(), limit);
    return (*key)[0] != 0;
}

void QarnNativeFile::SetDictionaryId(const uint8_t id[8]) {
    if (!q_ || !q_->header()) return;
    // The header is the object's own; the flush at close writes it.
    const_cast<DicHeader*>(q_->header())->SetIdentifier(id);
    id_changed_ = true;
}

int QarnNativeFile::Close() {
    if (!q_) return 0;
    cursor_.reset();
    int rc = 0;
    // Only a changed dictionary is flushed: a check or a read leaves the
    // file (its update count included) as it was. A borrowed dictionary
    // stays open, so its new records are flushed here.
    bool wrote = borrowed_ && (new_ > 0 || modified_ > 0);
    if (writable_ && q_->IsOpen() && (changed_ || id_changed_ || wrote || continue_updates_)) {
        // The close adds the one update of this open.
        if (continue_updates_) const_cast<DicHeader*>(q_->header())->SetUpdateCount(previous_updates_);
        if ((id_changed_ || continue_updates_) && q_->WriteHeader() < 0) rc = -1;
        if (!q_->Flush()) rc = -1;
    }
    if (!borrowed_) {
        q_->Close();
        if (rc == 0 && q_->CloseFailed()) rc = -1;
    }
    if (rc != 0) error_ = q_->error() ? q_->error() : kDicErrWrite;
    if (!borrowed_) q_->Release();
    q_ = nullptr;
    return rc;
}

// Free chain first (every link inside the data area, no block twice, none
// in use), then every block of the file (used by one data block or free),
// then the index (keys ascending, blocks inside the data area).
int QarnNativeFile::CheckLinks(DicCheckHooks* hooks, bool repair) {
    if (!q_ || !q_->data() || !q_->index()) return -1;
    q_->FlushLayers();
    HQarnData* data = q_->data();
    HQarnIndex* index = q_->index();
    // The blocks the file holds bound the walk: a damaged count past them
    // is a fault, never a size to allocate or to walk.
    uint32_t total = data->data_blocks();
    bool fault = false;
    hooks->Print("Checking block links...\n");
    int64_t size = q_->file().Size();
    if (size >= 0) {
        uint64_t start = data->data_start();
        uint64_t held = static_cast<uint64_t>(size) > start ? (static_cast<uint64_t>(size) - start) / data->block_size() : 0;
        if (total > held) {
            Printf(hooks, "\nFatal:データブロック数がファイルを超えています header:[%u] file:[%llu]\n",
                   q_->header()->DataBlocks(), static_cast<unsigned long long>(held));
            total = static_cast<uint32_t>(held);
            fault = true;
        }
    }
    // One bit a block each, so that a large file's check takes little
    // memory for them.
    std::vector<bool> free_block(total, false);
    std::vector<bool> used_block(total, false);

    hooks->ProgressStart();
    int32_t first_free = q_->header()->FirstFree();
    if (data->HasFreeList()) first_free = data->first_free();
    for (int32_t p = first_free, steps = 0; p != -1; ++steps) {
        if (p < 0 || static_cast<uint32_t>(p) >= total || steps > static_cast<int32_t>(total)) {
            Printf(hooks, "空きブロックが不正なブロックを示しています。[pbn:%d->%d]\n", steps, p);
            fault = true;
            break;
        }
        uint8_t link[6];
        if (data->ReadAt(p, link, 6, 0) != 6) return -2;
        if (free_block[p] || ReadLE16(link) != 0) {
            Printf(hooks, "空きブロックが不正なブロックを示しています。[pbn:%d->%d]\n", p, p);
            fault = true;
            break;
        }
        free_block[p] = true;
        p = static_cast<int32_t>(ReadLE32(link + 2));
    }

    std::vector<uint8_t> image;
    bool long_form = false;
    bool read_failed = false;
    for (int e = 0; e < index->Count(); ++e) {
        if (hooks->CancelRequested()) return -3;
        int32_t block = static_cast<int32_t>(index->Block(e));
        if (e % 10 == 0 && hooks->ProgressDue())
            Printf(hooks, "pbn=%d/%u[%d%%]  \r", block, total, static_cast<int>(int64_t{e} * 100 / index->Count()));
        int32_t word = block >= 0 && static_cast<uint32_t>(block) < total ? CountWord(data, block) : -1;
        if (word < 0) {
            Printf(hooks, "\nFatal:リンクされていないデータブロックです。\n");
            fault = true;
            continue;
        }
        if (data->stored_blocks()) {
            // A distribution's run lies inside the data area, and its stored
            // area and the records of its expansion hold.
            if (uint64_t{static_cast<uint32_t>(block)} + RunBlocks(word) > total) {
                Printf(hooks, "\nFatal:データブロックがデータ領域を超えています pbn:[%d] lbn:[%d]\n", block, e);
                fault = true;
            } else if (!ReadRun(data, block, &image, &long_form, &read_failed)) {
                if (read_failed) return -2;
                Printf(hooks, "\nFatal:圧縮データブロックが壊れています pbn:[%d] lbn:[%d]\n", block, e);
                fault = true;
            }
        }
        uint32_t blocks = std::min<uint32_t>(RunBlocks(word), total - static_cast<uint32_t>(block));
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t b = static_cast<uint32_t>(block) + i;
            if (used_block[b]) {
                Printf(hooks, "\nFatal:使用ﾌﾞﾛｯｸが重複しています\n");
                fault = true;
                break;
            }
            if (free_block[b]) {
                Printf(hooks, "空きブロックが使用されています。[pbn:%d]\n", block + static_cast<int32_t>(i));
                fault = true;
                free_block[b] = false;
            }
            used_block[b] = true;
        }
    }
    for (uint32_t p = 0; p < total; ++p) {
        if (free_block[p] || used_block[p]) continue;
        int32_t word = CountWord(data, static_cast<int32_t>(p));
        if (word > 0) {
            Printf(hooks, "\nFatal:リンクされていないデータブロックです。\n");
            p += RunBlocks(word) - 1;
        } else {
            Printf(hooks, "\nFatal:リンクされていない空きブロックです.\n");
        }
        fault = true;
    }

    hooks->Print("\nChecking allocated blocks...\n");
    for (int e = 1; e < index->Count(); ++e) {
        if (hooks->CancelRequested()) return -3;
        if (e % 10 == 0 && hooks->ProgressDue())
            Printf(hooks, "lbn=%d/%d[%d%%]  \r", e, index->Count(), static_cast<int>(int64_t{e} * 100 / index->Count()));
        const uint8_t* a = index->Key(e - 1);
        const uint8_t* b = index->Key(e);
        if (std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) >= 0) {
            Printf(hooks, "\nFatal:インデックスの順序が不正です lbn:[%d] Index:[%s] >= [%s]\n", e, ShowKey(a).c_str(),
                   ShowKey(b).c_str());
            fault = true;
        }
    }
    hooks->Print("\n");
    if (fault && repair) Repair(hooks);
    return fault ? -1 : 0;
}

void QarnNativeFile::Repair(DicCheckHooks* hooks) {
    if (Distribution()) {
        // Never changed in place: it opens only for reading.
        error_ = kDicErrAccess;
        Printf(hooks, "Repair failed : %d\n", error_);
        return;
    }
    if (!writable_) {
        hooks->Print("Cannot repair a dictionary opened read-only.\n");
        return;
    }
    cursor_.reset();
    native_blocks::LinkRepairCounts counts;
    if (native_blocks::RepairBlockLinks(q_, &counts) < 0) {
        error_ = q_->error() ? q_->error() : kDicErrWrite;
        Printf(hooks, "Repair failed : %d\n", error_);
        return;
    }
    Printf(hooks, "Repaired: %d index entries dropped, %d blocks linked again, %d records inserted again, %d lost\n",
           counts.dropped_entries, counts.relinked_blocks, counts.inserted_records, counts.lost_records);
}

// Every data block in index order: its records well-formed and their
// entries decoding whole, its first key the index key, keys ascending
// within and across blocks, the records counted against the header.
int QarnNativeFile::CheckBlocks(DicCheckHooks* hooks) {
    if (!q_ || !q_->data() || !q_->index()) return -2;
    q_->FlushLayers();
    HQarnIndex* index = q_->index();
    bool fault = false;
    uint32_t records = 0;
    std::vector<uint8_t> image;
    std::vector<uint8_t> last_key;
    hooks->Print("Checking datablock...\n");
    for (int e = 0; e < index->Count(); ++e) {
        if (hooks->CancelRequested()) return fault ? -1 : -3;
        int32_t block = static_cast<int32_t>(index->Block(e));
        bool long_form = false;
        bool read_failed = false;
        if (!ReadRun(q_->data(), block, &image, &long_form, &read_failed)) {
            if (read_failed) return -2;
            Printf(hooks, "\nFatal:データブロックが読めません pbn:[%d] lbn:[%d]\n", block, e);
            fault = true;
            continue;
        }
        BlockRecordWalker walker(image.data(), image.size());
        RecordView view;
        bool first = true;
        for (;;) {
            int r = long_form ? (first ? walker.LongRecord(&view) : 0) : walker.Next(&view);
            if (r == 0) break;
            if (r < 0) {
                Printf(hooks, "\nFatal:レコードが壊れています pbn:[%d] lbn:[%d] offset:[%u]\n", block, e,
                       walker.offset());
                fault = true;
                break;
            }
            const uint8_t* key = walker.key();
            if (first && std::strcmp(reinterpret_cast<const char*>(key),
                                     reinterpret_cast<const char*>(index->Key(e))) != 0) {
                Printf(hooks,
                       "\nFatal:インデックスとデータブロックが一致していません\npbn:[%d] lbn:[%d] Index:[%s] <> "
                       "Block:[%s]\n\n",
                       block, e, ShowKey(index->Key(e)).c_str(), ShowKey(key).c_str());
                fault = true;
            }
            if (!last_key.empty() &&
                std::strcmp(reinterpret_cast<const char*>(last_key.data()), reinterpret_cast<const char*>(key)) >= 0) {
                Printf(hooks, "\nFatal:キーの順序が不正です pbn:[%d] lbn:[%d] [%s] >= [%s]\n", block, e,
                       ShowKey(last_key.data()).c_str(), ShowKey(key).c_str());
                fault = true;
            }
            Japa entry;
            if (!entry.Decode(view.body, view.body_length, q_, long_form, view.attribute)) {
                Printf(hooks, "\nFatal:エントリーが壊れています pbn:[%d] lbn:[%d] 見出語:[%s]\n", block, e,
                       ShowWord(key, q_->code_context()).c_str());
                fault = true;
            }
            last_key.assign(key, key + walker.key_length() + 1);
            first = false;
            if (++records % 100 == 0) Printf(hooks, "%u\r", records);
            if (long_form) break;
        }
        if (first) {
            // The writer frees a block with its last record: an entry never
            // names an empty block.
            Printf(hooks, "\nFatal:インデックスが空のデータブロックを示しています pbn:[%d] lbn:[%d]\n", block, e);
            fault = true;
        } else if (!long_form && uint64_t{walker.offset()} + 2 > image.size()) {
            Printf(hooks, "\nWarning:ブロックの終端が見つかりません。");
        }
    }
    uint32_t counted = q_->data()->record_count();
    if (!fault && counted != records) {
        Printf(hooks, "\nFatal:レコード数が一致していません header:[%u] blocks:[%u]\n", counted, records);
        fault = true;
    }
    uint32_t entries = q_->header()->IndexEntries();
    if (!fault && entries != static_cast<uint32_t>(index->Count())) {
        Printf(hooks, "\nFatal:インデックス数が一致していません header:[%u] index:[%d]\n", entries, index->Count());
        fault = true;
    }
    hooks->Print("\n");
    return fault ? -1 : 0;
}

bool QarnNativeFile::CopyRecords(Qarn* source, Qarn* fresh, DicRepairRecord* record, bool* stopped, bool* in_order,
                                 SalvageTally* tally) {
    HQarnIndex* index = source->index();
    HQarnData* data = source->data();
    std::vector<uint8_t> image;
    int32_t where_block = -1;
    int where_entry = -1;
    // The largest key written: a key not above it comes from a block in the
    // wrong order or used twice, and is written only when it is not there
    // yet (the first copy read is kept).
    std::vector<uint8_t> highest;
    auto put = [&](const native_blocks::Record& r) {
        bool ascending = highest.empty() || KeyCompare(highest.data(), r.key) < 0;
        if (!ascending) {
            *in_order = false;
            if (fresh->ExistKey(r.key) != 0) return true;
        }
        Japa japa;
        if (!japa.Decode(r.view->body, r.view->body_length, source, r.wide, r.view->attribute) && tally) {
            // Re-encoding what decoded would store the entry cut short.
            char where[64];
            std::snprintf(where, sizeof where, "pbn:[%d] lbn:[%d]", where_block, where_entry);
            tally->Lose(1, "失われたレコード: " + std::string(where) + " 見出語:[" +
                               ShowWord(r.key, source->code_context()) + "] のエントリーが壊れています");
            return true;
        }
        if (fresh->RecordKey(r.key, &japa, false) < 0) return false;
        if (ascending) highest.assign(r.key, r.key + r.key_length + 1);
        if (tally) ++tally->kept;
        return true;
    };
    auto walk = [&](bool long_form, const uint8_t* first, const uint8_t* upper) {
        int damaged = 0;
        if (!native_blocks::ForEachRecord(image, long_form, upper, put, &damaged, first)) return false;
        if (damaged > 0 && tally) {
            char line[128];
            std::snprintf(line, sizeof line, "失われたレコード: pbn:[%d] lbn:[%d] の壊れたレコード %d 件", where_block,
                          where_entry, damaged);
            tally->Lose(static_cast<uint32_t>(damaged), line);
        }
        return true;
    };
    const uint32_t total = data->data_blocks();
    const uint32_t block_size = data->block_size();
    // The blocks a read covered, and where the entries' blocks start: a
    // block whose count word is damaged is read up to the next of those.
    // Both one bit a block, so that a large file's rewrite takes little
    // memory for them.
    std::vector<bool> claimed(total, false);
    std::vector<bool> starts(total, false);
    for (int e = 0; e < index->Count(); ++e) {
        uint32_t block = index->Block(e);
        if (block < total) starts[block] = true;
    }
    int count = index->Count();
    int shown = -1;
    for (int e = 0; e < count; ++e) {
        if (record && record->function) {
            int percent = static_cast<int>(int64_t{e} * 100 / count);
            if (percent != shown) {
                record->percent = shown = percent;
                record->function(record, 6);
            }
            if (record->function(record, 7)) {
                *stopped = true;
                return true;
            }
        }
        // A block the disk cannot read stops the rewrite (the file stays as
        // it is); of a damaged one every record that reads whole is kept.
        uint32_t block = index->Block(e);
        uint32_t next = block + 1;
        while (next < total && !starts[next]) ++next;
        uint32_t most = block < total ? next - block : 0;
        bool long_form = false;
        bool read_failed = false;
        if (!native_blocks::ReadRunForSalvage(data, static_cast<int32_t>(block), most, &image, &long_form,
                                              &read_failed)) {
            if (read_failed) return false;
            continue;
        }
        for (size_t i = 0; i < (image.size() + block_size - 1) / block_size && block + i < total; ++i)
            claimed[block + i] = true;
        where_block = static_cast<int32_t>(block);
        where_entry = e;
        if (!walk(long_form, index->Key(e), e + 1 < count ? index->Key(e + 1) : nullptr)) return false;
    }
    // Data blocks that no entry names (the block of an entry that names
    // another's) still hold records.
    bool ok = true;
    native_blocks::ForEachUnlinkedRun(data, claimed, [&](int32_t block, uint32_t blocks) {
        bool long_form = false;
        bool read_failed = false;
        if (!ok) return;
        if (!native_blocks::ReadRunForSalvage(data, block, blocks, &image, &long_form, &read_failed)) {
            ok = !read_failed;
            return;
        }
        where_block = block;
        where_entry = -1;
        ok = walk(long_form, nullptr, nullptr);
    });
    return ok;
}

bool QarnNativeFile::Rewrite(Qarn* source, const DicHeader& old_header, const std::u16string& target,
                             DicRepairRecord* record, bool* stopped, bool* in_order, SalvageTally* tally) {
    std::unique_ptr<char16_t[]> title(old_header.TitleText());
    Qarn* fresh = new Qarn();
    bool ok = fresh->Create(target.c_str(), title ? title.get() : u"", 0, old_header.TypeFlags(),
                            static_cast<int32_t>(old_header.LangProcId())) == 0;
    if (ok) {
        fresh->SetFastMode(false, true);
        // The records come in key order: the new index grows at its end,
        // and a small working set of its pages does.
        if (fresh->index()) fresh->index()->set_resident_budget(kRewriteIndexBudget);
        // Every commit of the new file reaches the disk, the one of its
        // close too, before a rename can put it in the old file's place.
        fresh->SetDurableCommits(true);
        // Nobody reads the new file before the rename.
        ok = fresh->file().SetWriteBack(kHeldWriteBytes) == 0;
    }
    if (ok) {
        ok = CopyExtHeader(old_header, fresh);
    }
    if (ok) ok = CopyRecords(source, fresh, record, stopped, in_order, tally);
    if (ok && !*stopped) {
        auto* header = const_cast<DicHeader*>(fresh->header());
        header->SetIdentifier(old_header.Identifier());
        // The close counts the rewrite as one more update of the old file.
        header->SetUpdateCount(old_header.UpdateCount());
        ok = fresh->WriteHeader() == 0 && fresh->Flush();
    }
    fresh->Close();
    if (fresh->CloseFailed()) ok = false;
    fresh->Release();
    // A journal left by the close means the close did not commit.
    FileStatInfo journal;
    if (ok && Fio().StatPath(RollbackJournal::JournalPath(PathToNative(target.c_str())), &journal) == 0) ok = false;
    return ok;
}

bool QarnNativeFile::CopyExtHeader(const DicHeader& old_header, Qarn* fresh) {
    if (old_header.ExtHeaderSize() == 0) return true;
    THeaderArray items;
    if (items.Load(q_->file(), old_header.HeaderSize(), old_header.ExtHeaderSize()) != 0) return false;
    for (int i = 0; i < items.Count(); ++i) {
        const THeaderItem& item = items.Item(i);
        const char* name = reinterpret_cast<const char*>(item.bytes.get());
        size_t name_length = strnlen(name, item.length);
        if (name_length == 0 || name_length >= item.length) continue;
        if (!fresh->SetExtHeaderRaw(name, name + name_length + 1)) return false;
    }
    return true;
}

int QarnNativeFile::RepairBlocks(DicRepairRecord* record) {
    auto report = [record](int code, int kind) {
        if (record && record->function) {
            record->kind = kind;
            record->function(record, code);
        }
    };
    auto refuse = [&](int error) {
        report(13, 2);
        return Fail(error);
    };
    if (!q_ || !q_->header()) return refuse(QarnBase::kErrClosed);
    if (Distribution()) return refuse(kDicErrAccess);
    if (!writable_) return refuse(kDicErrReadOnly);
    q_->FlushLayers();
    DicHeader old_header = *q_->header();
    // The new file goes beside the one the path names (links followed), and
    // a file it cannot take the place of is refused before any work.
    FileReplacement replacement;
    // This object holds the file's lock already: scratch files that an
    // interrupted optimisation left beside it go first.
    if (int e = replacement.Prepare(PathToNative(path_.c_str()), FileReplacement::TargetLock::kHeld))
        return refuse(e);
    if (replacement.in_place()) return refuse(kDicErrNotDictionary);
    SalvageTally tally;
    tally.record = record;
    bool stopped = false;
    bool in_order = true;
    bool ok = Rewrite(q_, old_header, Utf8ToU16(replacement.write_path()), record, &stopped, &in_order, &tally);
    FileReplacement packed;
    if (ok && !stopped && !in_order) {
        // Records that came out of key order were inserted, not appended:
        // a second pass packs them as an optimisation of the result would,
        // so that optimising again changes nothing.
        if (int e = packed.Prepare(PathToNative(path_.c_str()), false)) return refuse(e);
        auto_Qarn first(new Qarn());
        ok = first->Open(Utf8ToU16(replacement.write_path()).c_str(), QarnBase::kReadOnly) == 0 &&
             Rewrite(first.get(), old_header, Utf8ToU16(packed.write_path()), nullptr, &stopped, &in_order, nullptr);
        first->Close();
    }
    if (stopped) {
        report(12, 0);
        return 0;
    }
    if (!ok) return refuse(kDicErrWrite);
    FileReplacement& result = packed.write_path().empty() ? replacement : packed;
    // The old file closes before the rename; the object opens the new one.
    cursor_.reset();
    q_->Close();
    if (int e = result.Commit()) {
        q_->Open(path_.c_str(), QarnBase::kReadWrite);
        return refuse(e);
    }
    if (q_->Open(path_.c_str(), QarnBase::kReadWrite) < 0) return refuse(q_->error());
    q_->SetFastMode(false, true);
    if (record && record->function) {
        record->percent = 100;
        record->function(record, 6);
        record->kept = tally.kept;
        record->counted = old_header.RecordCount();
        record->lost = tally.lost;
    }
    report(11, 0);
    return 0;
}

class QarnEngine : public NativeDicEngine {
public:
    NativeDicFile* Open(const char16_t* path, int mode, uint32_t lang_id, int* error) override {
        *error = 0;
        if (!path || !path[0]) {
            *error = kDicErrNoFile1;
            return nullptr;
        }
        bool exists = FileExists(path);
        if (!exists && mode != kNativeWrite) {
            *error = kDicErrNoFile1;
            return nullptr;
        }
        Qarn* q = new Qarn();
        // Every open here serves one pass over the whole file (an import, a
        // check, an optimisation, a conversion out): its index keeps the
        // working set of a bulk pass, in the application as in the console
        // tool, unless the process asked for less.
        q->set_index_budget(std::min(IndexPages::kBulkBudget, IndexPages::ResidentBudget()));
        int rc;
        bool writable = mode != kNativeRead;
        if (!exists) {
            rc = q->Create(path, u"", 0, DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding,
                           static_cast<int32_t>(lang_id ? lang_id : 0xFFFFFFFFu));
        } else if (mode == kNativeFallback) {
            rc = q->OpenWithReadOnlyFallback(path, QarnBase::kReadWrite, false);
            writable = rc == 0 && q->open_mode() == QarnBase::kReadWrite;
        } else if (mode == kNativeInspect) {
            q->set_roll_back_on_open(false);
            rc = q->Open(path, QarnBase::kReadOnly);
            writable = false;
        } else {
            rc = q->Open(path, writable ? QarnBase::kReadWrite : QarnBase::kReadOnly);
        }
        if (rc < 0) {
            *error = q->error() ? q->error() : kDicErrOther;
            q->Release();
            return nullptr;
        }
        if (writable) q->SetFastMode(false, true);
        return new QarnNativeFile(q, path, writable);
    }

    int Create(const char16_t* path, uint32_t lang_id) override {
        Qarn* q = new Qarn();
        int rc = q->Create(path, u"", 0, DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding,
                           static_cast<int32_t>(lang_id ? lang_id : 0xFFFFFFFFu));
        int error = rc < 0 ? (q->error() ? q->error() : kDicErrOther) : 0;
        q->Close();
        q->Release();
        return error;
    }
};

}  // namespace

NativeDicFile* NewQarnNativeView(Qarn* q, bool writable) {
    if (!q || !q->IsOpen()) return nullptr;
    return new QarnNativeFile(q, q->GetFileName(), writable && q->open_mode() == QarnBase::kReadWrite, true);
}

void InstallQarnNativeEngine() {
    static QarnEngine engine;
    SetNativeDicEngine(&engine);
}
