// The status bar as a real status window inside a dialog.
#include <gtest/gtest.h>

#include "classlib/cstatusbar.h"

#include <commctrl.h>

#include "dialog_driver.h"
#include "test_panel.h"
#include "test_window.h"

namespace {

// Checks a status bar created inside a running modal dialog. The step builds the bar, sets its
// panes and copies texts, pane edges and position into locals of the test, which are compared
// after the dialog has closed. PaneText reads a pane from the control itself, so the test sees
// what the window holds and not what the class remembers.
std::string PaneText(HWND bar, int pane)
{
    char buffer[256] = {};
    SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

}  // namespace

TEST(StatusBarTest, PanesHaveTheirTextsAndWidthsAtTheBottomOfTheParent)
{
    UseProgramResources();
    CDialogDriver driver;
    CTestModal dialog;
    std::vector<int> edges;
    std::vector<std::string> texts;
    RECT client = {}, bar = {};
    UINT id = 0;
    driver.Then("Modal Test", [&](HWND window) {
        CWnd parent;
        parent.Attach(window);
        CStatusBar status;
        ASSERT_TRUE(status.Create(&parent));
        const UINT indicators[] = {IDS_PANE_FIRST, IDS_PANE_SECOND};
        status.SetIndicators(indicators, 2);
        texts = {PaneText(status, 0), PaneText(status, 1)};
        GetClientRect(window, &client);
        // The first pane takes all but 100 pixels and the second stretches over the rest. With a
        // client width of 300 the first edge lies at 200.
        status.SetPaneInfo(0, IDS_PANE_FIRST, SBPS_NORMAL, client.right - 100);
        status.SetPaneInfo(1, IDS_PANE_SECOND, SBPS_STRETCH, 0);
        // The bar is moved to the parent's bottom edge here, so its rectangle is measured only
        // afterwards.
        parent.RepositionBars();
        status.SetPaneText(1, "Lines : 3");
        texts.push_back(PaneText(status, 1));
        int parts[4] = {};
        // The reply is the number of panes, and parts receives their right edges. An edge of -1
        // means the pane runs to the bar's right border.
        const int count = static_cast<int>(SendMessageA(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)));
        edges.assign(parts, parts + count);
        GetWindowRect(status, &bar);
        // The rectangle comes in screen coordinates and is converted to the dialog's, so it can be
        // compared with the client area.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&bar), 2);
        id = GetDlgCtrlID(status);
        EXPECT_TRUE(IsWindowVisible(status));
        // The dialog's window belongs to the CTestModal object, so the wrapper lets go of it
        // first.
        parent.Detach();
        CDialogDriver::Click(window, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(texts, (std::vector<std::string>{"First", "Second", "Lines : 3"}));
    EXPECT_EQ(edges, (std::vector<int>{client.right - 100, -1}));
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(id, AFX_IDW_STATUS_BAR);
}
