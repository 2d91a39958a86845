/*
 * Operates modal dialogs for a test while the code under test is blocked inside them. A hook on
 * the current thread notices a dialog being activated and sets a timer on it; the timer, run by
 * the dialog's own message loop, records what is shown and runs the first queued step with that
 * caption. A message box without a step is answered with OK, while any other dialog without one
 * stays open. The driver must exist, with its steps queued, before the dialogs open.
 */
#include "dialog_driver.h"

namespace {
// The hook and timer callbacks carry no pointer of their own and reach the driver through this, so
// only one driver can be in use at a time.
CDialogDriver *g_driver = nullptr;
constexpr UINT_PTR DRIVE_TIMER = 0x4472;
}

CDialogDriver::CDialogDriver()
{
    g_driver = this;
    m_hook = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
}

CDialogDriver::~CDialogDriver()
{
    UnhookWindowsHookEx(m_hook);
    g_driver = nullptr;
}

// Steps with the same caption are used in the order they were queued, each of them once.
void CDialogDriver::Then(const std::string &caption, std::function<void(HWND)> action)
{
    m_steps.push_back({caption, std::move(action)});
}

LRESULT CALLBACK CDialogDriver::OnCbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        GetClassNameA(window, cls, sizeof cls);
        // Texts and controls are complete only once the window's loop runs.
        if (lstrcmpA(cls, "#32770") == 0) SetTimer(window, DRIVE_TIMER, 10, OnTimer);
    } else if (code == HCBT_DESTROYWND && g_driver) {
        g_driver->m_handled.erase(reinterpret_cast<HWND>(wParam));  // the handle may come again
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK CDialogDriver::OnTimer(HWND window, UINT, UINT_PTR id, DWORD)
{
    // Leaving while the window is still hidden keeps the timer running, so the next tick tries
    // again.
    if (!IsWindow(window)) return;
    // A modal dialog shows itself only once its loop first runs idle.
    if (!IsWindowVisible(window)) return;
    // Stopped before any action runs: an action may open another dialog, whose loop would deliver
    // further ticks for this window.
    KillTimer(window, id);
    // A window comes back active when a box it opened closes: it was handed over already.
    if (!g_driver || !g_driver->m_handled.insert(window).second) return;
    Seen seen = {Text(window), ""};
    HWND text = GetDlgItem(window, 0xFFFF);
    // The search for an edit field keeps an ordinary dialog that has a label and an OK button from
    // being taken for a message box.
    const bool messageBox = text && GetDlgItem(window, IDOK) && !FindWindowExA(window, nullptr, "Edit", nullptr);
    if (messageBox) seen.text = Text(text);
    g_driver->seen.push_back(seen);
    for (auto step = g_driver->m_steps.begin(); step != g_driver->m_steps.end(); ++step) {
        if (step->caption != seen.caption) continue;
        // The action is moved out and its step erased before it runs, since a dialog it opens
        // comes back here and changes m_steps, which would invalidate the iterator.
        auto action = std::move(step->action);
        g_driver->m_steps.erase(step);
        action(window);
        return;
    }
    // Posted rather than sent, so this callback returns before the box closes.
    if (messageBox) PostMessageA(window, WM_COMMAND, IDOK, 0);
}

// The click is sent, so if it opens a modal dialog this returns only after that dialog has closed.
void CDialogDriver::Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void CDialogDriver::Type(HWND dialog, int id, const char *text)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

bool CDialogDriver::Checked(HWND dialog, int id)
{
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string CDialogDriver::Text(HWND window)
{
    // A text longer than 19999 bytes is cut; the zeroed buffer gives an empty string when nothing
    // can be read.
    char buffer[20000] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}
