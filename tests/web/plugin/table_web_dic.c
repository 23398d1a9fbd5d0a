/* A web-dictionary plug-in for the tests: answers from a fixed table.
 *
 * Sites: "tabledic" (configurable) and "tablemore"; with QARN_TEST_WD_SITES
 * set, that many sites "site0", "site1", ... instead. Words:
 *   "apple"  -> "りんご #<n>" (n counts the requests the library answered)
 *   "long"   -> 10000 times "x" (more than a first buffer holds)
 *   "huge"   -> asks for 2 MiB (past what the caller takes)
 *   "fail"   -> error -5, whose message is "table failure 5"
 * any other word has no answer. Built with TABLE_WITH_EX it also exports
 * wdRequestEx, which answers "<word>|<text2>|<value>" for "echo".
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin_put.h"
#include "web/web_dic_plugin.h"

#define EXPORT __attribute__((visibility("default")))

static int answered;

static int put(char* buffer, int size, const char* text) { return put_bytes(buffer, size, text, (int)strlen(text)); }

EXPORT int wdEnumerate(int index, char* name, int name_size, int* flags) {
    const char* many = getenv("QARN_TEST_WD_SITES");
    char text[32];
    if (many) {
        if (index >= atoi(many)) return -1;
        snprintf(text, sizeof text, "site%d", index);
        *flags = 0;
        return put(name, name_size, text);
    }
    if (index > 1) return -1;
    *flags = index == 0 ? WD_SITE_CAN_CONFIGURE : 0;
    return put(name, name_size, index == 0 ? "tabledic" : "tablemore");
}

EXPORT int wdRequest(int site, const char* word, char* answer, int answer_size) {
    (void)site;
    if (strcmp(word, "apple") == 0) {
        char text[64];
        snprintf(text, sizeof text, "\xe3\x82\x8a\xe3\x82\x93\xe3\x81\x94 #%d", ++answered);
        return put(answer, answer_size, text);
    }
    if (strcmp(word, "long") == 0) {
        if (answer_size > 10000) {
            memset(answer, 'x', 10000);
            answer[10000] = 0;
        } else if (answer_size > 0) {
            answer[0] = 0;
        }
        return 10000;
    }
    if (strcmp(word, "huge") == 0) return 2 << 20;
    if (strcmp(word, "fail") == 0) return -5;
    return 0;
}

#ifdef TABLE_WITH_EX
EXPORT int wdRequestEx(int site, const char* word, const char* text2, int value, char* answer, int answer_size) {
    if (strcmp(word, "echo") != 0) return wdRequest(site, word, answer, answer_size);
    char text[256];
    snprintf(text, sizeof text, "%s|%s|%d", word, text2, value);
    return put(answer, answer_size, text);
}
#endif

EXPORT int wdHandleError(int site, int code, char* message, int message_size) {
    char text[64];
    (void)site;
    snprintf(text, sizeof text, "table failure %d", -code);
    return put(message, message_size, text);
}

EXPORT int wdConfigure(int site, unsigned long owner) {
    (void)owner;
    return site == 0 ? 1 : 0;
}
