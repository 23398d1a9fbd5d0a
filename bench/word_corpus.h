// The word list the dictionary benchmarks share: one headword a line
// (UTF-8; the file named by QARN_WORDLIST, else
// /usr/share/dict/american-english-huge), each word's key bytes (BOCU-1 on
// the default code context) and entry text, or the keys of a dictionary;
// and the probes drawn from them with a fixed seed: exact look-ups (half of
// them absent) and 3-byte positioning prefixes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/kstr.h"
#include "foundation/strings.h"

struct Corpus {
    std::vector<std::string> keys;  // key bytes, list order
    std::vector<std::u16string> texts;
    std::vector<std::string> probes;    // exact lookups: half present, half absent
    std::vector<std::string> prefixes;  // positioning keys

    // Words whose key passes `max_key` bytes are left out.
    explicit Corpus(size_t max_key = kMaxKeyBytes) {
        const char* env = std::getenv("QARN_WORDLIST");
        std::ifstream in(env ? env : "/usr/share/dict/american-english-huge");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            __tnstrW word(line.c_str(), true);
            kstr k(word.c_str(), DefaultCodeContext());
            const uint8_t* bytes = k.GetKey();
            if (!bytes || !*bytes || k.KeyLength() > max_key) continue;
            keys.emplace_back(reinterpret_cast<const char*>(bytes));
            texts.push_back(u"An entry for " + std::u16string(word.c_str()) + u", with a short translation.");
        }
        Draw();
    }
    // The probes drawn from the keys of a dictionary (no texts).
    explicit Corpus(std::vector<std::string> dictionary_keys) : keys(std::move(dictionary_keys)) { Draw(); }

private:
    void Draw() {
        std::mt19937 rng(2026);
        for (int i = 0; i < 100000; ++i) {
            std::string k = keys[rng() % keys.size()];
            if (i % 2) k += "\x7f\x7f";  // not a key of the list
            probes.push_back(k);
        }
        for (int i = 0; i < 10000; ++i) {
            const std::string& k = keys[rng() % keys.size()];
            prefixes.push_back(k.substr(0, std::min<size_t>(k.size(), 3)));
        }
    }
};

