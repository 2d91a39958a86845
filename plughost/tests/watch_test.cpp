// The watch command in-process: its command line, and one round of its
// commands reported as each command alone reports. That a change starts
// another round is checked end to end (tests/release.py, tests/workflow.py).
#include <cstdlib>
#include <regex>

#include "test_support.h"

namespace {

// PLUGHOST_WATCH_ROUNDS for the life of the object.
class CRounds {
public:
    // The commands run inside the test's own process, so a variable set in its environment is what
    // they read. The object has to be alive before RunCommand is called.
    explicit CRounds(const char *rounds) { _putenv_s("PLUGHOST_WATCH_ROUNDS", rounds); }
    // _putenv_s removes a variable when given an empty value, so the next test starts without a
    // limit, whatever was set before.
    ~CRounds() { _putenv_s("PLUGHOST_WATCH_ROUNDS", ""); }
};

// Each call writes the same file anew, so a test does not depend on what an earlier one left in
// it. The tests cut the five characters of ".json" off the returned path to name the files written
// beside the scene.
std::string box_scene()
{
    const std::string path = ScratchFile("watched.json");
    WriteText(path, R"({"objects": [{"type": "TestBox", "name": "Box"}]})");
    return path;
}

}  // namespace

TEST(Watch, WrongCommandLinesAreRefused)
{
    const std::string scene = box_scene();
    const std::string missing = ScratchFile("no-such-scene.json");
    // A file left under this name by an earlier run would turn the missing-scene case into a valid
    // one.
    RemoveFile(missing);
    struct {
        std::vector<std::string> args;
        int code;
        const char *message;
    } const cases[] = {
        {{"watch"}, 2, "watch needs a scene: plughost watch SCENE [COMMAND...]"},
        {{"watch", missing}, 1, "watch: no scene "},
        {{"watch", ScratchFile("")}, 1, "watch: no scene "},
        {{"watch", scene, "views", "watch"}, 2, "watch cannot watch a watch"},
        {{"watch", scene, "--bogus"}, 2, "unknown option --bogus"},
    };
    // With one round allowed, a command line accepted by mistake fails the checks below instead of
    // watching on.
    const CRounds once("1");
    for (const auto &c : cases) {
        const CCommandResult result = RunCommand(c.args);
        EXPECT_EQ(result.m_code, c.code) << c.message << "\n" << result.m_err;
        EXPECT_NE(result.m_err.find(c.message), std::string::npos) << result.m_err;
        // The heading of a round must be absent: the refusal has to come before the first round
        // starts.
        EXPECT_EQ(result.m_out.find("== watch"), std::string::npos) << result.m_out;
    }
}

TEST(Watch, ACommandLineACommandRefusesEndsTheWatch)
{
    const std::string scene = box_scene();
    const CRounds once("1");
    // Removed so that the outcome of render does not hang on the settings of the machine; here it
    // has to be refused just as the unknown word is.
    _putenv_s("PLUGHOST_POVRAY", "");
    for (const char *command : {"frobnicate", "render"}) {
        const CCommandResult result = RunCommand({"watch", scene, "views", command});
        EXPECT_EQ(result.m_code, 2) << command << "\n" << result.m_err;
        EXPECT_NE(result.m_out.find("views: wrote"), std::string::npos) << "the commands before it ran";
        EXPECT_NE(result.m_err.find(std::string("plughost: watch: stopped, since the command line of ") + command +
                                    " is wrong"),
                  std::string::npos)
            << result.m_err;
    }
}

TEST(Watch, ARoundRunsTheCommandsInOrderWithTheOptions)
{
    const std::string scene = box_scene();
    const CRounds once("1");
    const CCommandResult result = RunCommand({"watch", scene, "export", "check", "views", "--width", "320", "--height", "160"});
    EXPECT_EQ(result.m_code, 0) << result.m_err;
    EXPECT_TRUE(std::regex_search(result.m_out, std::regex("^== watch \\d\\d:\\d\\d:\\d\\d: export check views ")))
        << result.m_out;
    // The order matters as much as the texts: each command's report has to follow that of the
    // command named before it. The scene watched.json gives watched.pov.
    ExpectInOrder(result.m_out, {"export: wrote " + scene.substr(0, scene.size() - 5) + ".pov (1 objects)",
                                 "check: no plug-in of", "views: wrote", "  Box (TestBox): "});
    // 320 / 160 = 2, the width of the picture over its height, is the length expected of the
    // camera's right vector.
    EXPECT_NE(ReadText(scene.substr(0, scene.size() - 5) + ".pov").find("right <-2,0,0>"), std::string::npos)
        << "--width and --height reached the export's camera";
    EXPECT_EQ(Count(result.m_out, "== watch"), 1u) << "one round, and no wait after the last";
}

TEST(Watch, WithoutCommandsItDrawsTheViewsAsPng)
{
    const std::string scene = box_scene();
    const CRounds once("1");
    const CCommandResult result = RunCommand({"watch", scene});
    EXPECT_EQ(result.m_code, 0) << result.m_err;
    // This is the end of the round's heading; the line break right after the scene shows that
    // views was the only command put in.
    EXPECT_NE(result.m_out.find(": views " + scene + "\n"), std::string::npos) << result.m_out;
    EXPECT_NE(result.m_out.find("views: wrote " + scene.substr(0, scene.size() - 5) + ".views.png"), std::string::npos)
        << result.m_out;
}

TEST(Commands, VersionIsTheRelease)
{
    const CCommandResult result = RunCommand({"--version"});
    EXPECT_EQ(result.m_code, 0);
    // regex_match has to cover the whole output, so a word before the name or a second line fails
    // the test.
    EXPECT_TRUE(std::regex_match(result.m_out, std::regex("plughost \\d+\\.\\d+\\.\\d+\n"))) << result.m_out;
}
