// A dialog from a template resource of the module, in one of two roles: a
// modeless child panel inside another window (Create), or a modal dialog
// that runs its own loop until OK or Cancel ends it (DoModal). Its messages
// reach the object through the message maps; its fields and controls are
// exchanged by DoDataExchange (see ddx.h).
#pragma once

#include "classlib/cwnd.h"

class CDataExchange;

// Dialog built from the dialog resource m_nIDTemplate.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd *parent = nullptr);
    ~CDialog() override;  // destroys a modeless window that is still open

    BOOL Create(UINT templateId, CWnd *parent = nullptr);  // modeless; FALSE when the window failed
    virtual INT_PTR DoModal();     // runs modally; the value given to EndDialog, -1 when it failed
    void EndDialog(int result);    // ends the modal loop with result (a modeless dialog stays)

    virtual BOOL OnInitDialog();   // fields to controls; TRUE: the system sets the focus
    virtual void OnOK();           // controls to fields; ends with IDOK when they pass validation
    virtual void OnCancel();       // ends with IDCANCEL, fields untouched

    // Exchanges fields and controls: save TRUE reads and validates the
    // controls, FALSE writes the fields into them. FALSE when a validation failed.
    BOOL UpdateData(BOOL save = TRUE);

    UINT m_nIDTemplate;            // dialog resource
    CWnd *m_pParentWnd;            // parent (modeless) or owner (modal); null: see DoModal

protected:
    virtual void DoDataExchange(CDataExchange *dx);  // the class's exchange calls; none here

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow() const;
    bool m_bModal = false;
};
