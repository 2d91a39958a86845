#include "window_picture.h"

#include "canvas.h"
#include "files.h"
#include "host_error.h"

namespace {

// The pixels of a width x height area of source from (x, y), as RGB rows.
bool copy_pixels(HDC source, int x, int y, int width, int height, std::vector<uint8_t> &rgb)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel the rows need no padding, so one running index covers the whole image.
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bool copied = false;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY)) {
            // GDI may still hold the copy in its batch; it must be finished before the bits are
            // read directly.
            GdiFlush();
            rgb.resize(static_cast<size_t>(width) * height * 3);
            const uint8_t *bgra = static_cast<const uint8_t *>(bits);
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                // The bitmap stores blue, green, red and an unused byte. Pixel 2 is read from
                // bytes 8 to 10 and written in reverse order to 6 to 8.
                rgb[3 * i] = bgra[4 * i + 2];
                rgb[3 * i + 1] = bgra[4 * i + 1];
                rgb[3 * i + 2] = bgra[4 * i];
            }
            copied = true;
        }
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return copied;
}

}  // namespace

CWindowPicture CWindowPicture::Take(HWND window, bool whole)
{
    CWindowPicture picture;
    if (!IsWindow(window)) return picture;
    // Paint everything now, so that no control shows what it showed before.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rect;
    if (whole)
        GetWindowRect(window, &rect);
    else
        GetClientRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return picture;
    // Each context has its origin at the corner of the area it covers, frame or client, so the
    // copy starts at (0, 0) although GetWindowRect gives screen coordinates.
    HDC source = whole ? GetWindowDC(window) : GetDC(window);
    if (!source) return picture;
    if (copy_pixels(source, 0, 0, width, height, picture.m_rgb)) picture.m_width = width, picture.m_height = height;
    ReleaseDC(window, source);
    return picture;
}

CWindowPicture CWindowPicture::TakeScreen(HWND top, HWND under)
{
    CWindowPicture picture;
    if (!IsWindow(top)) return picture;
    RECT area, other;
    GetWindowRect(top, &area);
    // Paint both now; under wine their pixels reach the X display when the
    // thread next waits, so wait a moment, handling no message meanwhile.
    const UINT paint = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
    if (under && IsWindow(under)) {
        GetWindowRect(under, &other);
        UnionRect(&area, &area, &other);
        RedrawWindow(under, nullptr, nullptr, paint);
    }
    RedrawWindow(top, nullptr, nullptr, paint);
    // Waits on no handle, for at most 100 ms; new input ends the wait early and stays in the
    // queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT part;
    // Only the part on the primary screen is copied: a window from x = -50 to 200 gives a picture
    // 200 wide.
    if (!IntersectRect(&part, &area, &screen)) return picture;
    const int width = part.right - part.left, height = part.bottom - part.top;
    HDC source = GetDC(nullptr);
    if (!source) return picture;
    if (copy_pixels(source, part.left, part.top, width, height, picture.m_rgb))
        picture.m_width = width, picture.m_height = height;
    ReleaseDC(nullptr, source);
    return picture;
}

CWindowPicture CWindowPicture::OfBitmap(HBITMAP bitmap, int scale)
{
    CWindowPicture picture;
    BITMAP info = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return picture;
    std::vector<uint8_t> rgb;
    HDC screen = GetDC(nullptr);
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ old = source ? SelectObject(source, bitmap) : nullptr;
    const bool copied = old && copy_pixels(source, 0, 0, info.bmWidth, info.bmHeight, rgb);
    if (old) SelectObject(source, old);
    if (source) DeleteDC(source);
    ReleaseDC(nullptr, screen);
    if (!copied) return picture;
    picture.m_width = info.bmWidth * scale;
    picture.m_height = info.bmHeight * scale;
    picture.m_rgb.resize(static_cast<size_t>(picture.m_width) * picture.m_height * 3);
    for (int y = 0; y < picture.m_height; ++y)
        for (int x = 0; x < picture.m_width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.m_rgb[(static_cast<size_t>(y) * picture.m_width + x) * 3 + c] =
                    rgb[(static_cast<size_t>(y / scale) * info.bmWidth + x / scale) * 3 + c];
    return picture;
}

uint32_t CWindowPicture::Pixel(int x, int y) const
{
    // Outside the picture the answer is 0, the same as for a black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t *p = &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

void CWindowPicture::Write(const std::string &path) const
{
    if (Empty()) throw CHostError("no picture of the window could be taken for " + path);
    const std::vector<uint8_t> png = CRasterCanvas::PngOf(m_width, m_height, m_rgb.data());
    CFiles::Write(path, std::string(png.begin(), png.end()));
}
