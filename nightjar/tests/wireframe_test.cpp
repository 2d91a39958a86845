// Class Wireframe: the native line against a recording host, and the Lua
// shapes reduced to their segments.
#include "script_fixture.h"

#include <array>
#include <cmath>

namespace {

using Segment = std::array<double, 6>;

struct SegmentLog {
    std::vector<Segment> segments;
};

// The host's addVertexEdge: the object id is the log to record into.
void __stdcall RecordSegment(HostId objectID, const double *s)
{
    static_cast<SegmentLog *>(objectID)->segments.push_back({s[0], s[1], s[2], s[3], s[4], s[5]});
}

double Radians(double degrees)
{
    return degrees / 180 * 3.1415927;
}

class WireframeTest : public ScriptTest {
protected:
    // Runs the code with w bound to a fresh Wireframe drawing into m_log.
    bool Draw(const std::string &code)
    {
        m_log.segments.clear();
        const CLS_Bound wireframe = WRF_wireframe(RecordSegment, &m_log);
        SetGlobal("w", wireframe.Ref());
        return Run(code);
    }

    const std::vector<Segment> &Segments() const { return m_log.segments; }

    SegmentLog m_log;
};

TEST_F(WireframeTest, LineArgumentsDefaultsAndErrors)
{
    struct Case {
        const char *code;
        std::vector<Segment> segments;
        const char *error;  // part of the error text, or null when none is expected
    } cases[] = {
        {"w:line()", {{-1, -1, -1, 1, 1, 1}}, nullptr},
        {"w:line(0,0,0)", {{0, 0, 0, 1, 1, 1}}, nullptr},
        {"w:line(1,2,3,4,5,6,7)", {{1, 2, 3, 4, 5, 6}}, nullptr},
        {"w:line('2', ' 3 ', 1 < 2)", {{2, 3, 1, 1, 1, 1}}, nullptr},
        {"w:line(0,nil)", {}, "bad argument #2 to 'line' (number expected, got nil)"},
        {"w:line(0,0,0,0,0,1 > 2)", {}, "bad argument #6 to 'line' (number expected, got nil)"},
        {"w:line({})", {}, "bad argument #1 to 'line' (number expected, got table)"},
        {"w:line('x')", {}, "bad argument #1 to 'line'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Draw(c.code), c.error == nullptr);
        EXPECT_EQ(Segments(), c.segments);
        ExpectLuaError(c.error);
    }
}

TEST_F(WireframeTest, ShapeLineCounts)
{
    ASSERT_TRUE(Run("function plane(x, y) return x + 10 * y end"));
    struct Case {
        const char *code;
        size_t lines;
    } cases[] = {
        {"w:squareX(0,0,1,1,5)", 4},
        {"w:squareY(0,0,1,1,5)", 4},
        {"w:squareZ(0,0,1,1,5)", 4},
        {"w:cube(0,0,0,1,1,1)", 12},
        {"w:circleX(0,0,0,1)", 12},
        {"w:circleY(0,0,0,1)", 12},
        {"w:circleZ(0,0,0,1)", 12},
        {"w:circleZ(0,0,0,1,0,720)", 24},
        {"w:cylinderZ(0,0,0,1,1)", 36},
        {"w:sphere(0,0,0,1)", 396},
        {"w:heightField(0,1,2,0,1,2,plane)", 12},
        {"w:heightField(0,1,3,0,1,1,plane)", 3 * 1 * 2 + 3 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Draw(c.code));
        EXPECT_EQ(Segments().size(), c.lines);
    }
    EXPECT_TRUE(LuaErrors().empty());
}

// An arc visits its start, every multiple of 30 strictly between, and its end.
// (Compared to within 1e-12: this side computes with the x87's wider
// intermediates.)
TEST_F(WireframeTest, ArcStepping)
{
    struct Case {
        const char *code;
        std::vector<double> angles;  // the points visited, in order
    } cases[] = {
        {"w:circleZ(1,2,3,2)", {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360}},
        {"w:circleZ(1,2,3,2,45,100)", {45, 60, 90, 100}},
        {"w:circleZ(1,2,3,2,300,60)", {300, 330, 360, 390, 420}},
        {"w:circleZ(1,2,3,2,-45,45)", {-45, -30, 0, 30, 45}},
        {"w:circleZ(1,2,3,2,30,nil)", {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360}},
        {"w:circleZ(1,2,3,2,90,90)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(Draw(c.code));
        const size_t lines = c.angles.empty() ? 0 : c.angles.size() - 1;
        ASSERT_EQ(Segments().size(), lines);
        for (size_t k = 0; k < lines; k++) {
            const double a = Radians(c.angles[k]), b = Radians(c.angles[k + 1]);
            const Segment expected = {1 + 2 * std::cos(a), 2 + 2 * std::sin(a), 3,
                                      1 + 2 * std::cos(b), 2 + 2 * std::sin(b), 3};
            for (int i = 0; i < 6; i++) EXPECT_NEAR(Segments()[k][i], expected[i], 1e-12) << k;
        }
    }
    EXPECT_TRUE(LuaErrors().empty());
}

// Each circle lies in its own plane around the two other coordinates.
TEST_F(WireframeTest, CirclePlanes)
{
    const double c = std::cos(Radians(30)), s = std::sin(Radians(30));
    struct Case {
        const char *code;
        Segment first;
    } cases[] = {
        {"w:circleX(1,2,3,2)", {1, 4, 3, 1, 2 + 2 * c, 3 + 2 * s}},
        {"w:circleY(1,2,3,2)", {3, 2, 3, 1 + 2 * c, 2, 3 + 2 * s}},
        {"w:circleZ(1,2,3,2)", {3, 2, 3, 1 + 2 * c, 2 + 2 * s, 3}},
        {"w:circleZ(0,0,0,1)", {1, 0, 0, c, s, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_TRUE(Draw(k.code));
        ASSERT_FALSE(Segments().empty());
        for (int i = 0; i < 6; i++) EXPECT_NEAR(Segments()[0][i], k.first[i], 1e-12);
    }
}

TEST_F(WireframeTest, RectanglesAreOrderedFirst)
{
    EXPECT_TRUE(Draw("w:squareZ(0,0,1,1,5)"));
    const std::vector<Segment> ordered = Segments();
    EXPECT_TRUE(Draw("w:squareZ(1,1,0,0,5)"));
    EXPECT_EQ(Segments(), ordered);
    const std::vector<Segment> expected = {
        {0, 0, 5, 1, 0, 5}, {1, 0, 5, 1, 1, 5}, {1, 1, 5, 0, 1, 5}, {0, 1, 5, 0, 0, 5}};
    EXPECT_EQ(Segments(), expected);

    EXPECT_TRUE(Draw("w:cube(0,0,0,1,2,3)"));
    const std::vector<Segment> cube = Segments();
    EXPECT_TRUE(Draw("w:cube(1,2,3,0,0,0)"));
    EXPECT_EQ(Segments(), cube);
    ASSERT_EQ(cube.size(), 12u);
    EXPECT_EQ(cube[4], (Segment{0, 0, 3, 1, 0, 3}));  // the face at z1 after the one at z0
    EXPECT_EQ(cube[11], (Segment{0, 2, 0, 0, 2, 3}));  // the last edge along Z
}

// Heights come from f at each endpoint; the far edges close the grid.
TEST_F(WireframeTest, HeightFieldSegments)
{
    ASSERT_TRUE(Run("function plane(x, y) return x + 10 * y end"));
    EXPECT_TRUE(Draw("w:heightField(0,1,2,0,1,2,plane)"));
    const std::vector<Segment> expected = {
        {0, 0, 0, 0.5, 0, 0.5},       {0, 0, 0, 0, 0.5, 5},
        {0.5, 0, 0.5, 1, 0, 1},       {0.5, 0, 0.5, 0.5, 0.5, 5.5},
        {0, 0.5, 5, 0.5, 0.5, 5.5},   {0, 0.5, 5, 0, 1, 10},
        {0.5, 0.5, 5.5, 1, 0.5, 6},   {0.5, 0.5, 5.5, 0.5, 1, 10.5},
        {0, 1, 10, 0.5, 1, 10.5},     {0.5, 1, 10.5, 1, 1, 11},
        {1, 0, 1, 1, 0.5, 6},         {1, 0.5, 6, 1, 1, 11},
    };
    EXPECT_EQ(Segments(), expected);
}

// Errors inside a shape end the shape; what was drawn before stays drawn.
// Angles the stepping could never finish are refused instead of hanging the host.
TEST_F(WireframeTest, ShapeErrors)
{
    ASSERT_TRUE(Run("function nothing(x, y) end"));
    struct Case {
        const char *code;
        size_t lines;
        const char *error;
    } cases[] = {
        // The shapes check their arguments as line does, at the script's line.
        {"w:circleZ(0,0,nil,1)", 0, "test:1: bad argument #3 to 'circleZ' (number expected, got nil)"},
        {"w:cube({},0,0,1,1,1)", 0, "test:1: bad argument #1 to 'cube' (number expected, got table)"},
        {"w:squareX(0,0,1,1)", 0, "test:1: bad argument #5 to 'squareX' (number expected, got nil)"},
        {"w:circleX(0,0,0,1,'a')", 0, "test:1: bad argument #5 to 'circleX' (number expected, got string)"},
        {"w:circleX('0',0,0,'1',0,'x')", 0, "test:1: bad argument #6 to 'circleX' (number expected, got string)"},
        {"w:line() w:heightField(0,1,2,0,1,2,nothing)", 1, "bad argument #3 to 'line'"},
        {"w:circleZ(0,0,0,1,0,0/0)", 0, "arc angles"},
        {"w:circleZ(0,0,0,1,0,1/0)", 0, "arc angles"},
        {"w:circleZ(0,0,0,1,-1/0,0)", 0, "arc angles"},
        {"w:circleZ(0,0,0,1,1e300,0)", 0, "arc angles"},
        {"w:circleZ(0,0,0,1,0,1000001)", 0, "arc angles"},
        {"w:circleZ(0,0,0)", 0, "test:1: bad argument #4 to 'circleZ' (number expected, got nil)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(Draw(c.code));
        EXPECT_EQ(Segments().size(), c.lines);
        ExpectLuaError(c.error);
    }
}

// An instance a script made itself has no host to draw to.
TEST_F(WireframeTest, LineOnScriptMadeInstanceIsAnError)
{
    EXPECT_FALSE(Run("local w = new('Wireframe') w:line()"));
    const std::vector<std::string> errors = LuaErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line"), std::string::npos) << errors[0];
}

}  // namespace
