// A button of a dialog (push button, check box, radio button), bound with
// DDX_Control.
#pragma once

#include "classlib/cwnd.h"

// Calls on one button control.
class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }  // BST_ value
    void SetCheck(int state) { SendMessage(BM_SETCHECK, state); }
};
