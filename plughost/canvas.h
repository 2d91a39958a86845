// Two surfaces the views are drawn on with the same calls: an SVG document
// and an RGB picture saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CColour {
    uint8_t r = 0, g = 0, b = 0;
};

enum class Anchor { Start, Middle, End };

typedef std::vector<std::pair<double, double>> CPoints;

class CCanvas {
public:
    virtual ~CCanvas() = default;
    virtual void Rect(double x, double y, double w, double h, CColour fill, CColour stroke) = 0;
    virtual void Line(double x0, double y0, double x1, double y1, CColour colour) = 0;
    // One object's segments in one view, as pairs of points.
    virtual void Segments(const CPoints &ends, CColour colour) = 0;
    virtual void Polygon(const CPoints &corners, CColour colour, double opacity) = 0;
    virtual void Text(double x, double y, const std::string &text, CColour colour, double size, Anchor anchor) = 0;
    // Drawing after this call stays inside the rectangle, until the next call.
    virtual void Clip(double x, double y, double w, double h) = 0;
};

class CSvgCanvas : public CCanvas {
public:
    CSvgCanvas(int width, int height);
    void Rect(double x, double y, double w, double h, CColour fill, CColour stroke) override;
    void Line(double x0, double y0, double x1, double y1, CColour colour) override;
    void Segments(const CPoints &ends, CColour colour) override;
    void Polygon(const CPoints &corners, CColour colour, double opacity) override;
    void Text(double x, double y, const std::string &text, CColour colour, double size, Anchor anchor) override;
    void Clip(double x, double y, double w, double h) override;
    std::string Document() const;

private:
    int m_width, m_height;
    int m_clips = 0;
    std::string m_body;
};

class CRasterCanvas : public CCanvas {
public:
    CRasterCanvas(int width, int height);
    void Rect(double x, double y, double w, double h, CColour fill, CColour stroke) override;
    void Line(double x0, double y0, double x1, double y1, CColour colour) override;
    void Segments(const CPoints &ends, CColour colour) override;
    void Polygon(const CPoints &corners, CColour colour, double opacity) override;
    void Text(double x, double y, const std::string &text, CColour colour, double size, Anchor anchor) override;
    void Clip(double x, double y, double w, double h) override;
    std::vector<uint8_t> Png() const;  // the picture as a PNG file's bytes
    // Rows of RGB bytes, top row first.
    const std::vector<uint8_t> &Pixels() const { return m_pixels; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Any picture of rows of RGB bytes, top row first, as a PNG file's bytes.
    static std::vector<uint8_t> PngOf(int width, int height, const uint8_t *rgb);

private:
    void Blend(int x, int y, CColour colour, double coverage);
    void Fill(double x0, double y0, double x1, double y1, CColour colour, double opacity);

    int m_width, m_height;
    int m_clip[4];  // x0, y0, x1, y1 (exclusive)
    std::vector<uint8_t> m_pixels;
};
