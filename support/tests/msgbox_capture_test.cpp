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
