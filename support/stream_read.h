// Reading a stored value through a host's fnLoad streamIO and knowing
// whether the host delivered all of it. Damaged data can hold a length
// that runs past the data that is there; a reader that trusted the host's
// filled buffer would keep (and save back) padding the data never held.
#pragma once

#include <cstdint>

#include "host_blocks.h"

// Whether the host of this process says that its fnLoad streamIO returns
// the number of bytes it delivered: it exports HOST_STREAM_REPORTS_EXPORT,
// an int32 that is not 0 (plughost). The export is looked up once; its
// value is read at every call.
bool stream_reports_delivered();

// Reads count bytes into buffer with one streamIO call and tells whether
// the host delivered all of them. A reporting host (reported) says so. Any
// other host is asked the way a file read shows it: the last
// STREAM_READ_MARK bytes of the buffer are first set to a pattern no stored
// data can foresee, and a host that ran out of data leaves the pattern
// there. Such a host that fills the rest itself, or a shortfall smaller
// than the mark, cannot be told apart from complete data: true then.
constexpr int32_t STREAM_READ_MARK = 16;
bool stream_read_complete(StreamIOFn streamIO, HostId streamID, void *buffer, int32_t count, bool reported);
