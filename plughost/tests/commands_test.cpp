// The commands as a user meets them: bad input gets a message and an exit
// code, message boxes are caught, misused callbacks are reported.
#include <map>
#include <sstream>

#include "msgbox_capture.h"
#include "test_support.h"

// These tests run plughost's commands through RunCommand and judge each run by its exit code, its
// two output texts and the files it leaves. A test writes its scene to a scratch file of its own,
// names that file in the arguments and then looks for pieces of text in m_out, m_err or the
// written file. Most checks are substring searches, so text around the expected piece may change
// freely. translate_of and stats_of turn a saved scene and a --stats report into values that can
// be compared. The last test calls CScene directly, without a command.
TEST(Commands, BadInputGetsAClearMessageAndAnExitCode)
{
    // In these rows code 2 goes with a command line that is wrong in itself, and code 1 with a
    // well-formed one that meets a bad scene, file or folder. Positions in the messages count from
    // 1: in the first row the stray brace is the 16th character, and in "AQ@=" the third character
    // is the bad one.
    struct {
        const char *scene;  // written to the scene file; null: no file
        std::vector<std::string> args;
        int code;
        const char *message;
    } const cases[] = {
        {"{ \"objects\": [ }", {"export"}, 1, "bad.json: not valid JSON: parse error at line 1, column 16"},
        {R"({"objects": [{"type": "Nope"}]})", {"export"}, 1, "objects[0]: no object type \"Nope\""},
        {R"({"objects": [{"type": "TestBox", "data": "AQ@="}]})", {"export"}, 1,
         "objects[0].data: not valid base64 (at character 3)"},
        {R"({"objects": [{"type": "TestRefuse"}]})", {"export"}, 1,
         "objects[0]: object Refuse1 (type TestRefuse): the plug-in made no object (fnCreate returned null)"},
        {R"({"objects": [{"type": "TestBox", "scale": "big"}]})", {"views"}, 1,
         "objects[0].scale: expected an array of three numbers"},
        {R"({"objects": [{"type": "TestBox", "colour": 1}]})", {"export"}, 1, "objects[0]: unknown field \"colour\""},
        {R"({"objects": [{"type": "TestBox", "name": "A"}, {"type": "TestBox", "name": "A"}]})", {"export"}, 1,
         "objects[1]: two objects or textures are named A"},
        {R"({"objects": [{"type": "TestBox", "texture": "Blue"}]})", {"export"}, 1, "no texture \"Blue\""},
        {R"({"objects": [{"type": "TestBox", "name": "my box"}]})", {"export"}, 1, "is not a POV-Ray identifier"},
        {R"({"objects": [{"type": "TestBox", "values": {"x": 1}}]})", {"export"}, 1, "\"x\" is not a control id"},
        {R"({"objects": [{"type": "TestBox", "translate": [1e400, 0, 0]}]})", {"save"}, 1,
         "not valid JSON: number overflow parsing '1e400'"},
        {R"({"format": "other"})", {"export"}, 1, "format: expected \"plughost-scene-1\""},
        {R"({"objects": [{"type": "TestBox"}], "objects": []})", {"save"}, 1,
         "bad.json: the key \"objects\" appears twice"},
        {R"({"objects": [{"type": "TestBox"}, {"type": "TestBox", "name": "A", "name": "B"}]})", {"save"}, 1,
         "bad.json: objects[1]: the key \"name\" appears twice"},
        {R"({"objects": [{"type": "TestBox", "values": {"101": 1, "101": 2}}]})", {"export"}, 1,
         "objects[0].values: the key \"101\" appears twice"},
        {R"({"camera": {"at": [[1], {"a": 1, "a": 1}]}})", {"export"}, 1, "camera.at[1]: the key \"a\" appears twice"},
        {R"([1, 2])", {"export"}, 1, "bad.json: expected an object"},
        {R"({"objects": []})", {"export", "--value", "Ghost:101=1"}, 1, "the scene has no object Ghost"},
        {R"({"objects": []})", {"export", "--plugins", "Z:\\no\\such\\folder"}, 1, "does not exist"},
        {R"({"objects": []})", {"render"}, 2, "render needs POV-Ray: name the command line that starts it with --povray"},
        {R"({"objects": []})", {"export", "--value", "101"}, 2, "--value wants [OBJECT:]ID=VALUE"},
        {R"({"objects": []})", {"export", "--width", "5"}, 2, "a picture size must be 16 to 8192"},
        {R"({"objects": []})", {"new"}, 2, "wrong number of arguments for new"},
        {R"({"objects": []})", {"new", "TestBox"}, 1, "exists already (--force replaces it)"},
        {R"({"objects": []})", {"new", "TestBox", "--count", "0"}, 2, "--count must be 1 to 100000, not 0"},
        {nullptr, {"export"}, 1, "cannot read"},
        {nullptr, {"frobnicate"}, 2, "unknown command frobnicate"},
        {nullptr, {"info", "--bogus"}, 2, "unknown option --bogus"},
    };
    const std::string path = ScratchFile("bad.json");
    for (const auto &c : cases) {
        // The row before may have left its file here; without this a row with a null scene would
        // read that one instead of finding none.
        RemoveFile(path);
        if (c.scene) WriteText(path, c.scene);
        std::vector<std::string> args = c.args;
        // The path goes right after the command name, so {"new", "TestBox"} becomes {"new", path,
        // "TestBox"}. Each row therefore needs at least the command name.
        args.insert(args.begin() + 1, path);
        // These two rows are about the command name and an option, so the scene path is taken out
        // again and cannot be what is complained about.
        if (c.args[0] == "frobnicate" || c.args[0] == "info") args.erase(args.begin() + 1);
        const CCommandResult result = RunCommand(args);
        EXPECT_EQ(result.m_code, c.code) << c.message << "\n" << result.m_err;
        EXPECT_NE(result.m_err.find(c.message), std::string::npos) << result.m_err;
    }
}

