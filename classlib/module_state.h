// What the class library knows about the module (the DLL) it is linked
// into: its instance handle, where its resources are, and its application
// object. There is one per module; code that needs "the current application"
// or "this module's resources" asks here.
#pragma once

#include <windows.h>

class CWinApp;

// State of the module the library is linked into.
struct CModuleState {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;  // the module's own handle (set at process attach)
    HINSTANCE m_hCurrentResourceHandle = nullptr;  // where resources are loaded from
    CWinApp *m_pCurrentWinApp = nullptr;           // the application object, registered by its constructor
    bool m_bStarted = false;                       // InitInstance succeeded; ExitInstance still due
};

CModuleState *GetModuleState();  // the module's one state
CWinApp *GetCurrentApp();        // the module's application object, or null
HINSTANCE GetResourceHandle();   // module whose resources the library loads
