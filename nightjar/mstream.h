// Module mstream: a byte-stream writer into a caller-owned buffer. Every put
// writes all of its bytes or none; values are little-endian.
#pragma once

#include <cstdint>

struct MemoryStream {
    uint8_t *buffer;
    uint32_t length;
    uint32_t capacity;
};

void MST_init(MemoryStream *stream, void *buffer, uint32_t capacity);
int MST_put_data(MemoryStream *stream, const void *data, uint32_t n);
int MST_put_byte(MemoryStream *stream, uint32_t v);
int MST_put_word(MemoryStream *stream, uint32_t v);
int MST_put_dword(MemoryStream *stream, uint32_t v);
// ANSI text to UTF-16 with its terminating zero.
int MST_put_unicode(MemoryStream *stream, const char *text);