// One folder holds a plug-in that loads, a file that is no DLL Windows can load and a DLL that is
// no plug-in. Refused blocks and unusable files are listed, yet the command still succeeds.
TEST(Commands, InfoListsPluginsInterfacesAndTypes)
{
    const CCommandResult result = RunCommand({"info", "--plugins", TestFolder("plugins-mixed")});
    ASSERT_EQ(result.m_code, 0) << result.m_err;
    // Each piece is searched for on its own, so their order is not checked. Only a piece with a
    // newline inside it proves that two lines follow each other. The two files not used in the
    // last piece are garbage.dll and noexports.dll.
    for (const char *line : {
             "testplugin.dll: plughost test plug-in (info block 1103, 8 interfaces)\n",
             "  [0] object type, revision 107: connected\n",
             "      type \"TestBox\"  id 74657374626f7831  names \"TestBox%d\"  flags 0x00000a0e\n",
             "      fnCreate without argument; fnInit fnLoad fnSave",
             "      fnCreate with the block as argument;",
             "  [3] object type, revision 107: refused (-3: block too small)\n",
             "  [4] scene services, revision 210: connected\n      id 7465737473636e35  hooks: fnSceneNotify "
             "fnExportPhase\n",
             "  [5] auxiliary, revision 100: connected\n      id 7465737461757836  bound to object type "
             "74657374626f7831\n",
             "  [6] interface type 5, revision 500: unknown interface type; not connected\n",
             "garbage.dll: cannot be loaded (error 193",
             "noexports.dll: is not a plug-in",
             "  [7] object type, revision 113: connected\n      type \"TestPlain\"",
             "4 object types from 1 plug-in; 2 file(s) not used\n",
         })
        EXPECT_NE(result.m_out.find(line), std::string::npos) << line << "\nin:\n" << result.m_out;
}

