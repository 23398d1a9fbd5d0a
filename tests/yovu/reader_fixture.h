// A reader over a book of the test writer, for the tests that need one
// entry's bytes or one layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "book_writer.h"
#include "engine/decoder.h"
#include "engine/epwing.h"
#include "yovu_test_util.h"

namespace yovu_test {

struct OpenBook {
    TempDir dir;
    WrittenBook written;
    std::unique_ptr<yovu::EPWing> reader = std::make_unique<yovu::EPWing>();
    std::u16string catalog;
    bool ok = false;

    explicit OpenBook(const WBook& book) {
        written = WriteBook(book, dir.Path());
        // Any name in the book's folder names the book (the split layout's
        // catalog lies one folder down).
        catalog = U16(dir.Path() + "CATALOGS");
        ok = reader->OpenDocument(catalog, 0, u"");
    }
    std::string Text(size_t entry, int line_limit = 0) {
        std::u16string text;
        reader->Seek(written.textPositions[entry]);
        yovu::DecodeRequest q;
        q.text = &text;
        q.lineLimit = line_limit;
        yovu::DecodeBookText(*reader, q);
        return U8(text);
    }
};

// A JIS book of one entry whose text is `bytes`, keyed "あ".
inline WBook OneEntry(const std::string& bytes) {
    WBook book;
    book.title = Jis("試験");
    book.entries.push_back({{Jis("あ")}, Jis("あ"), bytes});
    return book;
}

// Five kana headwords (あい, あいう, あえ, かき, さ), each heading itself,
// over plain or group leaves, with keys of their own length or fixed.
inline WBook Kana(bool group, int fixed, const std::string& title) {
    WBook b;
    b.title = title;
    b.groupLeaves = group;
    b.fixedKeyLength = fixed;
    for (const char* w : {"あい", "あいう", "あえ", "かき", "さ"})
        b.entries.push_back({{Jis(w)}, Jis(w), Jis(w) + Jis("の本文")});
    return b;
}

}  // namespace yovu_test
