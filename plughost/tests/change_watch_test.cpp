// The change detector sees a file written, added and removed, in a watched
// folder and as a watched file, and nothing when nothing changed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "change_watch.h"
#include "test_support.h"

namespace {

bool has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(ChangeWatchTest, SeesWritesAdditionsAndRemovals)
{
    const std::string folder = ScratchFile("watched");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string script = folder + "\\a.lua", scene = ScratchFile("watched.json");
    WriteText(script, "x = 1");
    WriteText(scene, "{}");
    RemoveFile(folder + "\\b.lua");
    CChangeWatch watch({scene, folder});
    EXPECT_TRUE(watch.Poll().empty());

    WriteText(script, "x = 22");  // another size, whatever the clock's grain
    EXPECT_EQ(watch.Poll(), std::vector<std::string>{script});
    EXPECT_TRUE(watch.Poll().empty());

    WriteText(folder + "\\b.lua", "y = 2");
    EXPECT_TRUE(has(watch.Poll(), folder + "\\b.lua"));
    RemoveFile(folder + "\\b.lua");
    EXPECT_TRUE(has(watch.Poll(), folder + "\\b.lua"));

    WriteText(scene, "{ }");
    EXPECT_EQ(watch.WaitForChange(10, 1000), std::vector<std::string>{scene});
    EXPECT_TRUE(watch.WaitForChange(10, 50).empty());
}
