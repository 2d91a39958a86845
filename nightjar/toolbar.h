// Module toolbar: an object type's toolbar picture.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// 16 x 16 pixels of 4 bits, two a byte, the top row first.
constexpr size_t TBR_PIXEL_BYTES = 128;

// A screen bitmap of the pixels in the toolbar palette (the 16 standard
// colours); null when the screen cannot make one.
HBITMAP TBR_make_bitmap(const uint8_t pixels[TBR_PIXEL_BYTES]);
