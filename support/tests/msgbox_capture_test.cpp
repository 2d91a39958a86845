#include <gtest/gtest.h>
#include <windows.h>

#include "msgbox_capture.h"

TEST(MessageBoxCapture, RecordsCaptionAndTextAndCloses)
{
    CMessageBoxCapture capture;
    EXPECT_EQ(MessageBoxA(nullptr, "first\nline two", "Caption", MB_OK | MB_TASKMODAL), IDOK);
    MessageBoxA(nullptr, "", "empty", MB_OK);
    ASSERT_EQ(capture.Boxes().size(), 2u);
    EXPECT_EQ(capture.Boxes()[0].caption, "Caption");
    EXPECT_EQ(capture.Boxes()[0].text, "first\nline two");
    EXPECT_EQ(capture.Boxes()[1].caption, "empty");
    EXPECT_EQ(capture.Boxes()[1].text, "");
    EXPECT_EQ(capture.Take().size(), 2u);
    EXPECT_TRUE(capture.Boxes().empty());
}

namespace {

// A dialog with an unnamed label (id 0xFFFF), as plug-ins' dialogs have; a
// timer ends it with its own code unless something else closed it first.
INT_PTR CALLBACK labelled_dialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) SetTimer(dialog, 1, 300, nullptr);
    if (message == WM_TIMER) EndDialog(dialog, 77);
    return message == WM_INITDIALOG;
}

}  // namespace

TEST(MessageBoxCapture, LeavesDialogsThatAreNoMessageBoxes)
{
    alignas(4) WORD words[64] = {};
    auto *head = reinterpret_cast<DLGTEMPLATE *>(words);
    head->style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    head->cdit = 1;
    head->cx = 100;
    head->cy = 40;
    auto *item = reinterpret_cast<DLGITEMTEMPLATE *>(words + 12);  // after three empty texts, 4-aligned
    item->style = WS_CHILD | WS_VISIBLE;
    item->id = 0xFFFF;
    item->cx = 80;
    item->cy = 10;
    WORD *rest = reinterpret_cast<WORD *>(item + 1);
    rest[0] = 0xFFFF;
    rest[1] = 0x0082;  // static, empty text, no creation data
    CMessageBoxCapture capture;
    EXPECT_EQ(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), head, nullptr, labelled_dialog, 0), 77);
    EXPECT_TRUE(capture.Boxes().empty());
}
