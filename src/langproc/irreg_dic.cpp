/*
 * Merges word/form lines from several text files into one lookup pool. AddFile registers paths,
 * Open loads or reuses the pool, and Lookup only reads it, answering false while no pool is
 * loaded. The public operations share one non-recursive mutex; LoadFile and Store run inside Open
 * with it held, so they must not call a public operation. The owner's Normalize forms the keys
 * both when storing and when looking up.
 */
#include "langproc/irreg_dic.h"

#include "foundation/file_io.h"
#include "foundation/text_ifile.h"
#include "foundation/debug_monitor.h"

namespace {

int64_t FileTimeStamp(const char16_t* path) {
    FileStatInfo info;
    if (!path || !*path || Fio().StatPath(__tnstrW(path).ToUtf8(), &info) != 0) return -1;
    return info.mtime_sec;
}

}  // namespace

void TLangProc::TIrregDicManager::AddFile(const char16_t* path) {
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < files_.Count(); ++i)
        if (CompareNoCaseW(files_.Text(i), path) == 0) return;
    if (files_.Add(path) != 0) return;
    // Without a pool the next Open reads every listed file, the new one included; a duplicate path
    // returns earlier and keeps the loaded pool.
    pool_.reset();
}

bool TLangProc::TIrregDicManager::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.Count() == 0) {
        ShowAssertionFailure(u"%hs:%hs:%d", "LangProc", "TLangProc::TIrregDicManager::Open", 334);
        return false;
    }
    if (pool_) {
        // A file that changed, vanished or appeared since the load.
        for (int i = 0; i < files_.Count(); ++i) {
            int64_t old_stamp = static_cast<size_t>(i) < open_files_.size() ? open_files_[i].time_stamp : -1;
            if (FileTimeStamp(files_.Text(i)) != old_stamp) {
                pool_.reset();
                break;
            }
        }
    }
    if (pool_) return true;
    // The new pool is built aside and installed only if it holds a pair; otherwise pool_ stays
    // null and the next Open reads the files again.
    auto pool = std::make_unique<TBiPoolJ>(16);
    open_files_.resize(static_cast<size_t>(files_.Count()));
    for (int i = 0; i < files_.Count(); ++i) LoadFile(i, *pool);
    if (pool->Count() == 0) return false;
    pool_ = std::move(pool);
    return true;
}

void TLangProc::TIrregDicManager::LoadFile(int index, TBiPoolJ& pool) {
    TIrregDic& dic = open_files_[static_cast<size_t>(index)];
    const char16_t* path = files_.Text(index);
    // The time is taken before reading, so a change during the load that gives a later stamp is
    // noticed at the next Open. A failed open stores -1 instead, so an existing file that could
    // not be opened also causes a reload.
    dic.time_stamp = FileTimeStamp(path);
    TIFile file;
    if (file.Open(path, 65001) != 0) {
        dic.path.Clear();
        dic.time_stamp = -1;
        return;
    }
    dic.path = path;
    std::u16string line;
    while (file.ReadLine(line) >= 0) {
        if (line.empty() || line[0] == u'#') continue;
        size_t tab = line.find(u'\t');
        if (tab == std::u16string::npos || tab + 1 >= line.size()) continue;
        // Cutting at the first TAB leaves two strings in one buffer, such as "went" and "go".
        line[tab] = 0;
        Store(pool, line.c_str(), line.c_str() + tab + 1);
    }
}

void TLangProc::TIrregDicManager::Store(TBiPoolJ& pool, const char16_t* word, const char16_t* form) {
    __tnstrW key = owner_->Normalize(word);
    if (!owner_->IsIrregularByWord() || key.view() == std::u16string_view(word)) {
        pool.Set(key.c_str(), form);
        return;
    }
    // The exact spelling is stored, and the normalized key is added only where none is present, so
    // this alias does not displace an earlier entry. Lookup tries the spelling first, then the
    // key.
    pool.Set(word, form);
    if (pool.Find(key.c_str()) < 0) pool.Set(key.c_str(), form);
}

void TLangProc::TIrregDicManager::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_.reset();
}

bool TLangProc::TIrregDicManager::Lookup(const char16_t* word, __tnstrW& form) {
    if (!word) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pool_) return false;
    int i = owner_->IsIrregularByWord() ? pool_->Find(word) : -1;
    if (i < 0) i = pool_->Find(owner_->Normalize(word).c_str());
    if (i < 0) return false;
    form = pool_->Value(i);
    return true;
}

int TLangProc::TIrregDicManager::FileCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.Count();
}

bool TLangProc::TIrregDicManager::IsLoaded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pool_ != nullptr;
}

int TLangProc::TIrregDicManager::PairCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pool_ ? pool_->Count() : 0;
}
