// Wireframes and meshes from the plug-ins, in scene space, and the pictures.
#include <cmath>

#include "canvas.h"
#include "geometry.h"
#include "test_support.h"
#include "views.h"

namespace {

// The tolerance is absolute and applies to each coordinate, so the residue of about 6e-17 that the
// cosine of 90 degrees leaves still counts as zero. A NaN coordinate makes its comparison false
// and fails the check.
bool near(const CVec3 &a, const CVec3 &b)
{
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

}  // namespace

TEST_F(HostTest, WireframesAndMeshesAreTakenIntoSceneSpace)
{
    CScene scene(m_plugins);
    CSceneObject moved;
    moved.m_translate[0] = 5;
    moved.m_scale[1] = 3;
    const CObjectGeometry box = CGeometry::Collect(AddNew(scene, "TestBox", moved), true);
    const CObjectGeometry ball = CGeometry::Collect(AddNew(scene, "TestUnion"), true);
    EXPECT_EQ(box.m_segments.size(), 12u);
    EXPECT_EQ(ball.m_segments.size(), 36u);
    // Relies on the segments keeping the order in which box_wireframe sends them: index 1 runs
    // from (1,0,0) to (1,1,0) at the default size of 1. Scaling y by 3 and then adding 5 to x
    // gives (6,3,0).
    EXPECT_TRUE(near(box.m_segments[1].b, {6, 3, 0}));  // (1,1,0) scaled and moved
    ASSERT_TRUE(box.m_mesh.m_built);
    // box_mesh returns the answer of its last AddFace call, or that of SetMeshSizes when it is not
    // zero.
    EXPECT_EQ(box.m_mesh.m_result, 0);
    EXPECT_EQ(box.m_mesh.m_vertices.size(), 8u);
    EXPECT_EQ(box.m_mesh.m_edges.size(), 12u);
    EXPECT_EQ(box.m_mesh.m_normals.size(), 6u);
    EXPECT_EQ(box.m_mesh.m_faces.size(), 6u);
    EXPECT_EQ(box.m_mesh.m_faceCount, 6);
    EXPECT_EQ(box.m_mesh.m_rejected, 0);
    // fill_type sets fnBuildMesh for the box type alone, so the union offers no mesh.
    EXPECT_FALSE(ball.m_mesh.m_built);
    // The moved box covers x 5 to 6, y 0 to 3 and z 0 to 1. The union's circles have points every
    // 30 degrees, which land on the axes, so its segments reach the full radius of 1 both ways.
    const CBox extent = CGeometry::Extent({box, ball});
    EXPECT_TRUE(near(extent.m_min, {-1, -1, -1}));
    EXPECT_TRUE(near(extent.m_max, {6, 3, 1}));
}

// The views turn objects the way the export's "rotate <-x,-y,-z>" does.
TEST(Geometry, TransformsAsTheExportWritesThem)
{
    // The fourth case also fixes the order: turning about Z first would end at (0,0,1). The last
    // shows scale before translation: x is 1 * 2 + 1 = 3, where the reverse order would give 4.
    struct {
        double scale[3], rotate[3], translate[3];
        CVec3 in, out;
    } const cases[] = {
        {{1, 1, 1}, {0, 0, 90}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {{1, 1, 1}, {90, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 1, 1}, {90, 0, 90}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // X first, then Z
        {{1, 1, 1}, {90, 0, 90}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {{2, 3, 4}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {3, 4, 5}},
    };
    for (const auto &c : cases) {
        CSceneObject object;
        for (int i = 0; i < 3; ++i) {
            object.m_scale[i] = c.scale[i];
            object.m_rotate[i] = c.rotate[i];
            object.m_translate[i] = c.translate[i];
        }
        const CVec3 out = CGeometry::Transform(object, c.in);
        EXPECT_TRUE(near(out, c.out)) << out.x << " " << out.y << " " << out.z;
    }
}

TEST(Views, CommandDrawsEveryObjectInFourViews)
{
    const std::string scene = ScratchFile("views.json");
    WriteText(scene, R"({ "objects": [ { "type": "TestBox" }, { "type": "TestUnion", "translate": [3, 0, 0] } ] })");
    const std::string svg = ScratchFile("views.svg");
    const CCommandResult result = RunCommand({"views", scene, "-o", svg, "--png"});
    ASSERT_EQ(result.m_code, 0) << result.m_err;
    EXPECT_NE(result.m_out.find("TestBox1 (TestBox): 12 segments, mesh of 8 vertices, 12 edges, 6 normals, 6 faces"),
              std::string::npos)
        << result.m_out;
    EXPECT_NE(result.m_out.find("Union001 (TestUnion): 36 segments, no mesh"), std::string::npos);
    const std::string text = ReadText(svg);
    // One path for each object in each view: 2 * 4.
    EXPECT_EQ(Count(text, "<path class=\"wire\""), 8u);
    size_t moves = 0;
    // Every segment starts with its own move, so the M commands inside the path data count the
    // segments: 4 * 48 = 192 over all views.
    for (size_t at = text.find("<path class=\"wire\""); at != std::string::npos;
         at = text.find("<path class=\"wire\"", at + 1)) {
        const size_t d = text.find(" d=\"", at) + 4;
        moves += Count(text.substr(d, text.find('"', d) - d), "M");
    }
    EXPECT_EQ(moves, 4 * (12 + 36u));
    // The box's six faces appear in every view, including those turned away from the viewer.
    EXPECT_EQ(Count(text, "<polygon class=\"face\""), 4 * 6u);
    EXPECT_EQ(Count(text, ">TestBox1</text>"), 4u + 1u);  // a label in each view and the legend
    for (const char *title : {"Top (from +Z)", "Front (from -Y)", "Side (from +X)", "Three-quarter"})
        EXPECT_NE(text.find(title), std::string::npos) << title;
    const std::string png = ReadText(ScratchFile("views.png"));
    // Must stop the test on failure, since substr throws when its start lies past the end.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(Canvas, SvgEscapesTextAndRasterDrawsInside)
{
    CSvgCanvas svg(100, 100);
    svg.Text(1, 2, "a<b & \"c\"", CColour(), 10, Anchor::Start);
    EXPECT_NE(svg.Document().find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos);
    CRasterCanvas raster(40, 30);
    raster.Line(-1e9, 5, 1e9, 5, CColour());  // far outside: cut to the picture, not looped over
    // Products of such coordinates overflow a double to infinity, so the fill has to cope with
    // that and still finish.
    raster.Polygon({{0, 0}, {1e300, 0}, {0, 1e300}}, CColour(), 0.5);
    EXPECT_FALSE(raster.Png().empty());
}
