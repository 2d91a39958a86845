// The background render, with a stand-in for POV-Ray: a Linux shell script
// (started as the Linux povray is) that does what its scene file asks:
// draws, fails with POV-Ray's words, or takes its time. The real POV-Ray
// renders in plughost_cli and author_workflow.
#include <windows.h>

#include <sstream>

#include "files.h"
#include "pov_export.h"
#include "povray_render.h"
#include "test_support.h"

namespace {

const char *const kFakePovRay = R"(# Records its words and the process number, then does what the scene says.
for a; do case $a in +O*) out=${a#+O};; +I*) in=${a#+I};; esac; done
echo "$@" > words.txt
echo $$ > povray.pid
case $(cat "$in") in
  *sleep*) sleep 60 & echo $! > sleep.pid; wait;;
  *fail*) echo "Persistence of Vision(tm) Ray Tracer"; echo "  Input file: $in"
          echo "==== [Parsing...] =========="
          echo "File '$in' line 2: Parse Error: Expected 'object or directive', undeclared"
          echo " identifier 'oops' found instead"
          echo "Fatal error in parser: Cannot parse input."; echo "Render failed"; exit 1;;
  *) printf 'the new picture' > "$out";;
esac
)";

// A Windows path under wine's drive of the Linux root, as Linux names it.
std::string linux_path(const std::string &path)
{
    std::string unix = path.substr(2);
    for (char &c : unix) c = c == '\\' ? '/' : c;
    return unix;
}

// Whether a Linux process runs (a killed one may stay a moment as a zombie,
// until its parent or init collects it).
bool alive(const std::string &pid)
{
    const std::string stat = ReadText("Z:\\proc\\" + pid + "\\stat");
    const size_t state = stat.rfind(") ");
    return state != std::string::npos && stat.compare(state + 2, 1, "Z") != 0;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A quote and a space in the folder's name: every word is quoted for
        // both the Windows command line and the Linux shell.
        m_folder = ScratchFile("it's a render");
        CreateDirectoryA(m_folder.c_str(), nullptr);
        ASSERT_EQ(m_folder.compare(0, 3, "Z:\\"), 0) << "the tests run under wine from a Linux folder";
        WriteText(ScratchFile("fake-povray.sh"), kFakePovRay);
        m_request.m_povray = "/bin/sh " + linux_path(ScratchFile("fake-povray.sh"));
        m_request.m_scene = m_folder + "\\scene.pov";
        m_request.m_picture = m_folder + "\\scene.png";
        m_request.m_library = m_folder;
        m_request.m_width = 64;
        m_request.m_height = 48;
        WriteText(m_request.m_picture, "the old picture");
        for (const char *file : {"\\words.txt", "\\sleep.pid", "\\povray.pid"}) RemoveFile(m_folder + file);
    }

    // No part of a picture is left beside it.
    bool NoPartLeft() const { return !AnyFile(m_folder + "\\*.part*"); }

    std::string m_folder;
    CRenderRequest m_request;
};

}  // namespace

TEST_F(RenderTest, ADrawnPictureReplacesTheOldOneWithPovRaysSwitches)
{
    WriteText(m_request.m_scene, "sphere { 0, 1 }\n");
    CPovRayRender render;
    render.Start(m_request);
    const CRenderResult &result = render.Wait();
    EXPECT_TRUE(result.m_ok) << result.m_failure << "\n" << result.m_output;
    EXPECT_EQ(ReadText(m_request.m_picture), "the new picture");
    EXPECT_TRUE(NoPartLeft());
    const std::string words = ReadText(m_folder + "\\words.txt");
    ExpectInOrder(words, {"+Iscene.pov +O" + linux_path(m_folder) + "/scene.", ".part.png +L" + linux_path(m_folder),
                          " +W64 +H48 +FN -D +A0.3 Display=off -V\n"});
    EXPECT_FALSE(render.Running());
}

TEST_F(RenderTest, AFailureKeepsTheOldPictureAndSaysPovRaysErrors)
{
    WriteText(m_request.m_scene, "// fail\noops\n");
    CPovRayRender render;
    render.Start(m_request);
    const CRenderResult &result = render.Wait();
    EXPECT_FALSE(result.m_ok);
    EXPECT_EQ(result.m_failure, "exit code 1");
    EXPECT_EQ(ReadText(m_request.m_picture), "the old picture");
    EXPECT_TRUE(NoPartLeft());
    ASSERT_EQ(result.m_messages.size(), 3u) << result.m_output;
    EXPECT_EQ(result.m_messages[0].m_text,
              "Parse Error: Expected 'object or directive', undeclared identifier 'oops' found instead");
    EXPECT_EQ(result.m_messages[0].m_file, "scene.pov");
    EXPECT_EQ(result.m_messages[0].m_line, 2);
    EXPECT_EQ(result.m_messages[2].m_text, "Render failed");

    CExportLines lines;
    lines.Add(1, "fnPrint of Box1 (type Box)");
    lines.Add(1, "fnPrint of Oops1 (type Oops)");
    std::ostringstream explained;
    result.Explain(explained, &lines);
    ExpectInOrder(explained.str(), {
                                       "  " + m_request.m_scene +
                                           ":2: Parse Error: Expected 'object or directive', undeclared identifier",
                                       "\n    line 2: oops\n",
                                       "    written by fnPrint of Oops1 (type Oops) (line 2 of the export)\n",
                                       "  Fatal error in parser: Cannot parse input.\n  Render failed\n",
                                   });
}

