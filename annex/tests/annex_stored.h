// An Annex object's stored form as the tests make it up: the version byte,
// the file name after its length, the two corners, then the trailing bytes
// given (the option bytes of the version, or anything a test needs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> stored(uint8_t version, const std::string &name, const double c1[3], const double c2[3],
                                   const std::vector<uint8_t> &trailing)
{
    std::vector<uint8_t> data{version};
    const auto append = [&data](const void *p, size_t n) {
        data.insert(data.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
    };
    const int32_t length = static_cast<int32_t>(name.size());
    append(&length, 4);
    append(name.data(), name.size());
    append(c1, 24);
    append(c2, 24);
    data.insert(data.end(), trailing.begin(), trailing.end());
    return data;
}
