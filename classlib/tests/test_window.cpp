/*
 * Supplies the window, module state, scratch file and message loop the tests share. Mouse messages
 * are collected in one static list, as the window procedure has no object, so two host windows
 * alive together would write to the same list.
 */
#include "test_window.h"

#include <cstdio>

#include "classlib/module_state.h"

std::vector<CHostWindow::Message> CHostWindow::mouse;

LRESULT CALLBACK CHostWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        mouse.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

CHostWindow::CHostWindow()
{
    // A window class can be registered only once under its name in a process, while each test
    // makes a new host.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TestHostWindow";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&wc);
        registered = true;
    }
    m_hwnd = CreateWindowExA(0, "TestHostWindow", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Showing the window may already have brought mouse messages, so a test starts with an empty
    // list.
    mouse.clear();
}

CHostWindow::~CHostWindow()
{
    DestroyWindow(m_hwnd);
}

void UseProgramResources()
{
    CModuleState *state = GetModuleState();
    state->m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
    state->m_hCurrentResourceHandle = GetModuleHandleA(nullptr);
}

std::string TempFile(const char *name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    // Opening for writing creates the file or empties an earlier one.
    if (std::FILE *file = std::fopen(path.c_str(), "w")) std::fclose(file);
    return path;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
