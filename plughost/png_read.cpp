// A PNG reader for POV-Ray's pictures, on the stb PNG reader.
#include "png_read.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
// Decodes a PNG file's bytes with the stb reader, which is asked for three bytes a pixel whatever
// the file holds, and reorders them into four-byte pixels for a window.
#define STBI_MAX_DIMENSIONS 16384  // POV-Ray's pictures here are far smaller
#include "stb_image.h"

#include <memory>

#include "host_error.h"

CPngPicture CPngRead::Decode(const std::string &bytes)
{
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void *)> rgb(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels, 3),
        stbi_image_free);
    // The reader gives null on failure, and the pointer then has nothing to free.
    if (!rgb) throw CHostError(std::string("not a PNG picture: ") + stbi_failure_reason());
    CPngPicture picture;
    picture.m_width = width;
    picture.m_height = height;
    // Zeroes the buffer; the loop leaves each fourth byte so.
    picture.m_bgra.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // For pixel 1, red moves from byte 3 to byte 6.
        picture.m_bgra[4 * i] = rgb.get()[3 * i + 2];
        picture.m_bgra[4 * i + 1] = rgb.get()[3 * i + 1];
        picture.m_bgra[4 * i + 2] = rgb.get()[3 * i];
    }
    return picture;
}
