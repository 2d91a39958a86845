// The one rule by which every plug-in tells a complete read of stored data
// from one the host could not deliver.
#include "stream_read.h"

#include <windows.h>

#include <array>
#include <cstring>

namespace {

// Made once per process from the clock, so that no file can hold it on purpose.
const uint8_t *mark_pattern()
{
    static const std::array<uint8_t, STREAM_READ_MARK> pattern = [] {
        std::array<uint8_t, STREAM_READ_MARK> made;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        uint64_t x = static_cast<uint64_t>(now.QuadPart) ^ 0x9E3779B97F4A7C15ull;
        for (uint8_t &byte : made) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            byte = static_cast<uint8_t>(x >> 24);
        }
        return made;
    }();
    return pattern.data();
}

}  // namespace

bool stream_reports_delivered()
{
    static const int32_t *const flag = reinterpret_cast<const int32_t *>(
        GetProcAddress(GetModuleHandleA(nullptr), HOST_STREAM_REPORTS_EXPORT));
    return flag && *flag != 0;
}

bool stream_read_complete(StreamIOFn streamIO, HostId streamID, void *buffer, int32_t count, bool reported)
{
    if (count <= 0) return true;
    if (reported) {
        const auto read = reinterpret_cast<ReportingStreamIOFn>(streamIO);
        return read(streamID, buffer, count) == count;
    }
    if (count < STREAM_READ_MARK) {
        streamIO(streamID, buffer, count);
        return true;
    }
    uint8_t *const tail = static_cast<uint8_t *>(buffer) + count - STREAM_READ_MARK;
    std::memcpy(tail, mark_pattern(), STREAM_READ_MARK);
    streamIO(streamID, buffer, count);
    return std::memcmp(tail, mark_pattern(), STREAM_READ_MARK) != 0;
}
