// Module misc: message boxes and the common error format.
#include <windows.h>

#include "core_fixture.h"
#include "misc.h"

namespace {

// Checks the message functions by calling them directly and comparing caption and text of the
// captured boxes. Formatted text is cut to a fixed length, errors get one common layout, and
// memory is shown as hexadecimal bytes.
class Messages : public CoreTest {};

TEST_F(Messages, FormatsIntoTheBoxAndCutsAt8191Characters)
{
    const std::string longText(10000, 'x');
    MSC_message_box("long", "%s", longText.c_str());
    MSC_message_box("formatted", "%d-%s-%.2f", 5, "x", 0.5);
    // Exactly at the limit, so nothing may be lost; the 10000 characters above lose 1809.
    MSC_message_box("exact", "%s", std::string(8191, 'y').c_str());
    const std::vector<CapturedBox> boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "long");
    EXPECT_EQ(boxes[0].text, std::string(8191, 'x'));
    EXPECT_EQ(boxes[1].text, "5-x-0.50");
    EXPECT_EQ(boxes[2].text, std::string(8191, 'y'));
}

TEST_F(Messages, ErrorsUseTheCommonFormat)
{
    MSC_error("OBJ_set_transforms", "object", 269, "scene->fnGetTransforms failed");
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "error: error in OBJ_set_transforms (object at 269):\n\nscene->fnGetTransforms failed"});
}

TEST_F(Messages, DumpMemShowsHexBytes)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    MSC_dump_mem(bytes, 3);
    MSC_dump_mem(bytes, 1);
    // No bytes still show a box, with an empty dump.
    MSC_dump_mem(bytes, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Memory dump: 0A FF 00", "Memory dump: 0A", "Memory dump: "}));
}

TEST_F(Messages, DumpMemReportsATextItCannotAllocate)
{
    const unsigned char byte = 0;
    // Only one byte exists behind the pointer, so the failure has to come before any byte is read.
    MSC_dump_mem(&byte, 0x7FFFFFFFu);  // three characters a byte do not fit 32 bits
    EXPECT_EQ(Boxes(), std::vector<std::string>{"error: error in MSC_dump_mem (misc at 37):\n\nmalloc error"});
}

TEST_F(Messages, ShowErrorNamesTheLastError)
{
    // Set directly before the call, because other system calls may replace the last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    MSC_show_error();
    const std::vector<CapturedBox> boxes = m_boxes.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "GetLastError");
    // The wording depends on the system's language, so it only has to be there.
    EXPECT_FALSE(boxes[0].text.empty());
}

}  // namespace
