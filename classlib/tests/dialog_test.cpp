// Dialogs from templates, as modeless child panels and as modal dialogs,
// driven through their real controls.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "test_panel.h"
#include "test_window.h"

// Tests dialogs built from templates by working their controls and comparing windows, fields and
// return values. Each test gets a fresh host window and a driver. Panel tests create a CTestPanel
// inside the host and call UpdateData themselves. Modal tests must queue their step with Then
// before DoModal, because DoModal returns only when that step has ended the dialog. Message boxes
// raised by validation need no step and are checked afterwards in the driver's seen list.
BEGIN_MESSAGE_MAP(CTestPanel, CDialog)
    ON_BN_CLICKED(IDC_PUSH, &CTestPanel::OnPush)
    ON_EN_CHANGE(IDC_TEXT, &CTestPanel::OnTextChange)
END_MESSAGE_MAP()

namespace {

// The fixture's constructor builds the window and the driver before SetUp runs. A test must
// therefore not create a dialog from a template before SetUp has pointed the module state at this
// program.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { UseProgramResources(); }
    // Creates the panel's window as a child of the host's window.
    bool CreateInHost(CDialog &panel)
    {
        // Create wants a CWnd as parent, but the host is a bare handle. The wrapper borrows the
        // handle and must let go before it leaves scope, since CHostWindow destroys that window
        // itself.
        CWnd parent;
        parent.Attach(host.hwnd());
        const BOOL created = panel.Create(IDD_TEST_PANEL, &parent);
        parent.Detach();
        return created;
    }
    // Members are built in this order, so the host window is already up when the driver hooks the
    // thread, and the driver goes first at the end.
    CHostWindow host;
    CDialogDriver driver;
};

}  // namespace

TEST_F(DialogTest, ModelessPanelIsAnInvisibleChildWithItsFieldsShown)
{
    CTestPanel panel;
    ASSERT_TRUE(CreateInHost(panel));
    EXPECT_EQ(GetParent(panel.m_hWnd), host.hwnd());
    EXPECT_TRUE(GetWindowLongA(panel.m_hWnd, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(panel.m_hWnd));
    // The expected states follow from CTestPanel's initial values: "start" in the text, 1 for the
    // check box, 0 for the first solo button, -1 for an unchecked second one, and 2 for the third
    // button of the trio.
    EXPECT_EQ(CDialogDriver::Text(panel.GetDlgItem(IDC_TEXT)), "start");
    EXPECT_TRUE(CDialogDriver::Checked(panel, IDC_CHECK));
    EXPECT_TRUE(CDialogDriver::Checked(panel, IDC_SOLO_A));
    EXPECT_FALSE(CDialogDriver::Checked(panel, IDC_SOLO_B));
    EXPECT_FALSE(CDialogDriver::Checked(panel, IDC_TRIO_0));
    EXPECT_TRUE(CDialogDriver::Checked(panel, IDC_TRIO_2));
    // Equal handles show that m_edit is attached to the template's own edit control and not to a
    // second one.
    EXPECT_EQ(panel.m_edit.m_hWnd, panel.GetDlgItem(IDC_TEXT));  // bound control
    EXPECT_EQ(panel.m_edit.GetLimitText(), 10);                    // limited when loaded
}

TEST_F(DialogTest, ControlNotificationsReachTheirHandlers)
{
    CTestPanel panel;
    ASSERT_TRUE(CreateInHost(panel));
    // Filling the edit while the panel is created can already raise change notifications, so the
    // test counts from here instead of from 0.
    const int before = panel.changes;
    CDialogDriver::Type(panel, IDC_TEXT, "abc");
    EXPECT_EQ(panel.changes, before + 1);
    CDialogDriver::Click(panel, IDC_PUSH);
    CDialogDriver::Click(panel, IDC_PUSH);
    EXPECT_EQ(panel.pushes, 2);
    // The handlers only count, so m_text still holds "start" until this call reads the controls.
    EXPECT_TRUE(panel.UpdateData(TRUE));
    EXPECT_EQ(panel.m_text, CString("abc"));
}

TEST_F(DialogTest, SavingReadsEveryKindOfControl)
{
    CTestPanel panel;
    ASSERT_TRUE(CreateInHost(panel));
    // The three clicks take m_check from 1 to 0, m_soloB from -1 to 0 and m_trio from 2 to 1,
    // while m_soloA stays 0. Each field that was clicked thus proves it was really read.
    CDialogDriver::Click(panel, IDC_CHECK);   // unchecks
    CDialogDriver::Click(panel, IDC_SOLO_B);  // a group of one: A stays checked
    CDialogDriver::Click(panel, IDC_TRIO_1);  // the group of three moves its check
    ASSERT_TRUE(panel.UpdateData(TRUE));
    EXPECT_EQ(panel.m_check, 0);
    EXPECT_EQ(panel.m_soloA, 0);
    EXPECT_EQ(panel.m_soloB, 0);
    EXPECT_EQ(panel.m_trio, 1);
    // A radio field of -1 means no button of the group is checked, so writing it back has to clear
    // a button that is checked now.
    panel.m_soloA = -1;
    panel.m_trio = -1;
    panel.UpdateData(FALSE);
    EXPECT_FALSE(CDialogDriver::Checked(panel, IDC_SOLO_A));
    EXPECT_FALSE(CDialogDriver::Checked(panel, IDC_TRIO_0) || CDialogDriver::Checked(panel, IDC_TRIO_1) ||
                 CDialogDriver::Checked(panel, IDC_TRIO_2));
}

TEST_F(DialogTest, TypedTextStopsAtTheLimitButSetTextDoesNot)
{
    CTestPanel panel;
    ASSERT_TRUE(CreateInHost(panel));
    HWND edit = panel.GetDlgItem(IDC_TEXT);
    SetWindowTextA(edit, "");
    // Characters sent as WM_CHAR pass through the edit's own input handling, which applies the
    // limit: of the 15 sent, 10 stay. Setting the text as a whole bypasses the limit, so all 11
    // characters arrive below.
    for (int i = 0; i < 15; ++i) SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ(GetWindowTextLengthA(edit), 10);
    SetWindowTextA(edit, "0123456789A");
    EXPECT_EQ(GetWindowTextLengthA(edit), 11);
}

TEST_F(DialogTest, TooLongTextFailsSavingWithTheLibraryMessage)
{
    CTestPanel panel;
    ASSERT_TRUE(CreateInHost(panel));
    // Eleven characters are one more than DDV_MaxChars allows. Setting the text directly is the
    // way to get them past the edit's limit.
    SetWindowTextA(panel.GetDlgItem(IDC_TEXT), "0123456789A");
    panel.m_check = 7;  // fields after the failed one are not read
    EXPECT_FALSE(panel.UpdateData(TRUE));
    // The box has no step queued, so the driver recorded it and pressed OK, which let UpdateData
    // return.
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].text, "Geben Sie bitte nicht mehr als 10 Zeichen ein.");
    // The exchange copies the text before it checks the length, so the field already holds the
    // refused text. The check box comes later in the exchange and keeps its 7.
    EXPECT_EQ(panel.m_text, CString("0123456789A"));
    EXPECT_EQ(panel.m_check, 7);
    // Both start with values that differ from the expected 0 and 11, so a message that fills in
    // nothing fails the test.
    DWORD start = 1, end = 0;  // the refused text is selected for retyping
    SendMessageA(panel.GetDlgItem(IDC_TEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 11u);
}

