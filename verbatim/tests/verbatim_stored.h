// A Verbatim object's stored data as the tests make it up: the version
// byte, the export flag, the location, then the text after its length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<uint8_t> stored(int32_t exported, double location, const std::string &code)
{
    std::vector<uint8_t> bytes(17 + code.size());
    const int32_t length = static_cast<int32_t>(code.size());
    bytes[0] = 1;
    std::memcpy(&bytes[1], &exported, 4);
    std::memcpy(&bytes[5], &location, 8);
    std::memcpy(&bytes[13], &length, 4);
    std::memcpy(bytes.data() + 17, code.data(), code.size());
    return bytes;
}
