// The class name and the text of a window, as plughost's panel code reads
// them, and the registration of plughost's own window classes.
#pragma once

#include <windows.h>

#include <string>

inline std::string WindowClass(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Registers one of plughost's window classes (arrow cursor, this program's
// instance); whether it is registered now.
inline bool RegisterWindowClass(const char *name, WNDPROC procedure, HBRUSH background)
{
    WNDCLASSA type = {};
    type.hInstance = GetModuleHandleA(nullptr);
    type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    type.hbrBackground = background;
    type.lpfnWndProc = procedure;
    type.lpszClassName = name;
    return RegisterClassA(&type) != 0;
}
