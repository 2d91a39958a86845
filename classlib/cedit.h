// An edit control of a dialog, bound with DDX_Control.
#pragma once

#include "classlib/cwnd.h"

// Calls on one edit control.
class CEdit : public CWnd {
public:
    int GetLimitText() const { return static_cast<int>(SendMessage(EM_GETLIMITTEXT)); }
    void SetSel(int start, int end, BOOL noScroll = FALSE)  // selects start..end (caret at end)
    {
        SendMessage(EM_SETSEL, start, end);
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }  // 1 for no text
};
