// dde_peer: a DDE server for the framework's tests, in a process of its
// own; with "--as-nobody SERVICE FOLDER" instead a client that drops to the user
// nobody and prints "connected" or "refused" for a connect to SERVICE
// among the sockets of FOLDER. It registers the service named by argv[1] with a small table (the
// System topic, "Dictionary" with TopicItemList and "Echo"), prints
// "ready", and serves until SIGTERM. "Echo" answers a poke with an ack and
// a request with the text poked last.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "foundation/strings.h"
#include "ipc/dde_server.h"
#include "platform/winmsg.h"

namespace {

std::u16string g_echo = u"";

uintptr_t Echo(DDEServer* s, DdeTransaction* t) {
    if (t->type == XTYP_POKE) {
        size_t size = 0;
        const uint8_t* p = DdeAccessData(t->data, &size);
        g_echo.clear();
        for (size_t i = 0; p && i + 1 < size; i += 2) {
            char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
            if (!c) break;
            g_echo += c;
        }
        return 1;
    }
    return t->type == XTYP_REQUEST ? s->AnswerUnicode(g_echo) : 0;
}

DdeItemRow g_system[] = {{u"Topics", 0, &DDEServer::SysTopics},     {u"SysItems", 0, &DDEServer::SysItems},
                         {u"ReturnMessage", 0, &DDEServer::SysReturnMessage},
                         {u"Status", 0, &DDEServer::SysStatus},     {u"Formats", 0, &DDEServer::SysFormats},
                         {u"Help", 0, &DDEServer::SysHelp},         {nullptr, 0, nullptr}};
DdeItemRow g_dictionary[] = {{u"TopicItemList", 0, &DDEServer::SysItems}, {u"Echo", 0, &Echo}, {nullptr, 0, nullptr}};
DdeTopicRow g_table[] = {{u"System", 0, g_system}, {u"Dictionary", 0, g_dictionary}, {nullptr, 0, nullptr}};

}  // namespace

int ConnectAsNobody(const char* service, const char* folder) {
    passwd* nobody = getpwnam("nobody");
    if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return 3;
    // The root server's sockets, which the test opened for others.
    SetWindowFolder(folder);
    uint32_t inst = 0;
    if (DdeInitialize(&inst, nullptr, 0, 0) != DMLERR_NO_ERROR) return 4;
    std::u16string name = Utf8ToU16(service);
    HSZ svc = DdeCreateStringHandle(inst, name.c_str(), CP_WINUNICODE);
    HSZ topic = DdeCreateStringHandle(inst, u"System", CP_WINUNICODE);
    HCONV conv = DdeConnect(inst, svc, topic, nullptr);
    std::printf("%s\n", conv ? "connected" : "refused");
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--as-nobody") return ConnectAsNobody(argv[2], argv[3]);
    BlockTerminationSignals();
    std::u16string service = Utf8ToU16(argc > 1 ? argv[1] : "QARNTEST");
    DDEServer server(service.c_str(), APPCMD_FILTERINITS | CBF_FAIL_ADVISES, g_table);
    if (!server.Initialize()) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    // Ends on SIGTERM; the loop needs a window of this thread to name.
    QuitLoopOnTerminationSignals(FindWindowByClass(DdeServiceClass(service)));
    int rc = RunWindowMessageLoop();
    server.Uninitialize();
    return rc;
}
