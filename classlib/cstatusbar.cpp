// CStatusBar over the common controls' status window.
#include "classlib/cstatusbar.h"

#include <commctrl.h>

#include "classlib/module_state.h"
#include "classlib/resources.h"

// Keeps the panes in m_panes and sends them to the system's status window whenever they change.
// Create makes the window; SetIndicators then replaces the whole list, with widths of 0, and
// SetPaneInfo gives each pane its style and width. Both end in ApplyPanes, which works out the
// layout anew, while SetPaneText sends a single text.
BOOL CStatusBar::Create(CWnd *parent, DWORD style, UINT id)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&classes);
    HWND owner = parent ? parent->m_hWnd : nullptr;
    // A parent that can be resized gets a size grip in the corner.
    if (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_THICKFRAME)) style |= SBARS_SIZEGRIP;
    HWND window = ::CreateWindowExA(0, STATUSCLASSNAMEA, "", style | WS_CHILD, 0, 0, 0, 0, owner,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                    GetModuleState()->m_hCurrentInstanceHandle, nullptr);
    return Attach(window);
}

BOOL CStatusBar::SetIndicators(const UINT *ids, int count)
{
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane = {ids[i], SBPS_NORMAL, 0, CString()};
        LoadStringResource(ids[i], pane.text);
        m_panes.push_back(pane);
    }
    ApplyPanes();
    return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount()) return;
    m_panes[index].id = id;
    m_panes[index].style = style;
    m_panes[index].width = width;
    ApplyPanes();
}

BOOL CStatusBar::SetPaneText(int index, const char *text)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    m_panes[index].text = text;
    return SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) != 0;
}

// The window wants each pane's right edge; a stretching pane gets the width
// of the bar less the fixed panes.
void CStatusBar::ApplyPanes()
{
    // Panes set before the window exists are just stored; Create does not send them.
    if (!m_hWnd || m_panes.empty()) return;
    RECT bar;
    GetClientRect(&bar);
    int fixed = 0;
    for (const Pane &pane : m_panes)
        if (!(pane.style & SBPS_STRETCH)) fixed += pane.width;
    // In a bar 400 wide with a stretching pane followed by fixed ones of 80 and 60, fixed is 140,
    // spare 260 and the edges 260, 340, 400. A bar narrower than its fixed panes gives a spare of
    // 0, never a negative width.
    const int spare = bar.right - fixed > 0 ? bar.right - fixed : 0;
    std::vector<int> edges;
    int edge = 0;
    for (const Pane &pane : m_panes) {
        edge += (pane.style & SBPS_STRETCH) ? spare : pane.width;
        edges.push_back(edge);
    }
    if (m_panes.back().style & SBPS_STRETCH) edges.back() = -1;  // to the window's right end
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < m_panes.size(); ++i)
        SendMessage(SB_SETTEXTA, i, reinterpret_cast<LPARAM>(m_panes[i].text.GetString()));
}