TEST(Commands, MessageBoxesOfThePluginsAreCaught)
{
    const std::string path = ScratchFile("boxes.json");
    WriteText(path, R"({ "objects": [ { "type": "TestBox", "values": { "103": 2 } } ] })");
    // The capture must exist before the command runs and live until its boxes have been read.
    CMessageBoxCapture capture;
    const CCommandResult result = RunCommand({"export", path, "-o", ScratchFile("boxes.pov")});
    // A message box from a plug-in does not make the export fail.
    EXPECT_EQ(result.m_code, 0) << result.m_err;
    // ASSERT, not EXPECT: the lines below index both boxes.
    ASSERT_EQ(capture.Boxes().size(), 2u);
    EXPECT_EQ(capture.Boxes()[0].caption, "TestBox says");
    EXPECT_EQ(capture.Boxes()[1].text, "printing TestBox1");
}

TEST(Commands, MisusedCallbacksAreReportedAndIgnored)
{
    // Value 107 set to 1 makes the test plug-in misuse the host's callbacks while the export runs.
    const std::string path = ScratchFile("misuse.json");
    WriteText(path, R"({ "objects": [ { "type": "TestBox", "values": { "107": 1 } } ] })");
    const std::string pov = ScratchFile("misuse.pov");
    const CCommandResult result = RunCommand({"export", path, "-o", pov});
    // Misuse gives warnings on the error output, but the export still counts as a success.
    EXPECT_EQ(result.m_code, 0) << result.m_err;
    for (const char *warning : {"output was called outside an export request, or with another fileID; ignored",
                                "fnCloseList: list", "1 object list(s) were opened with fnOpenList and never closed"})
        EXPECT_NE(result.m_err.find(warning), std::string::npos) << result.m_err;
    // Text sent at the wrong time must not reach the file, while the object's regular text, looked
    // for next, must still be there.
    EXPECT_EQ(ReadText(pov).find("lost text"), std::string::npos);
    EXPECT_NE(ReadText(pov).find("// TestBox1\nbox"), std::string::npos);
}

TEST(Commands, NewLaysTheObjectsOutSideBySide)
{
    const std::string path = ScratchFile("new.json");
    // The first type is given by its name and the second by its id, which the output below shows
    // resolved to TestBox. --force is needed because an earlier run may have left new.json, and
    // new refuses to replace a file without it.
    const CCommandResult result = RunCommand({"new", path, "TestUnion", "74657374626f7831", "--force"});
    ASSERT_EQ(result.m_code, 0) << result.m_err;
    EXPECT_EQ(result.m_out, "new: wrote " + path + " with 2 objects\n  Union001 (TestUnion)\n  TestBox1 (TestBox)\n");
    const std::string text = ReadText(path);
    // These two searches show that both positions are in the file, not which object has which.
    EXPECT_NE(text.find("\"translate\": [1.0, 0.0, 0.0]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"translate\": [3.0, 0.0, 0.0]"), std::string::npos) << text;
}

TEST(Commands, InfoSaysWhereNightjarLooksForItsScripts)
{
    const std::string plugins = TestFolder("plugins");
    // The program folder is taken to be the parent of the plugins folder: everything before the
    // last backslash, so "C:\\x\\plugins" gives "C:\\x".
    const std::string program = plugins.substr(0, plugins.find_last_of('\\'));
    const CCommandResult nightjar = RunCommand({"info", "--plugins", TestFolder("plugins-nightjar")});
    ASSERT_EQ(nightjar.m_code, 0) << nightjar.m_err;
    // The elements of the braced list must all have one type, which is why the plain literal in
    // the middle is wrapped in std::string.
    for (const std::string &line : {
             "program folder: " + program + "\n",
             std::string("nightjar.dll: plughost test plug-in (info block 1103, 8 interfaces)\n  description: "),
             "  scripts: " + program + "\\Plugins (the Plugins folder beside plughost.exe, whatever --plugins says)",
         })
        EXPECT_NE(nightjar.m_out.find(line), std::string::npos) << line << "\nin:\n" << nightjar.m_out;
    // Without --plugins the program folder is still reported, but no plug-in in the default folder
    // brings a "scripts:" line.
    const CCommandResult other = RunCommand({"info"});
    EXPECT_NE(other.m_out.find("program folder: " + program + "\n"), std::string::npos) << other.m_out;
    EXPECT_EQ(other.m_out.find("scripts:"), std::string::npos) << other.m_out;
}

