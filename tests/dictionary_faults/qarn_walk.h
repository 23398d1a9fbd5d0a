// WalkQarn: opens a dictionary file read-only through the dictionary object
// (Qarn) and reads it as the program does: every record in key order with
// its entry decoded, one headword-prefix search and one full-text search
// over translations and examples; then the free chain through the
// object's data layer.
//
// Threads: one thread at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dictionary/qarn.h"
#include "dictionary/record_cursor.h"
#include "dictionary_walk.h"

struct QarnWalkOutcome {
    int error = 0;  // open or walk error, 0 when all of it read
    std::vector<WalkedRecord> records;
    std::map<std::u16string, std::u16string> words;  // word -> translation
    int backward_records = 0;  // records met walking from the last one
    int prefix_hits = 0;
    int text_hits = 0;
};

inline QarnWalkOutcome WalkQarn(const char16_t* path, const char16_t* prefix = u"pe", const char16_t* text = u"example") {
    QarnWalkOutcome out;
    Qarn q;
    if (q.Open(path, QarnBase::kReadOnly) != 0) {
        out.error = q.error();
        return out;
    }
    __tnstrbufA key;
    Japa entry;
    if (q.Jump(nullptr, false, true) < 0) {
        out.error = q.error();
        q.Close();
        return out;
    }
    for (int r; (r = q.NextRecord(&key, &entry)) != -2;) {
        if (r == -1) {
            out.error = q.error();
            break;
        }
        if (r == 1)
            out.records.push_back({std::string(key.c_str()), std::u16string(entry.translation.c_str()),
                                   std::u16string(entry.example.c_str()), entry.objects.Count()});
    }
    // The same records from the other end.
    if (out.error == 0 && q.Jump(nullptr, true, true) == 0) {
        for (int r; (r = q.PrevRecord(&key, nullptr)) != -2;) {
            if (r == -1) {
                out.error = q.error();
                break;
            }
            out.backward_records += r == 1;
        }
    }
    // Words as the program shows them (keys decoded through the code context).
    {
        AllSearchParam cursor;
        __tnstrW word;
        if (out.error == 0 && q.StartSearch(nullptr, 4, nullptr, &cursor))
            for (int r, steps = 0; (r = q.NextWord(&word, &entry, &cursor)) != -2 && steps < 1000000; ++steps) {
                if (r == -1) {
                    out.error = q.error();
                    break;
                }
                if (r == 1) out.words[std::u16string(word.c_str())] = std::u16string(entry.translation.c_str());
            }
    }
    {
        AllSearchParam cursor;
        __tnstrW word;
        if (q.StartSearch(prefix, 0x1000, nullptr, &cursor))
            for (int r, steps = 0; (r = q.NextWord(&word, nullptr, &cursor)) != -2 && r != -1 && steps < 1000000; ++steps)
                out.prefix_hits += r == 1;
    }
    {
        AllSearchParam cursor;
        __tnstrW word;
        if (q.StartSearch(text, 0x2 | 0x20 | 0x800, nullptr, &cursor))
            for (int r, steps = 0; (r = q.NextWord(&word, nullptr, &cursor)) != -2 && r != -1 && steps < 1000000; ++steps)
                out.text_hits += r == 1;
    }
    // The free chain, as a writer loads it at its first allocation: bounded
    // by the data area, a cycle or a failed read is an error. Reading never
    // needs the chain, so the open does not load it; the walk does, through
    // the object's own data layer.
    if (out.error == 0) {
        EmptyList chain;
        int error = 0;
        if (LoadFreeChain(*q.data(), q.header()->FirstFree(), q.data()->data_blocks(), chain, &error) != 0)
            out.error = error;
    }
    q.Close();
    return out;
}
