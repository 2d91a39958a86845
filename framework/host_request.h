// The host request in progress, shared by every object of a library: the
// context argument of the request (streamID while loading or saving, fileID
// while exporting) and the export's output callback. One request is served
// at a time, on the host's thread.
#pragma once

#include "host_blocks.h"

extern HostId g_hostContext;  // context of the request in progress
extern OutputFn g_writer;     // output callback of the export in progress

// Sets both values for one request and puts the earlier ones back when the
// request ends, also when it ends with an exception.
class CHostRequest {
public:
    CHostRequest(HostId context, OutputFn writer);  // the request's context and writer
    ~CHostRequest();                                // restores the earlier pair
    CHostRequest(const CHostRequest &) = delete;
    CHostRequest &operator=(const CHostRequest &) = delete;

private:
    HostId m_oldContext;
    OutputFn m_oldWriter;
};
