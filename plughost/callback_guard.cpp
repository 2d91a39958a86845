// Failures of the callbacks, kept without allocating (the failure may be
// that memory ran out) until the host reports them.
#include "callback_guard.h"

#include <cstdio>
#include <string>

#include "host_error.h"
#include "plugin_library.h"

namespace {

bool g_failed = false;
char g_message[1024];

}  // namespace

bool CCallbackGuard::Failed() noexcept { return g_failed; }

void CCallbackGuard::Record(const char *callback, const char *why) noexcept
{
    if (g_failed) return;
    g_failed = true;
    std::string during;
    try {
        during = CPluginCall::Describe();
    } catch (...) {
    }
    std::snprintf(g_message, sizeof g_message, "%s%s%s: %s; what the plug-in sent after it was refused", callback,
                  during.empty() ? "" : " during ", during.c_str(), why);
}

void CCallbackGuard::Check()
{
    if (!g_failed) return;
    g_failed = false;
    throw CHostError(g_message);
}

void CCallbackGuard::Reset() noexcept { g_failed = false; }
