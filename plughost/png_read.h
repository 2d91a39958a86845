// Reading the PNG pictures POV-Ray writes, for showing them in a window
// (16-bit samples keep their high byte; alpha is left out).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CPngPicture {
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_bgra;  // rows top first, blue, green, red and a zero byte a pixel
};

class CPngRead {
public:
    // The picture in the file's bytes; CHostError when they are no PNG
    // picture, or a damaged one.
    static CPngPicture Decode(const std::string &bytes);
};
