#include "langproc/irreg_dic.h"

#include "foundation/file_io.h"
#include "langproc/lp_diag.h"
#include "langproc/lp_files.h"

namespace {

int64_t FileTimeStamp(const __tnstrW& path) {
    FileStatInfo info;
    if (path.IsEmpty() || Fio().StatPath(path.ToUtf8(), &info) != 0) return -1;
    return info.mtime_sec;
}

std::u16string ToU16(const __tnstrW& s) { return std::u16string(s.view()); }

}  // namespace

void TLangProc::TIrregDicManager::AddFile(const char16_t* path) {
    if (!path || !*path) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const __tnstrW& f : files_)
        if (CompareNoCaseW(f.c_str(), path) == 0) return;
    files_.emplace_back(path);
    pool_.reset();
}

bool TLangProc::TIrregDicManager::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.empty()) {
        LpAssertionFailure("LangProc", "TLangProc::TIrregDicManager::Open", 334);
        return false;
    }
    if (pool_) {
        // A file that changed, vanished or appeared since the load.
        for (size_t i = 0; i < files_.size(); ++i) {
            int64_t old_stamp = i < open_files_.size() ? open_files_[i].time_stamp : -1;
            if (FileTimeStamp(files_[i]) != old_stamp) {
                pool_.reset();
                break;
            }
        }
    }
    if (pool_) return true;
    auto pool = std::make_unique<std::map<std::u16string, std::u16string>>();
    open_files_.resize(files_.size());
    for (size_t i = 0; i < files_.size(); ++i) LoadFile(i, *pool);
    if (pool->empty()) return false;
    pool_ = std::move(pool);
    return true;
}

void TLangProc::TIrregDicManager::LoadFile(size_t index, std::map<std::u16string, std::u16string>& pool) {
    TIrregDic& dic = open_files_[index];
    LpLineReader reader;
    dic.time_stamp = FileTimeStamp(files_[index]);
    if (!reader.Open(files_[index])) {
        dic.path.Clear();
        dic.time_stamp = -1;
        return;
    }
    dic.path = files_[index];
    std::u16string line;
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == u'#') continue;
        size_t tab = line.find(u'\t');
        if (tab == std::u16string::npos || tab + 1 >= line.size()) continue;
        Store(pool, line.substr(0, tab), line.substr(tab + 1));
    }
}

void TLangProc::TIrregDicManager::Store(std::map<std::u16string, std::u16string>& pool, const std::u16string& word,
                                        const std::u16string& form) {
    std::u16string key = ToU16(owner_->Normalize(word.c_str()));
    if (!owner_->IsIrregularByWord() || key == word) {
        pool[key] = form;
        return;
    }
    pool[word] = form;
    pool.emplace(key, form);  // only when the key has no entry yet
}

void TLangProc::TIrregDicManager::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_.reset();
}

bool TLangProc::TIrregDicManager::Lookup(const char16_t* word, __tnstrW& form) {
    if (!word) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pool_) return false;
    auto it = pool_->end();
    if (owner_->IsIrregularByWord()) it = pool_->find(std::u16string(word));
    if (it == pool_->end()) it = pool_->find(ToU16(owner_->Normalize(word)));
    if (it == pool_->end()) return false;
    form.tnstrAssign(it->second.c_str(), it->second.size());
    return true;
}

int TLangProc::TIrregDicManager::FileCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(files_.size());
}

bool TLangProc::TIrregDicManager::IsLoaded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pool_ != nullptr;
}

int TLangProc::TIrregDicManager::PairCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pool_ ? static_cast<int>(pool_->size()) : 0;
}
