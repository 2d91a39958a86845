// The application object of a library. Exactly one global instance of a
// class derived from CWinApp lives in each module; its constructor makes it
// the module's current application, and the library's start-up runs
// InitInstance when the process attaches the module and ExitInstance when it
// detaches (see dll_startup.cpp).
#pragma once

#include "classlib/cstring.h"
#include "classlib/module_state.h"
#include "classlib/object.h"

// Base of a module's application object.
class CWinApp : public CObject {
public:
    explicit CWinApp(const char *appName = nullptr);  // registers as the module's current application
    ~CWinApp() override;                              // unregisters

    virtual BOOL InitInstance();   // start-up work at process attach; FALSE makes the load fail
    virtual int ExitInstance();    // clean-up at process detach (also after a failed start-up)

    CString m_strAppName;          // the application's name (empty when none was given)
    HINSTANCE m_hInstance = nullptr;  // the module's handle, set before InitInstance
};
