// CWinApp and the module state it registers with.
#include "classlib/winapp.h"

// Keeps one state for the module, built on first use, so a global CWinApp can register in it
// whatever the order of initialisation.
CModuleState *GetModuleState()
{
    static CModuleState state;
    return &state;
}

CWinApp *GetCurrentApp()
{
    return GetModuleState()->m_pCurrentWinApp;
}

HINSTANCE GetResourceHandle()
{
    return GetModuleState()->m_hCurrentResourceHandle;
}

CWinApp::CWinApp(const char *appName) : m_strAppName(appName)
{
    GetModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the place, and its registration must stay.
    if (GetModuleState()->m_pCurrentWinApp == this) GetModuleState()->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}
