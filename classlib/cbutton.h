// A button of a dialog (push button, check box, radio button), bound with
// DDX_Control.
#pragma once

#include "classlib/cwnd.h"

// One button control; its check state goes through DDX_Check and DDX_Radio.
class CButton : public CWnd {};
