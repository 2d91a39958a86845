// Paths as plughost reads them: either slash divides, names compare in any case.
#include <gtest/gtest.h>

#include <windows.h>

#include "files.h"
#include "host_error.h"
#include "test_support.h"

TEST(FilesTest, PartsOfPaths)
{
    // A path with no slash has "." as its folder. ReplaceExtension cuts at the last dot of the
    // last part only and leaves the slashes as they were written, so a\b/c.tar.json becomes
    // a\b/c.tar.pov.
    const struct {
        const char *path, *name, *folder, *withPov;
    } cases[] = {
        {"C:\\scenes\\demo.json", "demo.json", "C:\\scenes", "C:\\scenes\\demo.pov"},
        {"scenes/demo.json", "demo.json", "scenes", "scenes/demo.pov"},
        {"demo", "demo", ".", "demo.pov"},
        {"my.scenes\\demo", "demo", "my.scenes", "my.scenes\\demo.pov"},  // a dot of the folder is no extension
        {"a\\b/c.tar.json", "c.tar.json", "a\\b", "a\\b/c.tar.pov"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CFiles::FileName(c.path), c.name) << c.path;
        EXPECT_EQ(CFiles::Folder(c.path), c.folder) << c.path;
        EXPECT_EQ(CFiles::ReplaceExtension(c.path, ".pov"), c.withPov) << c.path;
    }
}

TEST(FilesTest, NamesCompareInAnyCase)
{
    EXPECT_TRUE(CFiles::EndsWith("views.PNG", ".png"));
    EXPECT_TRUE(CFiles::EndsWith("views.png", ".PNG"));
    // The text is shorter than the ending, three characters against four, and the answer must be a
    // plain false.
    EXPECT_FALSE(CFiles::EndsWith("png", ".png"));
    EXPECT_TRUE(CFiles::SameName("NightJar.DLL", "nightjar.dll"));
    // SameName compares whole names, so a shared ending is not enough, as it would be for
    // EndsWith.
    EXPECT_FALSE(CFiles::SameName("xnightjar.dll", "nightjar.dll"));
}

TEST(FilesTest, WholeFilesAsBytes)
{
    const std::string path = ScratchFile("files_test.bin");
    // The length has to be given: built from the literal alone, the string would end at the zero
    // byte and hold four bytes, not six. The pair \r\n shows whether line ends are translated on
    // the way out or in.
    const std::string bytes("a\r\nb\0c", 6);
    CFiles::Write(path, bytes);
    EXPECT_EQ(CFiles::Read(path), bytes);
    EXPECT_TRUE(CFiles::Exists(path));
    EXPECT_FALSE(CFiles::IsFolder(path));
    EXPECT_TRUE(CFiles::IsFolder(CFiles::Folder(path)));
    RemoveFile(path);
    // A file that is gone must throw, so that a caller can tell it from an empty one.
    EXPECT_THROW(CFiles::Read(path), CHostError);
    EXPECT_THROW(CFiles::Write(TestFolder("no-such-folder") + "\\x.txt", "x"), CHostError);
}

// A plug-in may move the current folder (the standard open-file dialog
// does); plughost's relative paths still mean the folder it started in.
TEST(FilesTest, RelativePathsMeanTheStartFolderAfterTheCurrentFolderMoved)
{
    // D:a.json counts as absolute too, though Windows reads it from the current folder of drive D.
    for (const char *absolute : {"C:\\scenes\\a.json", "\\scenes\\a.json", "/scenes/a.json", "D:a.json"})
        EXPECT_EQ(CFiles::FromStartFolder(absolute), absolute);
    const std::string name = "files_test_start_folder.bin";
    const std::string inStartFolder = CFiles::FromStartFolder(name);
    ASSERT_EQ(CFiles::FileName(inStartFolder), name);
    ASSERT_EQ(inStartFolder[1], ':') << inStartFolder;

    char before[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
    const std::string elsewhere = CFiles::Folder(ScratchFile("x"));
    // If both folders were the same, the checks of inStart and inCurrent would look at one file
    // and contradict each other.
    ASSERT_NE(elsewhere, CFiles::Folder(inStartFolder));
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
    CFiles::Write(name, "kept");
    // Results are only gathered here and checked once the current folder is set back: a failed
    // ASSERT returns at once and would leave the later tests in the wrong folder.
    const bool inStart = GetFileAttributesA(inStartFolder.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool inCurrent = GetFileAttributesA((elsewhere + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool exists = CFiles::Exists(name);
    const std::string read = CFiles::Read(name);
    SetCurrentDirectoryA(before);
    RemoveFile(inStartFolder);
    EXPECT_TRUE(inStart);
    EXPECT_FALSE(inCurrent);
    EXPECT_TRUE(exists);
    EXPECT_EQ(read, "kept");
}
