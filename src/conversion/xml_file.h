// QarnXmlFile (21): the XML form of a dictionary, UTF-8:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <qarn-dictionary>
//   <entry attr="3"><word>..</word><trans>..</trans><example>..</example><pron>..</pron></entry>
//   </qarn-dictionary>
//
// `attr` is the attribute byte (level in bits 0-3, marks 0x20 and 0x40);
// empty texts are left out; CR is written as "&#13;" so that line breaks
// come back as they were. Reading goes through expat in 64 KiB chunks;
// elements other than these are skipped, a text longer than an entry may
// hold fails the read with error 29, malformed XML with error 5.
//
// Ownership and threads as Dictionary.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "conversion/format_dictionary.h"

class TOFile;

class QarnXmlFile : public Dictionary {
public:
    QarnXmlFile();
    ~QarnXmlFile() override;

    int Open(const char16_t* path, int mode) override;
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;
    int Close() override;
    int GetProgress() override;
    int64_t FileSize() override { return size_; }

    struct Entry {
        std::u16string word, trans, example, pron;
        uint8_t attr = 0;
    };

private:
    struct Parser;
    bool Feed();

    std::unique_ptr<Parser> parser_;
    std::unique_ptr<TOFile> out_;
    int fd_ = -1;
    int64_t size_ = 0;
    int64_t read_ = 0;
    bool at_end_ = false;
};
