// SVG and raster drawing for the views.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#include "stb_easy_font.h"

namespace {

// Seven characters and the closing zero fill the buffer exactly: {255, 128, 0} gives "#ff8000".
std::string hex(CColour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Coordinates, sizes and opacities are all written to a tenth: 12.34 becomes "12.3". A number too
// long for the buffer is cut by snprintf, not written past its end.
std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Names come from scene files: everything that means something in XML is escaped.
std::string escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// The names stand in the order of Anchor's enumerators, whose value is the index; a new enumerator
// needs its name at the same place.
const char *anchor_name(Anchor anchor)
{
    static const char *const names[] = {"start", "middle", "end"};
    return names[static_cast<int>(anchor)];
}

std::string points(const CPoints &corners)
{
    std::string text;
    for (const auto &p : corners) text += num(p.first) + "," + num(p.second) + " ";
    return text;
}

// Called by stb_image_write with the vector that PngOf passes as context; it appends, so the file
// may arrive in one piece or several.
void append_bytes(void *context, void *data, int size)
{
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The length two intervals share, 0 when they lie apart: pixel 3 to 4 against an edge at 3.25 and
// an end at 10 gives 0.75. Fill multiplies the two axes' lengths into the covered area of a pixel.
double overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Coordinates far outside the picture are brought in before any loop runs over them.
double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CSvgCanvas::CSvgCanvas(int width, int height) : m_width(width), m_height(height) {}

void CSvgCanvas::Rect(double x, double y, double w, double h, CColour fill, CColour stroke)
{
    m_body += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
              "\" fill=\"" + hex(fill) + "\" stroke=\"" + hex(stroke) + "\"/>\n";
}

void CSvgCanvas::Line(double x0, double y0, double x1, double y1, CColour colour)
{
    m_body += "<line x1=\"" + num(x0) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x1) + "\" y2=\"" + num(y1) +
              "\" stroke=\"" + hex(colour) + "\" stroke-width=\"1\"/>\n";
}

void CSvgCanvas::Segments(const CPoints &ends, CColour colour)
{
    if (ends.empty()) return;
    m_body += "<path class=\"wire\" fill=\"none\" stroke=\"" + hex(colour) +
              "\" stroke-width=\"1.2\" stroke-linecap=\"round\" d=\"";
    // Each pair gets its own M and L, so separate segments are not joined to each other; a last
    // point without a partner is left out.
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
        m_body += "M" + num(ends[i].first) + " " + num(ends[i].second) + "L" + num(ends[i + 1].first) + " " +
                  num(ends[i + 1].second);
    m_body += "\"/>\n";
}

void CSvgCanvas::Polygon(const CPoints &corners, CColour colour, double opacity)
{
    m_body += "<polygon class=\"face\" points=\"" + points(corners) + "\" fill=\"" + hex(colour) +
              "\" fill-opacity=\"" + num(opacity) + "\" stroke=\"none\"/>\n";
}

void CSvgCanvas::Text(double x, double y, const std::string &text, CColour colour, double size, Anchor anchor)
{
    m_body += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-family=\"sans-serif\" font-size=\"" + num(size) +
              "\" fill=\"" + hex(colour) + "\" text-anchor=\"" + anchor_name(anchor) + "\">" + escape(text) +
              "</text>\n";
}

void CSvgCanvas::Clip(double x, double y, double w, double h)
{
    // The group of the previous clip is closed first. Nested groups would restrict drawing to the
    // intersection of the rectangles, not to the newest one.
    if (m_clips) m_body += "</g>\n";
    // Counting up before use gives clip1, clip2 and so on, so each group refers to its own
    // rectangle; m_clips above zero also tells that a group is open.
    const std::string id = "clip" + std::to_string(++m_clips);
    m_body += "<clipPath id=\"" + id + "\"><rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
              "\" height=\"" + num(h) + "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
}

std::string CSvgCanvas::Document() const
{
    const std::string w = std::to_string(m_width), h = std::to_string(m_height);
    // The last clip's group is closed only in the returned text. m_body keeps it open, so drawing
    // can go on after a call and a later call still gives balanced tags.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + m_body + (m_clips ? "</g>\n" : "") +
           "</svg>\n";
}

// The picture starts white and the clip covers all of it. Width is widened to size_t before the
// multiplications, so that the byte count is not computed in int.
CRasterCanvas::CRasterCanvas(int width, int height)
    : m_width(width), m_height(height), m_clip{0, 0, width, height},
      m_pixels(static_cast<size_t>(width) * height * 3, 255)
{
}

void CRasterCanvas::Blend(int x, int y, CColour colour, double coverage)
{
    // This is also the bounds check for the index below: Clip keeps m_clip within the picture, so
    // a pixel that passes lies inside m_pixels. Callers rely on it and may pass pixels just
    // outside.
    if (x < m_clip[0] || y < m_clip[1] || x >= m_clip[2] || y >= m_clip[3] || coverage <= 0) return;
    uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
    const double a = coverage > 1 ? 1 : coverage;
    const uint8_t c[3] = {colour.r, colour.g, colour.b};
    // A linear mix of the old value and the new: black over white at coverage 0.5 gives 255 -
    // 127.5, rounded to 128. The difference is taken in int, so it may be negative.
    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround(p[i] + (c[i] - p[i]) * a));
}

// A rectangle with partly covered pixels along its edges.
void CRasterCanvas::Fill(double x0, double y0, double x1, double y1, CColour colour, double opacity)
{
    x0 = clamp(x0, m_clip[0], m_clip[2]);
    x1 = clamp(x1, m_clip[0], m_clip[2]);
    y0 = clamp(y0, m_clip[1], m_clip[3]);
    y1 = clamp(y1, m_clip[1], m_clip[3]);
    // The end is compared as a fraction: with y1 at 4.5 row 4 is still visited, with y1 at 4 it is
    // not. In the same way x from 2.25 to 4 covers pixel 2 by 0.75 and pixel 3 fully.
    for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y)
        for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x)
            Blend(x, y, colour, overlap(x, x + 1, x0, x1) * overlap(y, y + 1, y0, y1) * opacity);
}