TEST_F(DialogTest, ModalOkSavesTheFields)
{
    CTestModal dialog;
    dialog.m_text = "old";
    std::string shown;
    // The step runs inside DoModal, so capturing this test's locals by reference is valid. The
    // text is read before it is replaced, to show that the field reached the control.
    driver.Then("Modal Test", [&](HWND window) {
        shown = CDialogDriver::Text(GetDlgItem(window, IDC_TEXT));
        CDialogDriver::Type(window, IDC_TEXT, "new text");
        CDialogDriver::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "old");
    EXPECT_EQ(dialog.m_text, CString("new text"));
    // After DoModal the object no longer refers to a window, which is what lets it be run again.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(DialogTest, ModalCancelLeavesTheFields)
{
    CTestModal dialog;
    dialog.m_text = "old";
    driver.Then("Modal Test", [](HWND window) {
        CDialogDriver::Type(window, IDC_TEXT, "typed");
        // Text was typed before cancelling, so an exchange made on cancel would show up as "typed"
        // in the field.
        CDialogDriver::Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_text, CString("old"));
}

TEST_F(DialogTest, FailedValidationKeepsTheModalDialogOpen)
{
    CTestModal dialog;
    bool openAfterOk = false;
    driver.Then("Modal Test", [&](HWND window) {
        SetWindowTextA(GetDlgItem(window, IDC_TEXT), "0123456789ABC");
        // Thirteen characters make validation fail. Click returns only after the nested message
        // box has been closed, so the next line sees the dialog as the failed OK left it.
        CDialogDriver::Click(window, IDOK);  // the message box comes and goes inside
        openAfterOk = IsWindow(window) && IsWindowVisible(window);
        CDialogDriver::Type(window, IDC_TEXT, "short");
        CDialogDriver::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(openAfterOk);
    // The dialog itself was handed over first and the message box second, hence index 1 for the
    // text. The second OK passes validation and adds no entry.
    ASSERT_EQ(driver.seen.size(), 2u);
    EXPECT_EQ(driver.seen[1].text, "Geben Sie bitte nicht mehr als 10 Zeichen ein.");
    EXPECT_EQ(dialog.m_text, CString("short"));
}

TEST_F(DialogTest, TheSameDialogObjectRunsTwice)
{
    CTestModal dialog;
    for (const char *text : {"first", "second"}) {
        // Each round queues its own step, because a step is used up by one window. The captured
        // pointer refers to a string literal and stays valid.
        driver.Then("Modal Test", [text](HWND window) {
            CDialogDriver::Type(window, IDC_TEXT, text);
            CDialogDriver::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_text, CString(text));
    }
    // One initialisation for each run shows that the second DoModal built a new window.
    EXPECT_EQ(dialog.inits, 2);
}

TEST_F(DialogTest, ModalDialogWithoutOwnerBelongsToTheActiveWindow)
{
    // The dialog is given no parent, so the window that is active when DoModal starts decides the
    // owner.
    SetActiveWindow(host.hwnd());
    CTestModal dialog;
    // Both values start as the opposite of what is expected, so the test also fails if the step
    // does not run.
    HWND owner = nullptr;
    bool hostEnabled = true;
    driver.Then("Modal Test", [&](HWND window) {
        owner = GetWindow(window, GW_OWNER);
        hostEnabled = IsWindowEnabled(host.hwnd());
        CDialogDriver::Click(window, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(owner, host.hwnd());
    EXPECT_FALSE(hostEnabled);
    // The owner is disabled only while the dialog runs and must accept input again afterwards.
    EXPECT_TRUE(IsWindowEnabled(host.hwnd()));
}

TEST_F(DialogTest, DestroyingThePanelObjectDestroysItsWindow)
{
    // The handle is kept outside the inner block because the panel that held it is gone when it is
    // checked.
    HWND window;
    {
        CTestPanel panel;
        ASSERT_TRUE(CreateInHost(panel));
        window = panel.m_hWnd;
        EXPECT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}
