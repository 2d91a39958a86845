// Module mstream: writes bytes, little-endian words and UTF-16 text into a
// buffer the caller owns. Used for the panel's dialog template.
#include "mstream.h"

#include <windows.h>

#include <cstring>

void MST_init(MemoryStream *stream, void *buffer, uint32_t capacity)
{
    stream->buffer = static_cast<uint8_t *>(buffer);
    stream->length = 0;
    stream->capacity = capacity;
}

int MST_put_data(MemoryStream *stream, const void *data, uint32_t n)
{
    if (stream->capacity - stream->length < n) return 0;
    std::memcpy(stream->buffer + stream->length, data, n);
    stream->length += n;
    return 1;
}

// Little-endian on every target this is built for (i686).
int MST_put_byte(MemoryStream *stream, uint32_t v)
{
    const uint8_t b = static_cast<uint8_t>(v);
    return MST_put_data(stream, &b, 1);
}

int MST_put_word(MemoryStream *stream, uint32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    return MST_put_data(stream, &w, 2);
}

int MST_put_dword(MemoryStream *stream, uint32_t v)
{
    return MST_put_data(stream, &v, 4);
}

int MST_put_unicode(MemoryStream *stream, const char *text)
{
    const int room = static_cast<int>((stream->capacity - stream->length) / 2);
    if (room <= 0) return 0;
    const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1,
                                          reinterpret_cast<LPWSTR>(stream->buffer + stream->length), room);
    if (units <= 0) return 0;
    stream->length += 2 * static_cast<uint32_t>(units);
    return 1;
}
