// The library-wide context of the host request in progress.
#include "framework/host_request.h"

HostId g_hostContext = nullptr;
OutputFn g_writer = nullptr;

CHostRequest::CHostRequest(HostId context, OutputFn writer) : m_oldContext(g_hostContext), m_oldWriter(g_writer)
{
    g_hostContext = context;
    g_writer = writer;
}

CHostRequest::~CHostRequest()
{
    g_hostContext = m_oldContext;
    g_writer = m_oldWriter;
}
