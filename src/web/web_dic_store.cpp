/*
 * Lets web-search threads read and add entries in an open dictionary through the TWebDicStore
 * interface. The store keeps a reference for its whole life, and each Find or Keep also registers
 * as a worker for the length of the call.
 */
#include "web/web_dic_store.h"

#include "dictionary/japa.h"
#include "dictionary/qarn.h"

namespace {

class TQarnWebDicStore final : public TWebDicStore {
public:
    // The file name is copied once, with an empty text for a dictionary that has none, so FileName
    // needs no access to the dictionary later.
    explicit TQarnWebDicStore(Qarn* dictionary)
        : dictionary_(dictionary->AddRef()),
          file_(dictionary->GetFileName() ? dictionary->GetFileName() : u"") {}
    ~TQarnWebDicStore() override { dictionary_->Release(); }

    const std::u16string& FileName() const override { return file_; }

    int Find(const char16_t* key, std::u16string* answer) override {
        // Declared before the entry, so the entry is destroyed while the worker is still counted.
        Use use(dictionary_);
        if (!use.ok) return -1;
        Japa entry;
        const int r = dictionary_->FindWord(key, &entry);
        if (r == 1 && answer) *answer = std::u16string(entry.translation.view());
        return r;
    }

    bool Keep(const char16_t* key, const std::u16string& answer) override {
        Use use(dictionary_);
        if (!use.ok || dictionary_->IsReadOnly()) return false;
        Japa entry;
        entry.translation = answer.c_str();
        Japa stored;
        // An entry the user made in the meantime stays as it is.
        return dictionary_->RecordNew(key, &entry, &stored) >= 0;
    }

private:
    // The dictionary counted as in use by a worker for one call.
    struct Use {
        // ThreadDown must follow only a ThreadUp that succeeded; otherwise the worker count would
        // drop for a worker that was never added.
        explicit Use(Qarn* q) : q(q), ok(q->ThreadUp()) {}
        ~Use() {
            if (ok) q->ThreadDown();
        }
        Qarn* q;
        bool ok;
    };

    Qarn* dictionary_;
    std::u16string file_;
};

}  // namespace

std::shared_ptr<TWebDicStore> MakeWebDicStore(Qarn* dictionary) {
    if (!dictionary) return nullptr;
    return std::make_shared<TQarnWebDicStore>(dictionary);
}