TEST_F(RenderTest, ACancelledRenderEndsPovRayAndKeepsTheOldPicture)
{
    WriteText(m_request.m_scene, "// sleep\n");
    CPovRayRender render;
    render.Start(m_request);
    EXPECT_TRUE(render.Running()) << "the stand-in sleeps for a minute";
    // The process numbers of the stand-in and of what it started show that
    // they run; once cancelled, both are gone.
    std::string sleeping;
    for (int i = 0; i < 1000 && sleeping.empty(); ++i, Sleep(10)) sleeping = ReadText(m_folder + "\\sleep.pid");
    ASSERT_FALSE(sleeping.empty()) << "the stand-in started";
    std::vector<std::string> processes;
    for (std::string pid : {ReadText(m_folder + "\\povray.pid"), sleeping}) {
        processes.push_back(pid.substr(0, pid.find_first_of("\r\n")));
        EXPECT_TRUE(alive(processes.back()));
    }
    render.Cancel();
    EXPECT_FALSE(render.Running());
    EXPECT_TRUE(render.Result().m_cancelled);
    EXPECT_FALSE(render.Result().m_ok);
    // What the stand-in started ends with it, once the signal has reached it.
    for (const std::string &pid : processes) {
        for (int i = 0; i < 500 && alive(pid); ++i) Sleep(10);
        EXPECT_FALSE(alive(pid)) << "process " << pid << " was killed";
    }
    EXPECT_EQ(ReadText(m_request.m_picture), "the old picture");
    EXPECT_TRUE(NoPartLeft());
}

TEST_F(RenderTest, APovRayThatCannotRunFailsWithTheEndOfWhatItSaid)
{
    m_request.m_povray = "/no/such/povray";
    CPovRayRender render;
    render.Start(m_request);
    const CRenderResult &result = render.Wait();
    EXPECT_FALSE(result.m_ok);
    EXPECT_NE(result.m_failure, "exit code 0");
    ASSERT_EQ(result.m_messages.size(), 1u) << result.m_output;
    EXPECT_NE(result.m_messages[0].m_text.find("/no/such/povray"), std::string::npos) << result.m_messages[0].m_text;
    EXPECT_EQ(ReadText(m_request.m_picture), "the old picture");
}

// A Windows program as POV-Ray: its output and exit code come back through
// the process itself (wine's cmd stands in).
TEST_F(RenderTest, AWindowsProgramServesAsWell)
{
    m_request.m_povray = "cmd /c echo";
    CPovRayRender render;
    render.Start(m_request);
    const CRenderResult &result = render.Wait();
    EXPECT_FALSE(result.m_ok);
    EXPECT_EQ(result.m_failure, "it wrote no picture");
    ExpectInOrder(result.m_output, {"+Iscene.pov", "+O" + m_folder + "\\scene.", "+W64 +H48 +FN -D +A0.3",
                                    "+GA" + m_folder + "\\scene."});
    m_request.m_povray = "cmd /c exit 3";
    render.Start(m_request);
    EXPECT_EQ(render.Wait().m_failure, "exit code 3");
}

TEST(RenderMessages, TheBannerAndStatisticsAreLeftOutAndLinesJoined)
{
    const struct {
        const char *output;
        std::vector<std::string> messages;  // "FILE:LINE: TEXT" or "TEXT"
    } cases[] = {
        {"Persistence of Vision(tm) Ray Tracer\n  Warning Stream to console.......On\n"
         "==== [Parsing...] ====\n"
         "File 'a.pov' line 1: Possible Parse Error: Cannot find file 'x.inc',\n even after trying.\n"
         "File 'a.pov' line 1: Parse Error: Cannot open include file x.inc.\n"
         "Fatal error in parser: Cannot parse input.\r\nRender failed\n",
         {"a.pov:1: Possible Parse Error: Cannot find file 'x.inc', even after trying.",
          "a.pov:1: Parse Error: Cannot open include file x.inc.", "Fatal error in parser: Cannot parse input.",
          "Render failed"}},
        {"==== [Parsing...] ====\nParse Warning: no #version\n for compatibility.\n---------\n"
         "Parser Statistics\n---------\nFinite Objects:    1\n==== [Rendering...] ====\n"
         "Cannot create render state output file.\nPOV-Ray finished\n",
         {"Parse Warning: no #version for compatibility.", "Cannot create render state output file."}},
        {"Parse Error: before any rule, the whole output is read\n",
         {"Parse Error: before any rule, the whole output is read"}},
        {"==== [Parsing...] ====\nsomething else\n indented, no message's\n", {}},
        // A message file (+GA): the place on a line of its own, then the scene's lines around it.
        {"Parser Options\n  Input file: bad.pov\nFile: bad.pov  Line: 4\nFile Context (5 lines):\n#version 3.7;\nbox\n"
         "Parse Error: No matching } in 'sphere', box found instead\nRender failed\n",
         {"bad.pov:4: Parse Error: No matching } in 'sphere', box found instead", "Render failed"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> got;
        for (const CRenderMessage &m : CPovRayRender::Messages(c.output))
            got.push_back(m.m_file.empty() ? m.m_text : m.m_file + ":" + std::to_string(m.m_line) + ": " + m.m_text);
        EXPECT_EQ(got, c.messages) << c.output;
    }
}

TEST(RenderCommand, ThePovRayIsTheOptionsElseTheEnvironments)
{
    SetEnvironmentVariableA("PLUGHOST_POVRAY", nullptr);
    EXPECT_EQ(CPovRayRender::Command(""), "");
    _putenv("PLUGHOST_POVRAY=/usr/bin/povray");
    EXPECT_EQ(CPovRayRender::Command(""), "/usr/bin/povray");
    EXPECT_EQ(CPovRayRender::Command("C:\\POV-Ray\\bin\\pvengine.exe /EXIT"), "C:\\POV-Ray\\bin\\pvengine.exe /EXIT");
    _putenv("PLUGHOST_POVRAY=");
}
