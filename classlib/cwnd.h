// A window object: a C++ object wrapped around a window handle. The object
// and the window live separately: Attach wraps a handle made elsewhere (the
// host's window, a control of a dialog), Detach lets it go again without
// touching the window. The member functions are the window calls the panels
// and dialogs make, each one line over the system's call.
#pragma once

#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/message_map.h"
#include "classlib/object.h"

// Identifiers of control bars (the status bar) inside a window; RepositionBars
// lays out the children in this range.
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

// One window, by handle.
class CWnd : public CObject {
public:
    CWnd() = default;
    ~CWnd() override = default;  // the window itself is left alone
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    BOOL Attach(HWND window);            // wraps window; FALSE when null or already wrapping one
    HWND Detach();                       // lets the window go; returns it
    operator HWND() const { return m_hWnd; }

    // Thin wrappers over the system's calls on this window.
    HWND GetParentWindow() const { return ::GetParent(m_hWnd); }  // null for a top-level window
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SetWindowText(const char *text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString &text) const;  // the whole text, any length
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int width, int height, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after, x, y, width, height, flags);
    }
    void GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT *rect) const { ::GetWindowRect(m_hWnd, rect); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    void RedrawWindow()  // repaints the window and its children at once
    {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    BOOL DestroyWindow();                // destroys the window and forgets it

    // Lays out the control bars among the children (status bar at the bottom).
    void RepositionBars();

    // Message routing for windows whose messages reach this object (dialogs):
    // the class's message map, then the base classes' maps.
    static const MessageMap *GetThisMessageMap();  // the root table: empty
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam);  // calls the listed handler; false: none
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);      // WM_COMMAND through the maps; TRUE: handled
    LRESULT Default();  // inside a handler: the system's default processing follows the handler

    HWND m_hWnd = nullptr;  // the wrapped window, null when none

protected:
    virtual const MessageMap *GetMessageMap() const { return GetThisMessageMap(); }
    bool m_bDefaultWanted = false;  // set by Default() while a handler runs

private:
    const MessageMapEntry *FindEntry(UINT message, UINT code, UINT id) const;
};
