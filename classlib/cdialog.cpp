// CDialog: both ways of creating the window share one dialog procedure that
// hands every message to the object's message maps.
#include "classlib/cdialog.h"

#include "classlib/ddx.h"
#include "classlib/module_state.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd *parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (!m_hWnd) return;
    // The object is half destroyed: no message may reach it any more.
    ::SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
    DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd *parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    ::CreateDialogParamA(GetResourceHandle(), MAKEINTRESOURCEA(templateId), parent ? parent->m_hWnd : nullptr,
                         DialogProc, reinterpret_cast<LPARAM>(this));
    return m_hWnd != nullptr;
}

// A modal dialog without a given owner belongs to the window that is active
// on this thread (the host's), so that window is disabled while it runs.
HWND CDialog::OwnerWindow() const
{
    if (m_pParentWnd && m_pParentWnd->m_hWnd) return m_pParentWnd->m_hWnd;
    HWND active = ::GetActiveWindow();
    return active ? ::GetAncestor(active, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal()
{
    m_bModal = true;
    const INT_PTR result = ::DialogBoxParamA(GetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), OwnerWindow(),
                                             DialogProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    return result;
}

void CDialog::EndDialog(int result)
{
    if (m_bModal && m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange *) {}

BOOL CDialog::UpdateData(BOOL save)
{
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure &) {
        return FALSE;
    }
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        CDialog *dialog = reinterpret_cast<CDialog *>(lParam);
        dialog->m_hWnd = window;
        ::SetWindowLongPtrA(window, DWLP_USER, lParam);
        try {
            return dialog->OnInitDialog();
        } catch (...) {
            return TRUE;
        }
    }
    CDialog *dialog = reinterpret_cast<CDialog *>(::GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    // No exception may leave into the system's message loop (the host's):
    // a handler that throws ends that message only.
    try {
        return dialog->Dispatch(message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

// TRUE tells the dialog manager the message is done; a handler that asked for
// Default() leaves it to the dialog manager as well.
INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool outer = m_bDefaultWanted;  // a handler may cause nested messages
    m_bDefaultWanted = false;
    const bool handled = OnWndMsg(message, wParam, lParam);
    const bool wantsDefault = m_bDefaultWanted;
    m_bDefaultWanted = outer;
    return handled && !wantsDefault;
}
