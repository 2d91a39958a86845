// The code editor (dialog 132): a modal, resizable window around one large
// edit holding the object's raw POV-Ray text (at most 16384 characters),
// with OK and Cancel and a status bar that counts characters and lines.
#pragma once

#include "classlib/cbutton.h"
#include "classlib/cdialog.h"
#include "classlib/cedit.h"
#include "classlib/cstatusbar.h"

// Most characters a Verbatim text may hold.
constexpr int VERBATIM_MAX_CODE = 16384;

// Modal editor of a Verbatim text.
class CVerbatimEditor : public CDialog {
public:
    explicit CVerbatimEditor(CWnd *parent = nullptr);  // template 132

    CString m_strCode;  // the text: set before DoModal, the edited text after OK

protected:
    BOOL OnInitDialog() override;  // status bar, caret at the end, focus on the text
    void DoDataExchange(CDataExchange *dx) override;
    void OnSize(UINT type, int cx, int cy);  // snaps to the minimum size and lays the controls out
    void OnCodeNotice();                     // the edit changed or got the focus: new status texts

    DECLARE_MESSAGE_MAP()

private:
    void LayOutControls();  // edit, buttons, pane widths and status bar placed for the client size
    CButton m_btnOK;
    CButton m_btnCancel;
    CEdit m_editCode;
    CStatusBar m_wndStatusBar;
    bool m_bLaidOut = false;  // the controls and the status bar exist
};
