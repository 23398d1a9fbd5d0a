// THttpXml: an HTTP GET whose XML answer is read into bound fields.
// TElemParser: the binding rules; TElemListMulti: a repeated element.
//
// Bindings are made before the request, in scopes:
//   - BindText / BindInteger (name, field) bind the text of an element of
//     that name in the scope being built. When the element starts its field
//     is emptied (0 for integers); at its end the field gets the element's
//     text (integers: optional blanks and sign, then decimal digits up to
//     the first other character; no digits gives 0).
//   - OpenScope (name, list) opens a scope for a repeated element; the
//     bindings made until CloseScope belong to it. Every field of a scope is
//     emptied when its element starts, so an occurrence never shows a value
//     left by the one before; at the element's end the list's callback runs
//     with its user value.
//   - An element not bound in the current scope is passed over: its
//     children are matched in the same scope, so bound elements may stand
//     under any wrapper.
// Text of an element is the concatenated character data inside it (also
// inside passed-over children), converted from UTF-8.
//
// Request splits the address at its first "?" into address and query and
// sends a GET through the HTTP library with the profile's proxy settings.
// True when the answer was 200 and parsed whole; also true, with nothing
// sent, when the HTTP library cannot be loaded. LastError keeps the
// library's result of the last request.
//
// Ownership: the object loads the library (counted) when made and releases
// it when deleted; bound fields and lists are the caller's and must outlive
// the request. Threads: one thread uses an object; Cancel may be called from
// any thread and ends a running request within 100 ms (LastError is then
// SKX_E_CANCELLED); a Cancel that comes first makes every later request
// fail at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "inet/skylex_dll.h"
#include "skylex.h"

class TElemListMulti {
public:
    using EndProc = void (*)(void* user);
    TElemListMulti(EndProc end, void* user) : end_(end), user_(user) {}
    void Ended() const {
        if (end_) end_(user_);
    }

private:
    EndProc end_;
    void* user_;
};

class TElemParser {
public:
    TElemParser();
    virtual ~TElemParser();
    TElemParser(const TElemParser&) = delete;
    TElemParser& operator=(const TElemParser&) = delete;

    void BindText(const char* name, __tnstrW* field);
    void BindInteger(const char* name, int32_t* field);
    void OpenScope(const char* name, TElemListMulti* list);
    void CloseScope();

    // The parse, element by element (what the HTTP library calls back).
    void StartParse();
    void StartElement(const char* name);
    void EndElement(const char* name);
    void Characters(const char* text, int length);

    // The integer reading of the bindings.
    static int32_t ParseInteger(const std::string& text);

private:
    struct Binding {
        std::string name;
        __tnstrW* text = nullptr;
        int32_t* integer = nullptr;
    };
    struct Scope {
        std::string name;
        TElemListMulti* list = nullptr;
        Scope* parent = nullptr;
        std::vector<Binding> bindings;
        std::vector<std::unique_ptr<Scope>> children;
    };
    enum class FrameKind { kPass, kScope, kField };
    struct Frame {
        FrameKind kind;
        Scope* scope;
        Binding* field;
        std::string text;
    };

    static void Clear(const Binding& binding);

    Scope root_;
    Scope* building_;
    Scope* current_;
    std::vector<Frame> frames_;
};

class THttpXml : public TElemParser {
public:
    THttpXml();
    ~THttpXml() override;

    bool Request(const char* url, int flags = 0);
    void Cancel();
    int LastError() const { return last_error_; }
    bool LibraryLoaded() const { return static_cast<bool>(load_); }

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);

    TSkylexLoad load_;
    std::atomic<bool> cancelled_{false};
    int last_error_ = 0;
    XMLRequestBlock block_{};
};
