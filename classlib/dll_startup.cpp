// The library's start-up for a DLL: the entry point the system calls when a
// process attaches or detaches the module. It records the module's handle,
// runs the application's InitInstance at attach and its ExitInstance at
// detach. A start-up that fails (InitInstance answers FALSE or throws) runs
// ExitInstance at once and makes the load fail; the detach call the system
// sends after a refused attach then has nothing left to do.
#include <windows.h>

#include "classlib/winapp.h"

namespace {

// InitInstance, with a throw counted as FALSE: no exception leaves the entry point.
bool start(CWinApp &app)
{
    try {
        return app.InitInstance() != FALSE;
    } catch (...) {
        return false;
    }
}

void stop(CWinApp &app)
{
    try {
        app.ExitInstance();
    } catch (...) {
    }
}

BOOL attach(HINSTANCE instance)
{
    CModuleState *state = GetModuleState();
    state->m_hCurrentInstanceHandle = instance;
    state->m_hCurrentResourceHandle = instance;
    CWinApp *app = state->m_pCurrentWinApp;
    if (!app) return TRUE;  // a module without application object has nothing to start
    app->m_hInstance = instance;
    if (start(*app)) {
        state->m_bStarted = true;
        return TRUE;
    }
    stop(*app);
    return FALSE;
}

void detach()
{
    CModuleState *state = GetModuleState();
    if (!state->m_bStarted || !state->m_pCurrentWinApp) return;
    state->m_bStarted = false;
    stop(*state->m_pCurrentWinApp);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return attach(instance);
    case DLL_PROCESS_DETACH:
        detach();
        return TRUE;
    default:
        // Thread attach and detach: the library keeps no per-thread state.
        return TRUE;
    }
}
