// Reading PNG pictures back: what plughost writes comes back pixel for
// pixel; what is no PNG, or one cut short, is refused.
#include <gtest/gtest.h>

#include "canvas.h"
#include "host_error.h"
#include "png_read.h"

TEST(PngRead, APictureComesBackPixelForPixel)
{
    // The sides differ, so a decoder that swapped them would fail the size checks.
    CRasterCanvas canvas(37, 11);
    canvas.Rect(3, 2, 20, 6, CColour{200, 30, 40}, CColour{10, 220, 90});
    canvas.Line(0, 0, 36, 10, CColour{5, 6, 250});
    const std::vector<uint8_t> png = canvas.Png();
    const CPngPicture picture = CPngRead::Decode(std::string(png.begin(), png.end()));
    ASSERT_EQ(picture.m_width, 37);
    ASSERT_EQ(picture.m_height, 11);
    const std::vector<uint8_t> &rgb = canvas.Pixels();
    for (size_t i = 0; i < 37 * 11; ++i) {
        // Decoded pixels take four bytes in blue, green, red order, the canvas's three in red,
        // green, blue: for pixel 1, byte 6 is matched with byte 3. The fourth byte is not
        // compared.
        ASSERT_EQ(picture.m_bgra[4 * i + 2], rgb[3 * i]) << i;
        ASSERT_EQ(picture.m_bgra[4 * i + 1], rgb[3 * i + 1]) << i;
        ASSERT_EQ(picture.m_bgra[4 * i], rgb[3 * i + 2]) << i;
    }
}

TEST(PngRead, WhatIsNoWholePngIsRefused)
{
    CRasterCanvas canvas(8, 8);
    const std::vector<uint8_t> png = canvas.Png();
    const std::string whole(png.begin(), png.end());
    // In the PNG format the signature and header chunk take 33 bytes, so the 40-byte piece still
    // has its whole header.
    for (const std::string &bytes : {std::string("GIF89a"), whole.substr(0, whole.size() / 2), whole.substr(0, 40)})
        EXPECT_THROW(CPngRead::Decode(bytes), CHostError) << bytes.size();
}
