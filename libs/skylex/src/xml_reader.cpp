/*
 * Turns expat's push parsing into a body sink: RunTransfer feeds Chunk, expat calls the static
 * handlers during XML_Parse, and these find their reader through the user data and call the
 * block's functions. A breach of a bound sets failed_, which silences later callbacks and makes
 * Chunk refuse more. After a whole transfer, Finish closes the document.
 */
#include "xml_reader.h"

namespace skylex {

XmlReader::XmlReader(const XMLRequestBlock& block) : block_(block), parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) {
        failed_ = true;
        return;
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser_, OnText);
    XML_SetEntityDeclHandler(parser_, OnEntityDecl);
    XML_SetExternalEntityRefHandler(parser_, OnExternalEntity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::~XmlReader() {
    if (parser_) XML_ParserFree(parser_);
}

void XmlReader::Fail() {
    if (failed_) return;
    failed_ = true;
    // Not resumable: the running XML_Parse returns an error, which Chunk turns into its refusal.
    if (parser_) XML_StopParser(parser_, XML_FALSE);
}

bool XmlReader::Chunk(int status, const void* data, size_t size, int64_t) {
    if (status != 200) {
        wrong_status_ = true;
        return false;
    }
    if (failed_) return false;
    total_ += size;
    if (total_ > kMaxBytes) {
        Fail();
        return false;
    }
    // The bound checked above keeps size well inside int.
    if (XML_Parse(parser_, static_cast<const char*>(data), static_cast<int>(size), XML_FALSE) != XML_STATUS_OK)
        failed_ = true;
    return !failed_;
}

bool XmlReader::Finish() {
    if (failed_ || !parser_) return false;
    // An empty last piece tells expat the input is over, so a document cut off early, or no body
    // at all, fails here.
    if (XML_Parse(parser_, nullptr, 0, XML_TRUE) != XML_STATUS_OK) failed_ = true;
    return !failed_;
}

void XmlReader::OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<XmlReader*>(self);
    if (r->failed_) return;
    // The root counts as 1, so a 65th open level fails before its callback.
    if (++r->depth_ > kMaxDepth) {
        r->Fail();
        return;
    }
    if (r->block_.start) r->block_.start(r->block_.user, name, attributes);
}

void XmlReader::OnEnd(void* self, const XML_Char* name) {
    auto* r = static_cast<XmlReader*>(self);
    if (r->failed_) return;  // expat may still report what it had read
    --r->depth_;
    if (r->block_.end) r->block_.end(r->block_.user, name);
}

void XmlReader::OnText(void* self, const XML_Char* text, int length) {
    auto* r = static_cast<XmlReader*>(self);
    if (!r->failed_ && r->block_.text) r->block_.text(r->block_.user, text, length);
}

void XmlReader::OnEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<XmlReader*>(self)->Fail();
}

int XmlReader::OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
}

}  // namespace skylex
