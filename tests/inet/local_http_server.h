// LocalHttpServer: tests/fixtures/http_server.py run for one test fixture,
// on 127.0.0.1 at a port the system chooses, serving a folder of the
// test's files (see the script for its paths). The proxy variables of the
// environment are cleared first, so that requests go straight to it.
//
// SelfSignedCertificate makes a certificate and key with openssl in a
// folder, for the server's TLS mode.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Starts the server over `folder`; with a certificate and key, HTTPS.
    bool Start(const std::string& folder, const std::string& cert = "", const std::string& key = "") {
        ClearProxyEnvironment();
        folder_ = folder;
        tls_ = !cert.empty();
        int out[2];
        if (::pipe(out) != 0) return false;
        std::string script = std::string(QARN_TEST_FIXTURES) + "/http_server.py";
        std::vector<std::string> args{"python3", script, folder};
        if (tls_) {
            args.push_back("--tls");
            args.push_back(cert);
            args.push_back(key);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("python3", argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid_ < 0) {
            ::close(out[0]);
            return false;
        }
        FILE* in = ::fdopen(out[0], "r");
        char line[64] = {0};
        bool got = in && std::fgets(line, sizeof line, in) != nullptr;
        if (in) std::fclose(in);
        port_ = got ? std::atoi(line) : 0;
        return port_ > 0;
    }

    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The request lines seen so far ("GET /path?query").
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::ifstream log(folder_ + "/requests.log");
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }
    std::string LastRequest() const {
        std::vector<std::string> all = Requests();
        return all.empty() ? std::string() : all.back();
    }
    void ClearRequests() const { std::remove((folder_ + "/requests.log").c_str()); }
    void Serve(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }

private:
    std::string folder_;
    bool tls_ = false;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A self-signed certificate for 127.0.0.1 made with openssl; false when
// openssl is missing or fails.
inline bool SelfSignedCertificate(const std::string& folder, std::string* cert, std::string* key) {
    *cert = folder + "/cert.pem";
    *key = folder + "/key.pem";
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                          "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                          *key + "' -out '" + *cert + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
