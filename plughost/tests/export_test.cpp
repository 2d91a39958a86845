// The export: its layout, the scene hooks' phases, the state bits and the
// declared objects with their references.
#include <algorithm>
#include <cstring>

#include "pov_export.h"
#include "test_support.h"

namespace {

// The fixture builds one scene with a texture and three objects, and each test exports it and
// examines what comes out. The text shows the order of the sections, the test plug-in's log shows
// which calls it got and with what state, and the line map shows who wrote each line. Names follow
// from the order of adding: the declared box is TestBox1, the textured and moved union is Union001
// and the plain box is TestBox2. Many expected texts below depend on that order.
class ExportTest : public HostTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the scene is built on m_plugins. TearDown goes the opposite
        // way and drops the scene before the base cleans up.
        HostTest::SetUp();
        m_scene = std::make_unique<CScene>(m_plugins);
        m_scene->AddTexture("Red", "pigment { color rgb <1,0,0> }");
        CSceneObject declared, open, plain;
        declared.m_declare = true;
        open.m_texture = "Red";
        // The export writes this 90 as -90: the expected text below has rotate <0,0,-90>.
        open.m_rotate[2] = 90;
        open.m_translate[0] = 4;
        AddNew(*m_scene, "TestBox", declared);
        AddNew(*m_scene, "TestUnion", open);
        AddNew(*m_scene, "TestBox", plain);
    }
    void TearDown() override
    {
        m_scene.reset();
        HostTest::TearDown();
    }

    std::string Export() { return CPovExporter::Export(*m_scene, CExportOptions()); }

    std::unique_ptr<CScene> m_scene;
};

}  // namespace

TEST_F(ExportTest, SectionsAndPhasesComeInTheirPlaces)
{
    // Textures come before phase 119, declared objects between 119 and 121, and the objects of the
    // scene between 121 and 122. The union's material and transformation stand inside its block,
    // before the closing brace.
    ExpectInOrder(Export(), {
        "#version 3.7;\n",
        "// phase 110 from the test plug-in\n",
        "global_settings", "camera {", "sky <0,0,1>", "right <-1.333333333,0,0>", "light_source",
        "#declare Red = material { texture { pigment { color rgb <1,0,0> } } }\n",
        "// phase 119 from the test plug-in\n",
        "#declare TestBox1 = object {\nbox {", "}\n}\n",
        "// phase 121 from the test plug-in\n",
        "  object { TestBox1 }\n",
        "union {  // Union001\n  sphere",
        "  material { Red }\n  scale <1,1,1>\n  rotate <0,0,-90>\n  translate <4,0,0>\n}\n",
        "// TestBox2\nbox {",
        "// phase 122 from the test plug-in\n",
    });
}

TEST_F(ExportTest, EveryExportStartsWithThePrintedMarksCleared)
{
    // The log is emptied before each export, so that each text compared below holds one export
    // only.
    ResetPluginLog();
    const std::string first = Export();
    const std::string log = PluginLog();
    ResetPluginLog();
    EXPECT_EQ(Export(), first);
    EXPECT_EQ(PluginLog(), log);
    // The keep mask fffffff7 clears only bit 8, the printed mark. TestBox1 starts at 1 for being
    // declared and is printed a second time with 1 + 8 = 9, which makes it write a reference
    // instead of its body. A mark left from the first export would show as a different state in
    // the second.
    ExpectInOrder(log, {
        "state TestBox1 keep=fffffff7 set=0 -> 1\n", "state Union001 keep=fffffff7 set=0 -> 0\n",
        "state TestBox2 keep=fffffff7 set=0 -> 0\n", "phase 110\n", "phase 119\n",
        "print TestBox1 state=1\n", "postprint TestBox1\n", "phase 121\n",
        "print TestBox1 state=9\n", "postprint TestBox1\n",
        "print Union001 state=0\n", "postprint Union001\n",
        "print TestBox2 state=0\n", "postprint TestBox2\n", "phase 122\n",
    });
}

