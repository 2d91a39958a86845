// Dialog data exchange and validation: a dialog's DoDataExchange lists, one
// call per control, how a field and a control exchange their value. The
// same list runs in both directions: loading writes the fields into the
// controls, saving reads the controls into the fields and validates them. A
// failed validation has shown its message, puts the focus on the control
// and stops the exchange: UpdateData answers FALSE and the dialog stays open.
#pragma once

#include "classlib/cstring.h"
#include "classlib/cwnd.h"

// Resource string of the library's maximum-characters message; %1 is the limit.
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 61716;

// One run of a dialog's exchange list.
class CDataExchange {
public:
    CDataExchange(CWnd *dialog, BOOL saveAndValidate);

    HWND PrepareCtrl(int id);      // the control id of the dialog, remembered as the last one
    HWND PrepareEditCtrl(int id);  // same, for an edit control (validations may limit it)
    [[noreturn]] void Fail();      // focus to the last control, then stops the exchange

    struct Failure {};             // what Fail throws; UpdateData catches it

    BOOL m_bSaveAndValidate;       // TRUE: controls to fields; FALSE: fields to controls
    CWnd *m_pDlgWnd;               // the dialog
    HWND m_hWndLastControl = nullptr;
    bool m_bEditLastControl = false;
};

void DDX_Text(CDataExchange *dx, int id, CString &value);  // window text
void DDX_Check(CDataExchange *dx, int id, int &value);     // check box: 0, 1 (2 indeterminate)
// Radio group starting at control id (the buttons up to the next group
// style): value is the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange *dx, int id, int &value);
void DDX_Control(CDataExchange *dx, int id, CWnd &control);  // binds the control's window to control

// At most count characters: limits the edit when loading, and when saving
// refuses a longer text with the library's message.
void DDV_MaxChars(CDataExchange *dx, const CString &value, int count);

// The library's message box: resource string id with %1 replaced by
// argument, captioned with the application's name, owned by owner.
void ShowLibraryMessage(HWND owner, UINT id, const char *argument);
