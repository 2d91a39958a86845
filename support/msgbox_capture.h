// Catches the message boxes a plug-in opens on this thread: records caption
// and text and closes each box, so that batch runs and tests never block on
// a box nobody can press. One capture may be active per thread.
#pragma once

#include <string>
#include <vector>

struct CapturedBox {
    std::string caption;
    std::string text;
};

class CMessageBoxCapture {
public:
    // Installs the hook on the calling thread; echo prints each box to stderr.
    explicit CMessageBoxCapture(bool echo = false);
    ~CMessageBoxCapture();
    CMessageBoxCapture(const CMessageBoxCapture &) = delete;
    CMessageBoxCapture &operator=(const CMessageBoxCapture &) = delete;

    // The boxes seen so far, oldest first.
    const std::vector<CapturedBox> &Boxes() const { return m_boxes; }
    // Hands the boxes seen so far to the caller and forgets them.
    std::vector<CapturedBox> Take();

    // The capture active on the calling thread, or null.
    static CMessageBoxCapture *Active();
    // Whether a window is a message box: the system's dialog with the text
    // item, made by the system itself. A plug-in's own dialog with an
    // unnamed label is none, so that it is left to whoever drives it.
    static bool IsMessageBox(void *window);

    // Told of every box a capture catches, before it is echoed; what it
    // returns goes before the caption in the echo (say, what was running).
    using Observer = std::string (*)(const CapturedBox &box);
    static void SetObserver(Observer observer);

private:
    friend struct CaptureHooks;
    void *m_hook;
    bool m_echo;
    std::vector<CapturedBox> m_boxes;
};
