/* The test plug-ins' way of filling a caller's buffer: the first n bytes of
 * `text`, cut to the buffer and terminated when the size is above 0; the
 * answer is n, so that a caller sees a text that was cut. */
#ifndef QARN_TEST_PLUGIN_PUT_H
#define QARN_TEST_PLUGIN_PUT_H

#include <string.h>

static int put_bytes(char* buffer, int size, const char* text, int n) {
    if (size > 0) {
        int k = n < size - 1 ? n : size - 1;
        memcpy(buffer, text, (size_t)k);
        buffer[k] = 0;
    }
    return n;
}

#endif
