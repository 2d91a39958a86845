// Module toolbar: the 16 x 16 picture of an object type on the host's
// toolbar, made from the 4-bit pixels a script's getProperties gives, in the
// fixed 16-colour palette.
#include "toolbar.h"

// The toolbar palette, red, green, blue.
static const uint8_t TBR_palette[16][3] = {
    {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

struct TBR_BitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
};

HBITMAP TBR_make_bitmap(const uint8_t pixels[TBR_PIXEL_BYTES])
{
    TBR_BitmapInfo info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = 16;
    info.header.biHeight = -16;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = TBR_PIXEL_BYTES;
    info.header.biClrUsed = 16;
    info.header.biClrImportant = 16;
    for (int c = 0; c < 16; c++)
        info.colours[c] = RGBQUAD{TBR_palette[c][2], TBR_palette[c][1], TBR_palette[c][0], 0};
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO *>(&info),
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
