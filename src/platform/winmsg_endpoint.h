// WindowEndpoint: one listening window of this process (see winmsg.h).
//
// Open binds "<class>.<pid>.<serial>" in WindowFolder() (the class replaced
// by "~" and a 64-bit hash of it when it holds other characters than
// letters, digits, '.', '_' and '-', or when the path would not fit in the
// 108 bytes of sun_path; a folder so long that even that does not fit fails
// with ENAMETOOLONG, never a cut name). A listener thread accepts
// connections and reads one frame from each, non-blocking, with a deadline
// per frame. It refuses, closing the connection, a peer of another uid
// (SO_PEERCRED), a header with unknown flags, a message not on the accept
// list, data over the cap, and a frame not complete by its deadline; it goes
// on serving the others. Whole frames that pass are queued to the owner
// thread in the order each peer process sent them, with their connection;
// the owner thread writes each answer without waiting (MSG_NOSIGNAL |
// MSG_DONTWAIT) and hands what the socket did not take back to the
// listener, which finishes it by the same deadline, so the owner thread
// never blocks on a socket. Connections waiting for their answer count
// against max_connections.
//
// Messages to the endpoint's handle from this process skip the socket and
// the accept list (private messages are taken only from inside).
//
// Ownership: the endpoint owns its socket, its listener thread and its
// socket file, which Close (and the destructor) remove. Messages still
// queued when it closes are dropped; senders waiting for them get 0.
// Threads: Open on the thread that will own the endpoint (its handler runs
// there); SetTitle and the accessors from any thread; Close from any thread
// but the handler's own call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winmsg.h"

class WindowEndpoint {
public:
    // Runs on the owner thread for every message. For a send, the answer
    // is the result and whatever it puts into reply_data (at most
    // kWinMsgMaxData bytes; more fails the reply); for a post both are
    // thrown away.
    using Handler = std::function<int64_t(const WindowMessage& message, std::vector<uint8_t>& reply_data)>;

    struct Options {
        std::string class_name;              // required, not empty
        std::string title;                   // UTF-8
        std::vector<uint32_t> accepts;       // messages taken from other processes
        size_t max_data = kWinMsgMaxData;    // data cap of one incoming frame
        int frame_deadline_ms = 1000;        // a frame (and its answer) must be through by then
        int max_connections = 64;            // more at once are refused
    };

    WindowEndpoint() = default;
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

    // 0 on success, else an errno value (EINVAL without class or handler,
    // EEXIST when already open, ENAMETOOLONG, EACCES for an unsafe folder, or
    // what socket, bind or listen reported).
    int Open(const Options& options, Handler handler);
    void Close();
    bool IsOpen() const;

    WindowHandle Handle() const;
    const std::string& SocketPath() const;
    std::string Title() const;
    void SetTitle(const std::string& title);

    // Counters of refused frames and connections, for tests and traces.
    uint64_t RefusedCount() const;

    struct Core;  // shared with the listener thread and queued messages

private:
    std::shared_ptr<Core> core_;
};

// For programs without a toolkit: runs the calling thread's message loop
// for an open endpoint of this thread until a handler posts quit or SIGINT
// or SIGTERM arrives (BlockTerminationSignals must have come first), then
// closes the endpoint; answers the exit code.
int ServeEndpoint(WindowEndpoint& endpoint);

// The socket name an endpoint of `class_name` gets in `folder` (with its
// trailing '/'), for pid and serial; empty when even the hashed form would
// not fit in sun_path.
std::string EndpointSocketName(const std::string& folder, const std::string& class_name,
                               uint32_t pid, uint32_t serial);
// The class part of socket names of `class_name` (the class itself, or "~"
// and 16 hexadecimal digits of its hash).
std::string ClassToken(const std::string& class_name, bool hashed);
