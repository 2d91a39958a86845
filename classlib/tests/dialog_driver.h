// Drives the modal windows a test opens: every dialog or message box that
// activates on this thread is handed, once it is shown, inside its own
// modal loop, to the next step whose caption matches. Message boxes without a
// matching step are recorded and closed with OK, so no test ever blocks.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CDialogDriver {
public:
    CDialogDriver();   // hooks this thread
    ~CDialogDriver();

    // The next window captioned caption gets action, which must end it (or
    // leave it to a later step).
    void Then(const std::string &caption, std::function<void(HWND)> action);

    struct Seen {
        std::string caption;
        std::string text;  // a message box's text, else empty
    };
    std::vector<Seen> seen;      // every window handed over (once each), oldest first
    size_t Pending() const { return m_steps.size(); }

    // Helpers for actions.
    static void Click(HWND dialog, int id);                 // presses the button like the user
    static void Type(HWND dialog, int id, const char *text);  // replaces the edit's text
    static std::string Text(HWND window);
    static bool Checked(HWND dialog, int id);               // the button shows a check

private:
    struct Step {
        std::string caption;
        std::function<void(HWND)> action;
    };
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnTimer(HWND window, UINT, UINT_PTR id, DWORD);
    HHOOK m_hook;
    std::deque<Step> m_steps;
    std::set<HWND> m_handled;  // every window is handed over once
};
