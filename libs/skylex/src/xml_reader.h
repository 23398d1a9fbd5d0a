// XmlReader: the body sink of XML requests. Feeds the answer to expat as it
// arrives and passes elements and text to the block's callbacks, within the
// bounds of skylex.h: at most 8 MiB, nesting at most 64 deep, no entity
// declarations, no external entities. Only a 200 answer is parsed; any
// other status stops the transfer at its first chunk.
//
// Ownership: one reader per request, on the requesting thread.
#pragma once

#include <expat.h>

#include "skylex.h"
#include "transfer.h"

namespace skylex {

class XmlReader : public BodySink {
public:
    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr int kMaxDepth = 64;

    explicit XmlReader(const XMLRequestBlock& block);
    ~XmlReader() override;
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    bool Chunk(int status, const void* data, size_t size, int64_t announced) override;
    // Ends the document; true when everything fed was well-formed and in
    // bounds.
    bool Finish();
    bool Failed() const { return failed_; }
    bool WrongStatus() const { return wrong_status_; }

private:
    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void OnEnd(void* self, const XML_Char* name);
    static void OnText(void* self, const XML_Char* text, int length);
    static void OnEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*);
    static int OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*);
    void Fail();

    const XMLRequestBlock& block_;
    XML_Parser parser_;
    size_t total_ = 0;
    int depth_ = 0;
    bool failed_ = false;
    bool wrong_status_ = false;
};

}  // namespace skylex