void CRasterCanvas::Rect(double x, double y, double w, double h, CColour fill, CColour stroke)
{
    Fill(x, y, x + w, y + h, fill, 1);
    // The frame is drawn over the fill as four strips one pixel wide, inside the rectangle's
    // edges.
    Fill(x, y, x + w, y + 1, stroke, 1);
    Fill(x, y + h - 1, x + w, y + h, stroke, 1);
    Fill(x, y, x + 1, y + h, stroke, 1);
    Fill(x + w - 1, y, x + w, y + h, stroke, 1);
}

// An anti-aliased line one pixel wide, stepped along its longer axis.
void CRasterCanvas::Line(double x0, double y0, double x1, double y1, CColour colour)
{
    // clamp lets a NaN through, and neither a NaN nor an infinity gives a usable pixel number or
    // gradient.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    const bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    // A steep line has its axes exchanged, so that the loop takes one step per pixel along the
    // longer axis and leaves no gaps; the calls of Blend exchange them back.
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // For a line shrunk to a point the gradient is set to 0, which avoids dividing by zero.
    const double gradient = x1 - x0 < 1e-9 ? 0 : (y1 - y0) / (x1 - x0);
    // The longer side serves as the limit because x stands for a row when the line is steep. Ends
    // far outside then cost no more steps than the picture is long.
    const double limit = std::max(m_width, m_height) + 1;
    const int first = static_cast<int>(std::lround(clamp(x0, -1, limit)));
    const int last = static_cast<int>(std::lround(clamp(x1, -1, limit)));
    for (int x = first; x <= last; ++x) {
        // Pixel centres lie at halves, hence the 0.5. A line at height 3.5 gives 3.0, so row 3
        // takes all of it; at height 3.0 it gives 2.5, and rows 2 and 3 take half each.
        const double y = y0 + gradient * (x - x0) - 0.5;
        const int row = static_cast<int>(std::floor(y));
        const double below = y - row;
        if (steep) {
            Blend(row, x, colour, 1 - below);
            Blend(row + 1, x, colour, below);
        } else {
            Blend(x, row, colour, 1 - below);
            Blend(x, row + 1, colour, below);
        }
    }
}

void CRasterCanvas::Segments(const CPoints &ends, CColour colour)
{
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
        Line(ends[i].first, ends[i].second, ends[i + 1].first, ends[i + 1].second, colour);
}

