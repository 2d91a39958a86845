// The panel's window and message rules, through the test plug-in's panel
// inside a stand-in host window: real window messages, read back at the
// host's window and at the panel's edit.
#include <gtest/gtest.h>

#include "test_host.h"
#include "test_window.h"

namespace {

constexpr int EDIT_ID = 1001;  // the test panel's one edit

// Connects the plug-in by hand in the order info block, object type, scene services, and only then
// makes the panel, so that the tests start with a finished window and an empty mouse record.
class PanelRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_record.Reset();
        ASSERT_TRUE(m_plugin.Loaded());
        PluginInfo *info = nullptr;
        ASSERT_EQ(m_plugin.GetDLLInfo(&info), 1);
        m_type = m_plugin.ObjectType(0);
        ASSERT_NE(m_type, nullptr);
        ASSERT_NE(m_plugin.Scene(1, 204), nullptr);
        m_panel = m_type->fnCreatePanel(m_host.hwnd());
        // 32770 is the window class atom of Windows dialogs, so this finds the panel as the host
        // window's child dialog.
        m_window = FindWindowExA(m_host.hwnd(), nullptr, MAKEINTATOM(32770), nullptr);
        ASSERT_NE(m_window, nullptr);
        CHostWindow::mouse.clear();
    }
    void TearDown() override { m_type->fnFreePanel(m_panel); }

    CHostWindow m_host;
    // Declared after m_host, so it is destroyed first: the library is gone before the host window
    // is.
    CTestPlugin m_plugin{"testapp.dll"};
    ObjectTypeBlock *m_type = nullptr;
    void *m_panel = nullptr;
    HWND m_window = nullptr;
};

// What the edit receives as WM_COMMAND, seen through a subclass of it.
std::vector<std::pair<WPARAM, LPARAM>> g_editCommands;
// The edit's own procedure, needed to pass messages on and to take the subclass off again.
WNDPROC g_editProc = nullptr;
LRESULT CALLBACK RecordingEdit(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A control's notices go to its parent, so a WM_COMMAND arriving at the edit itself is the
    // panel's repeat.
    if (message == WM_COMMAND) g_editCommands.emplace_back(wParam, lParam);
    return CallWindowProcA(g_editProc, window, message, wParam, lParam);
}

}  // namespace

TEST_F(PanelRules, PanelIsAHiddenChildOfTheHostWindow)
{
    EXPECT_EQ(GetParent(m_window), m_host.hwnd());
    EXPECT_TRUE(GetWindowLongA(m_window, GWL_STYLE) & WS_CHILD);
    // The style bit is read because IsWindowVisible would also depend on the parent windows.
    EXPECT_FALSE(GetWindowLongA(m_window, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(PanelRules, MouseMessagesReachTheHostWindowOnceWithThePanelsPoint)
{
    const struct {
        UINT message;
        WPARAM flags;
        int x, y;
    } cases[] = {{WM_MOUSEMOVE, MK_SHIFT, 5, 7}, {WM_LBUTTONDOWN, MK_LBUTTON, 30, 2}, {WM_LBUTTONUP, 0, 0, 40}};
    for (const auto &c : cases) {
        CHostWindow::mouse.clear();
        SendMessageA(m_window, c.message, c.flags, MAKELPARAM(c.x, c.y));
        // Fatal on failure, because the lines below read element 0. Two entries would mean that
        // the panel's default processing passed the message on again.
        ASSERT_EQ(CHostWindow::mouse.size(), 1u) << c.message;
        EXPECT_EQ(CHostWindow::mouse[0].message, c.message);
        EXPECT_EQ(CHostWindow::mouse[0].wParam, c.flags);
        EXPECT_EQ(CHostWindow::mouse[0].lParam, MAKELPARAM(c.x, c.y));  // not converted
    }
}

TEST_F(PanelRules, LostFocusOfAnEditIsRepeatedToTheEdit)
{
    HWND edit = GetDlgItem(m_window, EDIT_ID);
    ShowWindow(m_window, SW_SHOW);
    SetFocus(edit);
    g_editCommands.clear();
    // The subclass goes in after the edit has the focus, so only the loss of focus is recorded.
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingEdit)));
    SetFocus(m_host.hwnd());
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // subclass in place.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
    ASSERT_EQ(g_editCommands.size(), 1u);
    EXPECT_EQ(g_editCommands[0].first, MAKEWPARAM(EDIT_ID, EN_KILLFOCUS));
    EXPECT_EQ(g_editCommands[0].second, reinterpret_cast<LPARAM>(edit));
}
