// A PNG reader for POV-Ray's pictures.
#include "png_read.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "host_error.h"

namespace {

constexpr int MAX_SIDE = 16384;  // POV-Ray's pictures here are far smaller

uint32_t big_endian(const std::string &bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

uint8_t paeth(int left, int up, int corner)
{
    const int p = left + up - corner, a = std::abs(p - left), b = std::abs(p - up), c = std::abs(p - corner);
    return static_cast<uint8_t>(a <= b && a <= c ? left : b <= c ? up : corner);
}

// Undoes the row filters in place; step: bytes a pixel.
void unfilter(std::vector<uint8_t> &raw, size_t stride, int height, size_t step)
{
    for (int y = 0; y < height; ++y) {
        uint8_t *row = raw.data() + y * (stride + 1);
        const uint8_t kind = row[0];
        uint8_t *line = row + 1;
        const uint8_t *previous = y ? line - (stride + 1) : nullptr;
        if (kind > 4) throw CHostError("not a PNG picture: unknown row filter " + std::to_string(kind));
        for (size_t x = 0; x < stride; ++x) {
            const int left = x >= step ? line[x - step] : 0, up = previous ? previous[x] : 0;
            const int corner = previous && x >= step ? previous[x - step] : 0;
            const int add = kind == 1 ? left : kind == 2 ? up : kind == 3 ? (left + up) / 2 : kind == 4 ? paeth(left, up, corner) : 0;
            line[x] = static_cast<uint8_t>(line[x] + add);
        }
    }
}

}  // namespace

CPngPicture CPngRead::Decode(const std::string &bytes)
{
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        throw CHostError("not a PNG picture");
    CPngPicture picture;
    picture.m_width = static_cast<int>(big_endian(bytes, 16));
    picture.m_height = static_cast<int>(big_endian(bytes, 20));
    const int depth = static_cast<uint8_t>(bytes[24]), colour = static_cast<uint8_t>(bytes[25]);
    const int interlace = static_cast<uint8_t>(bytes[28]);
    const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
    if (picture.m_width <= 0 || picture.m_height <= 0 || picture.m_width > MAX_SIDE || picture.m_height > MAX_SIDE ||
        !channels || (depth != 8 && depth != 16) || interlace)
        throw CHostError("a PNG picture of a kind plughost does not read");
    std::string compressed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = big_endian(bytes, at);
        if (length > bytes.size() - at - 12) throw CHostError("not a PNG picture: a chunk runs past the end");
        if (bytes.compare(at + 4, 4, "IDAT") == 0) compressed.append(bytes, at + 8, length);
        at += 12 + length;
    }
    const size_t step = static_cast<size_t>(channels) * depth / 8;
    const size_t stride = step * static_cast<size_t>(picture.m_width);
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(picture.m_height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef *>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        size != raw.size())
        throw CHostError("not a PNG picture: its pixels do not decompress");
    unfilter(raw, stride, picture.m_height, step);
    picture.m_bgra.resize(static_cast<size_t>(picture.m_width) * picture.m_height * 4);
    const size_t sample = static_cast<size_t>(depth / 8);  // the high byte of a 16-bit sample comes first
    for (int y = 0; y < picture.m_height; ++y)
        for (int x = 0; x < picture.m_width; ++x) {
            const uint8_t *pixel = raw.data() + y * (stride + 1) + 1 + x * step;
            uint8_t *out = picture.m_bgra.data() + (static_cast<size_t>(y) * picture.m_width + x) * 4;
            const bool grey = channels < 3;
            out[2] = pixel[0];
            out[1] = grey ? pixel[0] : pixel[sample];
            out[0] = grey ? pixel[0] : pixel[2 * sample];
        }
    return picture;
}
