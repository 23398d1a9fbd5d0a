/* A web-dictionary plug-in for the tests that asks a local HTTP server.
 *
 * One site, "httpdic". QARN_TEST_WD_URL holds the address to ask, with
 * "%s" where the word goes (percent-encoded UTF-8), for instance
 * "http://127.0.0.1:8000/files/%s"; only plain http to a numeric IPv4
 * address is understood. A 200 answer's body is the word's answer; any
 * other status, or no server, means the site knows no answer. Nothing is
 * cached: every request reaches the server.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plugin_put.h"
#include "web/web_dic_plugin.h"

#define EXPORT __attribute__((visibility("default")))


EXPORT int wdEnumerate(int index, char* name, int name_size, int* flags) {
    if (index > 0) return -1;
    *flags = 0;
    return put_bytes(name, name_size, "httpdic", 7);
}

/* The path of the request for `word` into `path`; the host and port of the
 * address into *address. 0 on success. */
static int build_request(const char* word, struct sockaddr_in* address, char* path, size_t path_size) {
    const char* url = getenv("QARN_TEST_WD_URL");
    if (!url || strncmp(url, "http://", 7) != 0) return -1;
    const char* host = url + 7;
    const char* slash = strchr(host, '/');
    const char* colon = strchr(host, ':');
    if (!slash || !colon || colon > slash) return -1;
    char ip[32];
    size_t n = (size_t)(colon - host);
    if (n >= sizeof ip) return -1;
    memcpy(ip, host, n);
    ip[n] = 0;
    memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons((unsigned short)atoi(colon + 1));
    if (inet_pton(AF_INET, ip, &address->sin_addr) != 1) return -1;
    char encoded[1024];
    size_t e = 0;
    for (const unsigned char* p = (const unsigned char*)word; *p && e + 4 < sizeof encoded; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '-')
            encoded[e++] = (char)*p;
        else
            e += (size_t)snprintf(encoded + e, sizeof encoded - e, "%%%02X", *p);
    }
    encoded[e] = 0;
    const char* mark = strstr(slash, "%s");
    if (!mark) return -1;
    int written = snprintf(path, path_size, "%.*s%s%s", (int)(mark - slash), slash, encoded, mark + 2);
    return written > 0 && (size_t)written < path_size ? 0 : -1;
}

EXPORT int wdRequest(int site, const char* word, char* answer, int answer_size) {
    (void)site;
    struct sockaddr_in address;
    char path[2048];
    if (build_request(word, &address, path, sizeof path) != 0) return -1;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -2;
    if (connect(s, (struct sockaddr*)&address, sizeof address) != 0) {
        close(s);
        return 0;
    }
    char request[2300];
    int n = snprintf(request, sizeof request, "GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", path);
    if (write(s, request, (size_t)n) != n) {
        close(s);
        return 0;
    }
    static __thread char reply[65536];
    size_t got = 0;
    ssize_t r;
    while (got + 1 < sizeof reply && (r = read(s, reply + got, sizeof reply - 1 - got)) > 0) got += (size_t)r;
    close(s);
    reply[got] = 0;
    if (strncmp(reply, "HTTP/1.", 7) != 0 || strncmp(reply + 8, " 200", 4) != 0) return 0;
    const char* body = strstr(reply, "\r\n\r\n");
    if (!body) return 0;
    body += 4;
    return put_bytes(answer, answer_size, body, (int)(reply + got - body));
}

EXPORT int wdHandleError(int site, int code, char* message, int message_size) {
    char text[64];
    (void)site;
    int n = snprintf(text, sizeof text, "http site failure %d", -code);
    return put_bytes(message, message_size, text, n);
}

EXPORT int wdConfigure(int site, unsigned long owner) {
    (void)site;
    (void)owner;
    return 0;
}
