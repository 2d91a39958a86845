// CWnd: handle wrapping, the window calls that need more than one line, and
// message-map routing.
#include "classlib/cwnd.h"

// An object that already wraps a window keeps it and answers FALSE, so a caller that wants to
// rebind must Detach first, as DDX_Control does.
BOOL CWnd::Attach(HWND window)
{
    if (!window || m_hWnd) return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
}

void CWnd::GetWindowText(CString &text) const
{
    const int length = ::GetWindowTextLengthA(m_hWnd);
    char *buffer = text.GetBuffer(length + 1);
    // Ending the buffer at its start makes the result an empty text if the call below writes
    // nothing: ReleaseBuffer without a length takes everything up to the first NUL.
    buffer[0] = '\0';
    ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // The handle is given up before the system's call, so m_hWnd is already null while the window
    // is being torn down, and a second DestroyWindow answers FALSE.
    HWND window = Detach();
    return ::DestroyWindow(window);
}

void CWnd::RepositionBars()
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST)
            ::SendMessageA(child, WM_SIZE, 0, 0);  // a bar places itself against its parent's edge
    }
}

const MessageMap *CWnd::GetThisMessageMap()
{
    // The single entry has message 0, which stops FindEntry's inner loop at once, and the null
    // base stops its outer loop. Each chain of class tables ends here.
    static const MessageMapEntry entries[] = {{0, 0, 0, MessageSignature::Command, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

// The most derived table is searched first and the first match wins, so an entry in a derived
// class hides the same message, code and id in a base class.
const MessageMapEntry *CWnd::FindEntry(UINT message, UINT code, UINT id) const
{
    for (const MessageMap *map = GetMessageMap(); map; map = map->base)
        for (const MessageMapEntry *entry = map->entries; entry->message; ++entry)
            if (entry->message == message && entry->code == code && entry->id == id) return entry;
    return nullptr;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) return OnCommand(wParam, lParam) != FALSE;
    const MessageMapEntry *entry = FindEntry(message, 0, 0);
    if (!entry) return false;
    switch (entry->signature) {
    // The handler must be cast back to the type it had before MESSAGE_HANDLER_CAST stored it; a
    // call through any other member type is undefined.
    case MessageSignature::Size:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, int, int)>(entry->handler))(
            static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case MessageSignature::Mouse: {
        // The casts to short keep the sign. While the mouse is captured, a point 5 pixels left of
        // the window arrives as 0xFFFB and must become -5, not 65531.
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        (this->*reinterpret_cast<void (CWnd::*)(UINT, POINT)>(entry->handler))(static_cast<UINT>(wParam), point);
        break;
    }
    case MessageSignature::Command:
        (this->*entry->handler)();
        break;
    }
    return true;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The high word is the notification code and the low word the control: wParam 0x000003F9 gives
    // code 0 (BN_CLICKED) and id 1017.
    const MessageMapEntry *entry = FindEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    if (!entry || entry->signature != MessageSignature::Command) return FALSE;
    (this->*entry->handler)();
    return TRUE;
}

LRESULT CWnd::Default()
{
    // This only leaves a mark for whoever called the handler; the 0 returned is not the result of
    // the system's processing.
    m_bDefaultWanted = true;
    return 0;
}
