// A status bar: the system's status window at the bottom of its parent,
// divided into panes, each with its own width and text.
#pragma once

#include <vector>

#include "classlib/cwnd.h"

constexpr UINT SBPS_NORMAL = 0x0000;       // pane of its own width
constexpr UINT SBPS_STRETCH = 0x08000000;  // pane taking what the others leave

// Status window with panes.
class CStatusBar : public CWnd {
public:
    // Creates the window as a child of parent, placed at its bottom edge.
    BOOL Create(CWnd *parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per entry; a pane's first text is the string resource of its id.
    BOOL SetIndicators(const UINT *ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);  // width in pixels
    BOOL SetPaneText(int index, const char *text);
    int GetCount() const { return static_cast<int>(m_panes.size()); }

private:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        CString text;
    };
    void ApplyPanes();  // hands the panes' right edges and texts to the window
    std::vector<Pane> m_panes;
};
