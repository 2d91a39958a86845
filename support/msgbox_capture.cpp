/*
 * Reads and dismisses message boxes from inside their own message loop. The constructor puts a
 * hook on the thread; when a message box activates, the hook starts a timer on it, and the tick
 * reads caption and text, asks the observer for a prefix, stores the box in the thread's active
 * capture and posts OK.
 */
#include "msgbox_capture.h"

#include <windows.h>

#include <cstdio>

namespace {
thread_local CMessageBoxCapture *t_capture = nullptr;
// Shared by the captures of all threads, unlike t_capture.
CMessageBoxCapture::Observer g_observer = nullptr;
constexpr UINT_PTR READ_TIMER = 0x4D42;
}

struct CaptureHooks {
    // The box's text is put in only after it activates, so it is read on the
    // first timer tick of the box's own message loop, then the box is closed.
    static void CALLBACK OnTimer(HWND box, UINT, UINT_PTR id, DWORD)
    {
        // Window timers repeat, so it is stopped first and the box is recorded once.
        KillTimer(box, id);
        CapturedBox seen;
        char buffer[9000];
        GetWindowTextA(box, buffer, sizeof buffer);
        seen.caption = buffer;
        HWND text = GetDlgItem(box, 0xFFFF);
        if (text) {
            GetWindowTextA(text, buffer, sizeof buffer);
            seen.text = buffer;
        }
        if (t_capture) {
            const std::string prefix = g_observer ? g_observer(seen) : std::string();
            if (t_capture->m_echo)
                std::fprintf(stderr, "[message box] %s%s: %s\n", prefix.c_str(), seen.caption.c_str(),
                             seen.text.c_str());
            t_capture->m_boxes.push_back(seen);
        }
        // Posted rather than sent, so the box handles it after this callback returns.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }

    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE) {
            HWND window = reinterpret_cast<HWND>(wParam);
            if (CMessageBoxCapture::IsMessageBox(window)) SetTimer(window, READ_TIMER, 1, OnTimer);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

CMessageBoxCapture::CMessageBoxCapture(bool echo) : m_hook(nullptr), m_echo(echo)
{
    t_capture = this;
    m_hook = SetWindowsHookExA(WH_CBT, CaptureHooks::OnCbt, nullptr, GetCurrentThreadId());
}

CMessageBoxCapture::~CMessageBoxCapture()
{
    if (m_hook) UnhookWindowsHookEx(static_cast<HHOOK>(m_hook));
    // A capture constructed later on this thread may have taken the place; it is left alone.
    if (t_capture == this) t_capture = nullptr;
}

CMessageBoxCapture *CMessageBoxCapture::Active() { return t_capture; }

void CMessageBoxCapture::SetObserver(Observer observer) { g_observer = observer; }

bool CMessageBoxCapture::IsMessageBox(void *handle)
{
    HWND window = static_cast<HWND>(handle);
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0 || !GetDlgItem(window, 0xFFFF)) return false;
    // The system makes its boxes with its own module, or none.
    const HINSTANCE owner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    return !owner || owner == GetModuleHandleA("user32.dll");
}

std::vector<CapturedBox> CMessageBoxCapture::Take()
{
    std::vector<CapturedBox> taken;
    // The swap leaves m_boxes empty, so the next call returns only newer boxes.
    taken.swap(m_boxes);
    return taken;
}
