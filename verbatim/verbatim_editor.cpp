// CVerbatimEditor: status texts and layout.
#include "verbatim_editor.h"

#include <algorithm>

#include "classlib/ddx.h"
#include "resource.h"

namespace {

constexpr int MIN_WIDTH = 340;    // the window's outer size never goes below this
constexpr int MIN_HEIGHT = 200;
constexpr int LINES_PANE = 100;   // pixels left of the client width for the lines pane
constexpr int EDIT_TOP = 25;      // the edit's top edge
constexpr int EDIT_GAP = 10;      // between the edit and the buttons
constexpr int BUTTON_HEIGHT = 18;
constexpr int BAR_GAP = 4;        // between the buttons and the status bar

const UINT INDICATORS[] = {IDS_NB_CARACTERS, IDS_LINES};

}  // namespace

BEGIN_MESSAGE_MAP(CVerbatimEditor, CDialog)
    ON_WM_SIZE()
    ON_EN_UPDATE(IDC_VERBATIM_CODE, &CVerbatimEditor::OnCodeNotice)
    ON_EN_CHANGE(IDC_VERBATIM_CODE, &CVerbatimEditor::OnCodeNotice)
    ON_EN_SETFOCUS(IDC_VERBATIM_CODE, &CVerbatimEditor::OnCodeNotice)
END_MESSAGE_MAP()

CVerbatimEditor::CVerbatimEditor(CWnd *parent) : CDialog(IDD_VERBATIM_EDITOR, parent) {}

void CVerbatimEditor::DoDataExchange(CDataExchange *dx)
{
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_VERBATIM_CODE, m_editCode);
    DDX_Text(dx, IDC_VERBATIM_CODE, m_strCode);
    DDV_MaxChars(dx, m_strCode, VERBATIM_MAX_CODE);
}

BOOL CVerbatimEditor::OnInitDialog()
{
    CDialog::OnInitDialog();  // the text into the edit, which is limited to 16384 characters
    m_wndStatusBar.Create(this);
    m_wndStatusBar.SetIndicators(INDICATORS, 2);
    // The template's buttons lie where the status bar now is: the controls
    // get the layout of every later size at once, so OK and Cancel show.
    LayOutControls();
    m_bLaidOut = true;
    const int length = m_editCode.GetWindowTextLength();
    m_editCode.SetSel(length, length);  // caret at the end, scrolled into view
    m_editCode.SetFocus();              // which shows the first status texts
    return FALSE;
}

// Line breaks are carriage return and line feed: two characters each.
void CVerbatimEditor::OnCodeNotice()
{
    if (!m_wndStatusBar.m_hWnd || !m_editCode.m_hWnd) return;
    CString text;
    text.Format("Nb : %05d cararacters", m_editCode.GetWindowTextLength());
    m_wndStatusBar.SetPaneText(0, text);
    text.Format("Lines : %d", m_editCode.GetLineCount());
    m_wndStatusBar.SetPaneText(1, text);
}

void CVerbatimEditor::OnSize(UINT, int, int)
{
    Default();
    if (!m_bLaidOut) return;
    RECT window;
    GetWindowRect(&window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // Only a real change of size: the nested size message then lays out.
    if (width < MIN_WIDTH || height < MIN_HEIGHT) {
        SetWindowPos(nullptr, 0, 0, width < MIN_WIDTH ? MIN_WIDTH : width, height < MIN_HEIGHT ? MIN_HEIGHT : height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    LayOutControls();
    RedrawWindow();
}

// The status bar first: OK and Cancel stand a little above it, whatever its
// height (its font's), and the edit takes what is left above them.
void CVerbatimEditor::LayOutControls()
{
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    m_wndStatusBar.SetPaneInfo(0, IDS_NB_CARACTERS, SBPS_NORMAL, w - LINES_PANE);
    m_wndStatusBar.SetPaneInfo(1, IDS_LINES, SBPS_STRETCH, 0);
    RepositionBars();
    RECT bar;
    m_wndStatusBar.GetWindowRect(&bar);
    const int buttonsTop = h - (bar.bottom - bar.top) - BAR_GAP - BUTTON_HEIGHT;
    m_editCode.MoveWindow(5, EDIT_TOP, w - 10, std::max(0, buttonsTop - EDIT_GAP - EDIT_TOP));
    m_btnOK.MoveWindow(w - 150, buttonsTop, 50, BUTTON_HEIGHT);
    m_btnCancel.MoveWindow(w - 80, buttonsTop, 50, BUTTON_HEIGHT);
}
