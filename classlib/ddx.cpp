// Exchange functions and the maximum-characters validation.
#include "classlib/ddx.h"

#include <cstring>

#include "classlib/module_state.h"
#include "classlib/resources.h"
#include "classlib/winapp.h"

CDataExchange::CDataExchange(CWnd *dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

// Clearing the edit mark here keeps an earlier edit control from lending it to a later button,
// which Fail and DDV_MaxChars would then treat as an edit.
HWND CDataExchange::PrepareCtrl(int id)
{
    m_hWndLastControl = m_pDlgWnd->GetDlgItem(id);
    m_bEditLastControl = false;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    // PrepareCtrl clears the mark, so it has to run before the mark is set.
    PrepareCtrl(id);
    m_bEditLastControl = true;
    return m_hWndLastControl;
}

// The throw leaves the dialog's exchange list at this point: later controls are not read, while
// fields handled before it have already been stored.
void CDataExchange::Fail()
{
    if (m_hWndLastControl && m_bSaveAndValidate) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw Failure();
}

// PrepareEditCtrl also makes this edit the last control, which is what DDV_MaxChars acts on. The
// validation of a field must therefore follow its DDX_Text before another control is prepared.
void DDX_Text(CDataExchange *dx, int id, CString &value)
{
    CWnd control;
    control.Attach(dx->PrepareEditCtrl(id));
    if (dx->m_bSaveAndValidate)
        control.GetWindowText(value);
    else
        control.SetWindowText(value);
    control.Detach();
}

void DDX_Check(CDataExchange *dx, int id, int &value)
{
    HWND button = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(button, BM_GETCHECK, 0, 0));
    } else {
        // value is a reference, so the correction reaches the dialog's field too: a 7 becomes 0
        // there as well as on screen.
        if (value < 0 || value > 2) value = 0;  // no such state: shown unchecked
        ::SendMessageA(button, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

namespace {

bool IsRadioButton(HWND window)
{
    // The masked bits hold one number rather than separate flags, so the type is compared as a
    // whole.
    const LONG type = ::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

void DDX_Radio(CDataExchange *dx, int id, int &value)
{
    HWND button = dx->PrepareCtrl(id);
    // This stays -1 when no button of the group is checked. With three radio buttons and the
    // second checked, the loop sets 1.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    // The group: this button and the following ones up to the next group style.
    while (button) {
        if (IsRadioButton(button)) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            // Only radio buttons are counted, so a control of another type standing between them
            // does not shift the indexes.
            ++index;
        }
        button = ::GetWindow(button, GW_HWNDNEXT);
        // The group style is tested after stepping on, because the first button normally carries
        // it itself and would otherwise end the loop before its neighbours were reached.
        if (button && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP)) break;
    }
}

void DDX_Control(CDataExchange *dx, int id, CWnd &control)
{
    HWND window = dx->PrepareCtrl(id);
    // The exchange list runs several times for one dialog; from the second run on, the control is
    // already bound.
    if (control.m_hWnd == window) return;
    control.Detach();  // a window of an earlier run of the dialog is gone
    control.Attach(window);
}

void DDV_MaxChars(CDataExchange *dx, const CString &value, int count)
{
    if (!dx->m_bSaveAndValidate) {
        // The edit limit holds back typing but not text set by the program, so the length is still
        // checked when saving.
        if (dx->m_hWndLastControl && dx->m_bEditLastControl)
            ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    // The length is in bytes and the limit itself is allowed: with count 30, 30 bytes pass and 31
    // are refused.
    if (value.GetLength() <= count) return;
    CString number;
    number.Format("%d", count);
    // The message comes before Fail, which does not return; the focus then moves to the control
    // after the box has closed.
    ShowLibraryMessage(dx->m_pDlgWnd->m_hWnd, AFX_IDP_PARSE_STRING_SIZE, number);
    dx->Fail();
}

namespace {

// The application's name, or else the module's file name without its folder
// and extension.
CString MessageCaption()
{
    CWinApp *app = GetCurrentApp();
    if (app && !app->m_strAppName.IsEmpty()) return app->m_strAppName;
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(GetModuleState()->m_hCurrentInstanceHandle, path, sizeof path);
    const char *slash = std::strrchr(path, '\\');
    const char *name = slash ? slash + 1 : path;
    const char *dot = std::strrchr(name, '.');
    // Only the last extension is dropped: "panel.v2.dll" gives "panel.v2". A name whose only dot
    // comes first is kept whole, as cutting there would leave nothing.
    return dot && dot != name ? CString(name, static_cast<int>(dot - name)) : CString(name);
}

}  // namespace

void ShowLibraryMessage(HWND owner, UINT id, const char *argument)
{
    CString text;
    LoadStringResource(id, text);
    text.Replace("%1", argument);
    ::MessageBoxA(owner, text, MessageCaption(), MB_OK | MB_ICONEXCLAMATION);
}
