// The internet-dictionary client of the library's own build. A shared
// internet dictionary lives on a dictionary server; the library works on a
// local generation-5 file that the client keeps in step with the server.
// This build has no network client: in local mode the dictionary works on
// its local copy alone; outside local mode the client cannot bind its HTTP
// library, so it switches itself to local mode and reports error 20.
//
// InetClient: the process-wide client state: the connection settings that
// every internet open sets (local mode, proxy server and port) and the two
// flags of the client's worker thread that QNWaitNetUpdate reads (this
// build starts no worker, so both stay clear).
//
// Skylex: the client object of one open internet dictionary, as the engine
// drives it (prepare, opened, catch up, closing, closed, and a notification
// after every change). Without a server nothing is queued or sent: the
// changes stay in the local copy, and the notifications are only counted.
//
// The information dictionary of a local file (its path with the extension
// replaced by ".nd") holds the server address and the user; the user's
// password is kept protected in the settings tree (InetPasswords).
//
// Ownership: a Skylex belongs to its dictionary object, which makes it at
// an internet open and deletes it at close. Threads: the settings are set
// and read on the caller's thread (callers serialise); the worker flags are
// atomics that a worker would set from its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class FileBuf;

namespace qnapiu {

class Japa;
class Qarn;

inline constexpr int kErrNetwork = 20;

// Items of the information dictionary.
inline constexpr const char* kInetUrlItem = "qarn-inet-url";
inline constexpr const char* kInetUserItem = "qarn-inet-userid";
inline constexpr const char* kInetLastIdItem = "qarn-inet-lastid";

class InetClient {
public:
    static InetClient& Get();

    void Configure(bool local_mode, const char16_t* proxy, int32_t proxy_port);
    bool local_mode() const { return local_mode_; }
    const std::u16string& proxy() const { return proxy_; }
    int32_t proxy_port() const { return proxy_port_; }
    // The HTTP library could not be bound: work on local copies until the
    // next Configure, each open reporting why.
    void SwitchToLocal() { local_mode_ = true, switched_ = true; }
    bool switched() const { return switched_; }

    // Set while the worker thread runs, and while it waits on its empty
    // message queue.
    std::atomic<bool> worker_running{false};
    std::atomic<bool> worker_waiting{false};
    // 1 as soon as the worker is not running or waits on an empty queue;
    // 0 when `milliseconds` passed first (it sleeps 100 ms between looks).
    int WaitIdle(uint32_t milliseconds);

private:
    InetClient() = default;
    bool local_mode_ = false;
    bool switched_ = false;
    std::u16string proxy_;
    int32_t proxy_port_ = 0;
};

class Skylex {
public:
    explicit Skylex(Qarn* dictionary) : dictionary_(dictionary) {}
    Skylex(const Skylex&) = delete;
    Skylex& operator=(const Skylex&) = delete;

    void Prepare(const char16_t* file_name, const char16_t* temp_name);
    // After the local file opened; false makes the open fail. Outside
    // local mode it reports error 20 (status()) and goes on locally.
    bool Opened(bool read_only);
    // Before every positioning by key and search start: applies pending
    // server changes (none without a server).
    void CatchUp() {}
    void Closing() {}
    void Closed(FileBuf* /*file*/) {}

    void WordAdded(const uint8_t* key, const Japa& record) { ++changes_; }
    void WordUpdated(const uint8_t* key, const Japa& record) { ++changes_; }
    void WordErased(const uint8_t* key) { ++changes_; }
    void WordRenamed(const uint8_t* old_key, const uint8_t* new_key) { ++changes_; }
    void AttrChanged(const uint8_t* key, uint8_t old_attribute, uint8_t new_attribute);
    void LevelChanged(const uint8_t* key, int level) { ++changes_; }

    // 0, or the error the client reported at the open.
    int status() const { return status_; }
    // Changes reported since the open (kept in the local copy only).
    int changes() const { return changes_; }
    const std::u16string& server_url() const { return url_; }
    const std::u16string& user() const { return user_; }

private:
    Qarn* dictionary_;
    std::u16string file_name_;
    std::u16string url_;
    std::u16string user_;
    int status_ = 0;
    int changes_ = 0;
};

// The information dictionary's path: the file-name part's last dot and
// what follows are cut and ".nd" is appended ("words.dic" -> "words.nd",
// "words" -> "words.nd"); dots of the folders stay.
std::u16string InfoDictionaryPath(const char16_t* file);

// Passwords of internet dictionaries under HKEY_CURRENT_USER
// "Software\Velmora\QNC640\InetPW", one REG_SZ value per information
// dictionary named by the 16 lower-case hexadecimal digits of its 8-byte
// identifier. Values are written protected (platform/protected_secret.h);
// a value in the older form (Base64 twice over the password with one
// random printable character before each of its characters) is still read
// and is written back protected at once.
namespace InetPasswords {
std::u16string ValueName(const uint8_t identifier[8]);
bool Store(const uint8_t identifier[8], const char16_t* password);
bool Read(const uint8_t identifier[8], std::u16string* password);
}  // namespace InetPasswords

}  // namespace qnapiu