TEST_F(ExportTest, ADeclaredObjectIsWrittenOnceAndReferencedAmongTheObjects)
{
    const std::string text = Export();
    EXPECT_EQ(Count(text, "#declare TestBox1 ="), 1u);
    EXPECT_EQ(Count(text, "object { TestBox1 }"), 1u);
    EXPECT_GT(text.find("object { TestBox1 }"), text.find("// phase 121"));
    // An object that is not declared has its name in the text once, in the comment of its block.
    EXPECT_EQ(Count(text, "Union001"), 1u);
}

TEST_F(ExportTest, TheCameraLooksAtTheMiddleOfTheScene)
{
    m_scene->RemoveAll();
    CSceneObject box;
    box.m_translate[0] = 10;
    box.m_scale[2] = 4;
    AddNew(*m_scene, "TestBox", box);
    // The box has edges of 1 from its origin. Moved by 10 it spans 10 to 11 in x, so the middle is
    // 10.5; y stays 0 to 1 and gives 0.5; z scaled by 4 spans 0 to 4 and gives 2.
    EXPECT_NE(Export().find("look_at <10.5,0.5,2>\n"), std::string::npos);
    // With m_set the scene's own camera is used instead of the computed one, so look_at is the
    // camera's untouched <0,0,0> and no longer the middle of the box.
    m_scene->m_camera.m_set = true;
    m_scene->m_camera.m_location[1] = -20;
    m_scene->m_camera.m_angle = 30;
    ExpectInOrder(Export(), {"location <0,-20,0>", "angle 30", "look_at <0,0,0>"});
}

// Each line of the export is told apart by who wrote it, so that a message
// about a line (POV-Ray's) can name the object.
TEST_F(ExportTest, TheLineMapNamesWhoWroteEachLine)
{
    CExportLines lines;
    CExportOptions options;
    // The options hold only a pointer, so lines must outlive the export that fills it.
    options.m_lines = &lines;
    const std::string text = CPovExporter::Export(*m_scene, options);
    const struct {
        const char *line;  // the start of a line of the export
        const char *writer;
    } cases[] = {
        {"#version 3.7;", "plughost"},
        {"// phase 110 from the test plug-in", "fnExportPhase 110 of the scene hooks"},
        {"#declare Red = material", "the scene file's texture Red"},
        {"#declare TestBox1 = object {", "fnPrint of TestBox1 (type TestBox)"},
        {"  object { TestBox1 }", "fnPrint of TestBox1 (type TestBox)"},  // the reference, in its second call
        {"union {  // Union001", "fnPrint of Union001 (type TestUnion)"},
        {"  rotate <0,0,-90>", "plughost, closing the block that fnPrint of Union001 (type TestUnion) opened"},
        {"// TestBox2", "fnPrint of TestBox2 (type TestBox)"},
        {"// phase 122 from the test plug-in", "fnExportPhase 122 of the scene hooks"},
    };
    std::vector<std::string> starts;  // each line's text; line n is starts[n - 1]
    // Each line is stored without its newline; the loop counts on the text ending with one.
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        starts.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    for (const auto &c : cases) {
        // The first line with this beginning is taken, so each text in the table must be long
        // enough to tell its line from earlier ones.
        const auto line = std::find_if(starts.begin(), starts.end(), [&](const std::string &s) {
            return s.compare(0, std::strlen(c.line), c.line) == 0;
        });
        ASSERT_NE(line, starts.end()) << c.line;
        // The map counts lines from 1 and the vector from 0, hence the + 1.
        const CExportLines::CPart *part = lines.Find(static_cast<size_t>(line - starts.begin()) + 1);
        ASSERT_NE(part, nullptr) << c.line;
        EXPECT_EQ(part->m_writer, c.writer) << c.line;
    }
    EXPECT_EQ(lines.Find(starts.size() + 1), nullptr) << "no line past the end";
    const CExportLines::CPart *last = lines.Find(starts.size());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(lines.Before(lines.Find(1)), nullptr);
    EXPECT_EQ(lines.Before(last)->m_last + 1, last->m_first) << "the parts follow each other";
}
