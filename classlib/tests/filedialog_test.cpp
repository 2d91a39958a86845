// The open-file dialog, run modally and answered through its own controls.
#include <gtest/gtest.h>

#include "classlib/cfiledialog.h"
#include "dialog_driver.h"
#include "test_window.h"

namespace {

// Runs the system's open-file dialog and answers it through its own child controls, once with OK
// and once with Cancel. Each test sets a title on the dialog, queues a driver step for that title,
// and then calls DoModal, which runs the step.
constexpr int FILE_NAME_BOX = 0x47C;  // the dialog's file-name combo box
constexpr int FILE_TYPE_BOX = 0x470;  // its file-type list

// Each entry is a description and a pattern separated by a bar, and a double bar ends the list.
const char FILTER[] = "POV-Ray Includes (*.inc)|*.inc|All Files (*.*)|*.*||";

}  // namespace

TEST(FileDialogTest, ChosenFileComesBackAsFullPath)
{
    const std::string path = TempFile("classlib_pick.inc");
    CDialogDriver driver;
    CFileDialog dialog(TRUE, ".inc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FILTER);
    // The driver matches by caption, so this title must equal the one given to Then.
    dialog.m_ofn.lpstrTitle = "Pick Test";
    // The list's entries are collected during the step, because the control is gone once DoModal
    // returns.
    std::vector<std::string> types;
    driver.Then("Pick Test", [&](HWND window) {
        HWND list = GetDlgItem(window, FILE_TYPE_BOX);
        for (int i = 0; i < SendMessageA(list, CB_GETCOUNT, 0, 0); ++i) {
            char item[256] = {};
            SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            types.push_back(item);
        }
        // The full path is entered, so the result does not depend on the folder the dialog opens
        // in.
        SetWindowTextA(GetDlgItem(window, FILE_NAME_BOX), path.c_str());
        CDialogDriver::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), path);
    // Only the description halves of the filter appear in the list, two entries for its four
    // parts.
    EXPECT_EQ(types, (std::vector<std::string>{"POV-Ray Includes (*.inc)", "All Files (*.*)"}));
}

TEST(FileDialogTest, CancelGivesNoFile)
{
    CDialogDriver driver;
    CFileDialog dialog(TRUE, ".inc", nullptr, OFN_HIDEREADONLY, FILTER);
    dialog.m_ofn.lpstrTitle = "Pick Test";
    driver.Then("Pick Test", [](HWND window) { CDialogDriver::Click(window, IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(driver.Pending(), 0u);
}
