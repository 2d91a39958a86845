// Texts copied into the fixed-width fields of the host's blocks are cut to
// fit and always NUL-terminated, never overrun.
#pragma once

#include <cstddef>
#include <cstring>

// Copies text (null: empty) into field of width bytes.
inline void CopyToField(char *field, size_t width, const char *text)
{
    const size_t length = text ? strnlen(text, width - 1) : 0;
    if (length) std::memcpy(field, text, length);
    field[length] = '\0';
}