namespace {

// The "translate" of the named object in a scene file plughost wrote.
std::string translate_of(const std::string &scene, const std::string &name)
{
    // The closing quote is part of the search, so that TestBox1 does not match TestBox10 or
    // TestBox19.
    const size_t at = scene.find("\"name\": \"" + name + "\"");
    // This takes the first "translate" after the name, so it counts on each object being written
    // with its name first and with a translate of its own. If the name was not found, the search
    // starts at npos and finds nothing either.
    const size_t from = scene.find("\"translate\": [", at);
    if (at == std::string::npos || from == std::string::npos) return "(missing)";
    // 14 is the length of "translate": [ with its quotes, colon, blank and bracket, so begin is at
    // the first number.
    const size_t begin = from + 14;
    return scene.substr(begin, scene.find(']', begin) - begin);
}

// "stats: NAME COUNT" lines, in order.
std::vector<std::pair<std::string, unsigned long long>> stats_of(const std::string &out)
{
    // A vector instead of a map, so that the caller can check the order and would notice a name
    // listed twice.
    std::vector<std::pair<std::string, unsigned long long>> stats;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 7, "stats: ") != 0) continue;
        // The count follows the last blank. In "stats: fnOpenList 12" that blank is at 17, so the
        // name is the 10 characters from 7 on and the count is 12.
        const size_t blank = line.rfind(' ');
        stats.emplace_back(line.substr(7, blank - 7), std::stoull(line.substr(blank + 1)));
    }
    return stats;
}

}  // namespace

TEST(Commands, NewWithACountLaysTheObjectsOutInAGrid)
{
    const std::string path = ScratchFile("grid.json");
    const CCommandResult result = RunCommand({"new", path, "TestBox", "--count", "25", "--force"});
    ASSERT_EQ(result.m_code, 0) << result.m_err;
    EXPECT_NE(result.m_out.find("with 25 objects\n  TestBox1 (TestBox)\n"), std::string::npos) << result.m_out;
    // Only the first 20 names are printed, and the remaining 25 - 20 = 5 are counted.
    EXPECT_NE(result.m_out.find("  TestBox20 (TestBox)\n  ... and 5 more\n"), std::string::npos) << result.m_out;
    // Five columns and five rows, 1.5 apart: the box's edge and a gap of half of it.
    const std::string text = ReadText(path);
    // Objects fill a row along x before the next row starts along y. TestBox5 is in column 4, at 4
    // * 1.5 = 6; TestBox6 starts row 1, at y = 1.5; TestBox25 is in column 4 of row 4, at 6 and 6.
    const struct {
        const char *name, *translate;
    } cases[] = {{"TestBox1", "0.0, 0.0, 0.0"}, {"TestBox5", "6.0, 0.0, 0.0"}, {"TestBox6", "0.0, 1.5, 0.0"},
                 {"TestBox25", "6.0, 6.0, 0.0"}};
    for (const auto &c : cases) EXPECT_EQ(translate_of(text, c.name), c.translate) << c.name;
}

