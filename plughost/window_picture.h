// Pictures of real windows: the pixels the X display shows for a window,
// read back once the window and its controls have painted, and written as
// PNG. A window's own printing (WM_PRINT) leaves the controls out under
// wine, so the pixels are copied from the window's device context instead;
// the window must be on the screen and not covered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CWindowPicture {
public:
    // The window as it looks now: its client area, or with whole the window
    // with its frame. An empty picture when the window cannot be read.
    static CWindowPicture Take(HWND window, bool whole);
    // What the screen shows where top and the window under it are: top over
    // it, as the user sees them (the part on the screen). under may be null.
    static CWindowPicture TakeScreen(HWND top, HWND under);
    // A bitmap's pixels, each drawn as a square of scale x scale pixels.
    static CWindowPicture OfBitmap(HBITMAP bitmap, int scale);

    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixel at (x, y) as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const;
    // Writes the picture as a PNG file; CHostError when it cannot.
    void Write(const std::string &path) const;

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_rgb;  // rows top first, three bytes a pixel
};
