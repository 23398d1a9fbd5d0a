// DDE and DDEServer: a generic DDE server over the DDE layer
// (platform/dde/dde.h). DDE keeps the process's one instance and routes
// the layer's callback to it; DDEServer registers a service name, holds a
// subclass's static table of topics and items, routes each transaction to
// the handler of the addressed item, maps the handler's result onto what
// the transaction's class expects, and serves the standard "System" topic.
// DispatchItem runs the same handlers for transactions the program makes
// itself (the request files).
//
// Ownership: the subclass's owner constructs, initialises, uninitialises
// and destroys the one object; the topic table is the subclass's static
// data, whose string handles Register fills and Unregister frees.
// Threads: GUI thread only (the callback runs on the thread that called
// Initialize). The single DdeTransaction is overwritten by every callback,
// also one delivered while a handler runs a nested loop: CallItem takes the
// class of the transaction it dispatched before it calls the handler.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dde/dde.h"

class DDEServer;

// The transaction being served.
struct DdeTransaction {
    uint32_t type = 0;
    uint32_t format = 0;
    HCONV conv = 0;
    HSZ hsz1 = 0;  // topic
    HSZ hsz2 = 0;  // item
    HDDEDATA data = 0;
    uintptr_t dwData1 = 0;
    uintptr_t dwData2 = 0;
    // Read only by "Topics": the topic left out of the list (null except
    // while a request for System/Topics is served).
    const char16_t* excluded_topic = nullptr;
};

// A request's data handle or null; for a poke (or another transaction of
// the flags class) non-zero when the item was processed.
using DdeItemHandler = uintptr_t (*)(DDEServer* server, DdeTransaction* t);

struct DdeItemRow {
    const char16_t* name;  // null ends the array
    HSZ hsz;
    DdeItemHandler handler;
};

struct DdeTopicRow {
    const char16_t* name;
    HSZ hsz;
    DdeItemRow* items;  // null ends the table
};

class DDE {
public:
    explicit DDE(uint32_t init_flags);
    virtual ~DDE();
    DDE(const DDE&) = delete;
    DDE& operator=(const DDE&) = delete;

    // The layer's instance, then Start; false (and nothing started) when
    // the instance could not be made.
    bool Initialize();
    // Stop, then the instance ends; the process's object pointer is cleared.
    bool Uninitialize();

    uint32_t InstanceId() const { return instance_; }
    DdeTransaction& Transaction() { return transaction_; }

    static HDDEDATA CallBack(uint32_t type, uint32_t format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                             uintptr_t dw1, uintptr_t dw2);

protected:
    virtual void Start() {}
    virtual void Stop() {}
    virtual void OnError(uint32_t code);
    virtual HDDEDATA OnTransaction() { return 0; }

    uint32_t instance_ = 0;
    PFNCALLBACK callback_ = nullptr;
    uint32_t init_flags_;
    DdeTransaction transaction_;
};

class DDEServer : public DDE {
public:
    DDEServer(const char16_t* service, uint32_t init_flags, DdeTopicRow* table);
    ~DDEServer() override;

    // Runs one item for a transaction of the program's own: XTYP_REQUEST
    // answers the request's data handle (the caller's, to free), XTYP_POKE
    // runs the item and answers null whatever it did; any other type shows
    // the assertion box and answers null.
    HDDEDATA DispatchItem(HCONV conv, uint32_t type, const char16_t* topic, const char16_t* item,
                          const char16_t* text, uint32_t format);
    HDDEDATA DispatchPoke(HCONV conv, const char16_t* topic, const char16_t* item, const char16_t* text,
                          uint32_t format) {
        return DispatchItem(conv, XTYP_POKE, topic, item, text, format);
    }
    HDDEDATA DispatchRequest(HCONV conv, const char16_t* topic, const char16_t* item, const char16_t* text,
                             uint32_t format) {
        return DispatchItem(conv, XTYP_REQUEST, topic, item, text, format);
    }

    // Answers for the handlers, in the transaction's format for its item.
    HDDEDATA AnswerUnicode(const std::u16string& text);
    // The text in the ANSI code page with its NUL.
    HDDEDATA AnswerAnsi(const std::u16string& text);
    HDDEDATA CreateAnswer(const void* bytes, size_t count);

    const std::u16string& ServiceName() const { return service_; }
    HSZ ServiceHandle() const { return service_hsz_; }
    const DdeTopicRow* Table() const { return table_; }
    const CONVCONTEXT& Context() const { return context_; }

    // The handlers of the System topic, for the subclass's table.
    static uintptr_t SysTopics(DDEServer* s, DdeTransaction* t);
    static uintptr_t SysItems(DDEServer* s, DdeTransaction* t);  // also "TopicItemList"
    static uintptr_t SysReturnMessage(DDEServer* s, DdeTransaction* t);
    static uintptr_t SysStatus(DDEServer* s, DdeTransaction* t);
    static uintptr_t SysFormats(DDEServer* s, DdeTransaction* t);
    static uintptr_t SysHelp(DDEServer* s, DdeTransaction* t);

protected:
    void Start() override { Register(); }
    void Stop() override { Unregister(); }
    HDDEDATA OnTransaction() override;

    void Register();
    void Unregister();
    virtual void FillContext(CONVCONTEXT* context);
    virtual HDDEDATA OnWildConnect(HSZ topic, HSZ service, const CONVCONTEXT* client);
    virtual HDDEDATA OnRequest();
    virtual HDDEDATA BuildTopicPairs(uint32_t format, HSZ topic);
    HDDEDATA CallItem();
    bool AcceptConnect(const CONVCONTEXT* client) const;

private:
    // A TAB-separated list in the requested format, NUL in place of the last TAB.
    HDDEDATA NameList(const DdeTopicRow* topic_only, const char16_t* excluded);

    std::u16string service_;
    HSZ service_hsz_ = 0;
    DdeTopicRow* table_;
    CONVCONTEXT context_;
};

// The process's DDE object, or null.
DDE* TheDde();