// Even-odd scan-line fill, sampled at pixel centres.
void CRasterCanvas::Polygon(const CPoints &corners, CColour colour, double opacity)
{
    if (corners.size() < 3) return;
    double top = corners[0].second, bottom = top;
    for (const auto &p : corners) {
        if (!std::isfinite(p.first) || !std::isfinite(p.second)) return;
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
    }
    top = clamp(top, m_clip[1], m_clip[3]);
    bottom = clamp(bottom, m_clip[1], m_clip[3]);
    std::vector<double> crossings;
    for (int y = static_cast<int>(std::floor(top)); y < bottom; ++y) {
        const double sample = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % corners.size()];
            // An end exactly on the sample line counts as above it, so a corner where the outline
            // passes through is counted once, not twice. Horizontal edges are skipped here too,
            // which keeps the division below from dividing by zero. A closed outline thus gives an
            // even number of crossings.
            if ((a.second <= sample) == (b.second <= sample)) continue;
            crossings.push_back(a.first + (sample - a.second) / (b.second - a.second) * (b.first - a.first));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // A pixel is filled when its centre lies between the crossings: 2.2 and 5.7 become 1.7
            // and 5.2, which fills pixels 2 to 5. When the end is clamped to the clip's edge, the
            // loop can reach one pixel past it, which Blend drops.
            const int from = static_cast<int>(std::ceil(clamp(crossings[i] - 0.5, m_clip[0], m_clip[2])));
            const double to = clamp(crossings[i + 1] - 0.5, m_clip[0], m_clip[2]);
            for (int x = from; x <= to; ++x) Blend(x, y, colour, opacity);
        }
    }
}

// Text from stb_easy_font's quads; a size is the height of a line, as in SVG.
void CRasterCanvas::Text(double x, double y, const std::string &text, CColour colour, double size, Anchor anchor)
{
    // The font functions take a writable, zero-terminated string, so the text is copied.
    std::vector<char> chars(text.begin(), text.end());
    chars.push_back(0);
    std::vector<char> quads(text.size() * 300 + 1000);
    const int count = stb_easy_font_print(0, 0, chars.data(), nullptr, quads.data(), static_cast<int>(quads.size()));
    // The font's line is 10 units high, so size 20 makes each unit two pixels. With y at 100 the
    // top then falls at 100 - 7 * 2 = 86, since y is the baseline, not the top.
    const double scale = size / 10.0;
    const double width = stb_easy_font_width(chars.data()) * scale;
    const double left = x - (anchor == Anchor::Middle ? width / 2 : anchor == Anchor::End ? width : 0);
    const double top = y - 7 * scale;
    // Must match the layout stb_easy_font writes: three floats and four colour bytes a vertex,
    // four vertices a quad. Corners 0 and 2 are opposite, enough for Fill; the colour bytes are
    // not used.
    struct Vertex {
        float x, y, z;
        unsigned char colour[4];
    };
    const Vertex *v = reinterpret_cast<const Vertex *>(quads.data());
    for (int q = 0; q < count; ++q, v += 4)
        Fill(left + v[0].x * scale, top + v[0].y * scale, left + v[2].x * scale, top + v[2].y * scale, colour, 1);
}

void CRasterCanvas::Clip(double x, double y, double w, double h)
{
    // Rounded outwards, so that a partly covered pixel stays drawable: x 10.4 with width 20 gives
    // columns 10 to 30, with 31 as the exclusive end. The limits of the picture are kept because
    // Blend depends on them.
    m_clip[0] = std::max(0, static_cast<int>(std::floor(x)));
    m_clip[1] = std::max(0, static_cast<int>(std::floor(y)));
    m_clip[2] = std::min(m_width, static_cast<int>(std::ceil(x + w)));
    m_clip[3] = std::min(m_height, static_cast<int>(std::ceil(y + h)));
}

std::vector<uint8_t> CRasterCanvas::Png() const { return PngOf(m_width, m_height, m_pixels.data()); }

std::vector<uint8_t> CRasterCanvas::PngOf(int width, int height, const uint8_t *rgb)
{
    std::vector<uint8_t> file;
    // The last argument is the bytes per row: rows follow each other without padding. If the
    // encoder fails, nothing is appended and the result is empty.
    stbi_write_png_to_func(append_bytes, &file, width, height, 3, rgb, width * 3);
    return file;
}
