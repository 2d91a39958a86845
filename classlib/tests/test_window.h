// A top-level window standing in for the host's window, the module's
// resources made this program's own, and empty scratch files to pick.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Plain top-level window that records the mouse messages it receives.
class CHostWindow {
public:
    CHostWindow();
    ~CHostWindow();
    HWND hwnd() const { return m_hwnd; }

    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    static std::vector<Message> mouse;  // WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP received

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd;
};

void UseProgramResources();  // resources and module handle of the test program
void PumpMessages();         // handles what is queued on this thread
std::string TempFile(const char *name);  // an empty file of that name in the temporary folder; its path