TEST(Commands, StatsCountEveryHostServiceAndRedrawsAreReported)
{
    const std::string path = ScratchFile("stats.json");
    WriteText(path, R"({ "objects": [ { "type": "TestBox" }, { "type": "TestUnion" } ] })");
    // Value 105 is set on TestBox1 alone, and it makes that object ask for one redraw; the counts
    // of 1 below rest on this.
    const CCommandResult result =
        RunCommand({"export", path, "-o", ScratchFile("stats.pov"), "--value", "TestBox1:105=1", "--stats"});
    ASSERT_EQ(result.m_code, 0) << result.m_err;
    EXPECT_NE(result.m_out.find("fnObjectChanged: TestBox1 code 12 (redraw), 1 call\n"), std::string::npos)
        << result.m_out;
    const auto stats = stats_of(result.m_out);
    // The services in the order in which the report lists them. A new host service needs its place
    // here, or the size check fails.
    const std::vector<std::string> names = {
        "fnGetAttributes", "fnGetObjectAttributes", "fnOpenList", "fnGetListItem", "fnCloseList",
        "fnGetTransforms", "fnObjectChanged", "fnInvalidate", "fnBrowseFile", "fnHostService148",
        "fnHostService164", "fnHostService168", "output", "streamIO", "addVertexEdge",
        "SetMeshSizes", "BeginFaces", "SetVertices", "SetNormals", "SetEdges", "AddFace"};
    // This must stop the test on a mismatch, because the loop below indexes stats by the length of
    // names.
    ASSERT_EQ(stats.size(), names.size()) << result.m_out;
    std::map<std::string, unsigned long long> count;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(stats[i].first, names[i]);
        count[stats[i].first] = stats[i].second;
    }
    EXPECT_EQ(count["fnObjectChanged"], 1u);
    EXPECT_EQ(count["fnInvalidate"], 1u);
    EXPECT_EQ(count["fnHostService148"], 1u);
    // A service that was not called is listed too, with 0.
    EXPECT_EQ(count["fnBrowseFile"], 0u);
    EXPECT_GT(count["fnOpenList"], 0u);
    // Each list that was opened must also have been closed, whatever their number.
    EXPECT_EQ(count["fnOpenList"], count["fnCloseList"]);
    EXPECT_GT(count["output"], 0u);

    // The same scene without --stats and without value 105: neither the counts nor a redraw may be
    // printed.
    const CCommandResult quiet = RunCommand({"export", path, "-o", ScratchFile("stats.pov")});
    EXPECT_EQ(quiet.m_out.find("stats: "), std::string::npos) << quiet.m_out;
    EXPECT_EQ(quiet.m_out.find("fnObjectChanged"), std::string::npos) << quiet.m_out;
}

TEST(Names, MadeFromThePatternWithoutUsingItAsAFormat)
{
    // The pattern may hold exactly one integer conversion; an empty name means it was refused.
    // Given to printf as it stands, "%s" would take the number for a pointer and "%n" would write
    // to memory. Characters an identifier cannot hold become underscores: in "P%%%x" with 255,
    // "%%" gives a percent sign and so "_", and "%x" gives "ff", together "P_ff". "%d" alone gives
    // "_7", since a name cannot start with a digit.
    struct {
        const char *pattern;
        int number;
        const char *name;
    } const cases[] = {
        {"Box%d", 7, "Box7"},      {"Verbatim%03d", 7, "Verbatim007"}, {"%d", 7, "_7"},
        {"Ob ject-%i", 12, "Ob_ject_12"}, {"P%%%x", 255, "P_ff"},      {"Box", 7, ""},
        {"%s%d", 7, ""},           {"%d%d", 7, ""},                    {"%n", 7, ""},
        {"%123d", 7, ""},          {"Box%", 7, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(CScene::FormatName(c.pattern, c.number), c.name) << c.pattern;
    EXPECT_TRUE(CScene::IsIdentifier("_Box_1"));
    for (const char *bad : {"", "1Box", "my box", "a-b"}) EXPECT_FALSE(CScene::IsIdentifier(bad)) << bad;
    // Length counts as well: these 128 characters are all valid, and the name is still refused.
    EXPECT_FALSE(CScene::IsIdentifier(std::string(128, 'a')));
}
