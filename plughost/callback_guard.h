// The functions plughost hands to the plug-ins (output, streamIO,
// addVertexEdge, the mesh builder's, the services, the window and dialog
// procedures) run inside the plug-ins' frames and the system's, which no
// C++ exception may cross: one thrown through them ends the process. Each
// such function runs its body through CCallbackGuard::Run (Serve, for those
// whose calls --stats counts), which catches every failure (an allocation
// that fails, a limit plughost sets, anything else), records the first one,
// and from then on makes every callback refuse what it is given, until the
// host, back in its own frames, reports it with Check: the request fails and
// the command exits non-zero with the message.
#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>

#include "host_log.h"

class CCallbackGuard {
public:
    // body's result; refused (also without calling body) once a failure is recorded.
    template <typename R, typename F>
    static R Run(const char *callback, R refused, F &&body) noexcept
    {
        return Failed() ? refused : Catch(callback, refused, body);
    }
    // Run for a counted service or callback: under its name, and counted
    // when its body runs.
    template <typename R, typename F>
    static R Serve(HostService service, R refused, F &&body) noexcept
    {
        return Run(CHostLog::Name(service), refused, [&] {
            g_log.Count(service);
            return body();
        });
    }
    template <typename F>
    static void Serve(HostService service, F &&body) noexcept
    {
        Serve(service, 0, [&] {
            body();
            return 0;
        });
    }
    // body's result, refused when it failed; body runs also after a failure
    // (window procedures, whose messages the system needs answered).
    template <typename R, typename F>
    static R Catch(const char *callback, R refused, F &&body) noexcept
    {
        try {
            return body();
        } catch (const std::bad_alloc &) {
            Record(callback, "out of memory");
        } catch (const std::exception &error) {
            Record(callback, error.what());
        } catch (...) {
            Record(callback, "an unknown failure");
        }
        return refused;
    }

    static bool Failed() noexcept;
    // Throws CHostError with the failure recorded (and forgets it), if any.
    static void Check();
    // Forgets a failure (each command starts afresh).
    static void Reset() noexcept;

private:
    static void Record(const char *callback, const char *why) noexcept;
};
