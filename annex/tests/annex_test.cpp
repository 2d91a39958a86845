// Annex as the host drives it: stored forms of every version, the export
// text of each case, the box as wireframe and as mesh, and the geometric
// answers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "annex_stored.h"
#include "test_host.h"

namespace {

// Drives the plug-in through its function table m_type as a host would. A test creates an
// instance, often from bytes made by stored(), calls one or more functions on it and destroys it
// at the end. Results are checked in three ways: by return values, by what the host callbacks
// wrote into g_record, and by saving the object again, which is how the tests see its fields. The
// corners below use six different magnitudes, so a mixed-up axis or corner shows in the result.
const double kLow[3] = {-1, -2, -3};
const double kHigh[3] = {4, 5, 6};

class Annex : public CPluginFixture {
protected:
    Annex() : CPluginFixture("annex.dll", 113, 210) {}
};

// The 56 bytes are version 4, a name length of 0, the first corner 0,0,0, the second corner 1,1,1
// (00 .. f0 3f is the little-endian double 1.0) and three option bytes of 0.
const char *kNewObject =
    "04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 f0 3f 00 00 00";

TEST_F(Annex, NewObjectStoresFiftySixBytes)
{
    Instance object = Create();
    EXPECT_EQ(Hex(SaveObject(m_type, object)), Hex(Bytes(kNewObject)));
    m_type->fnDestroy(object);
}

TEST_F(Annex, FileNameLengthAndCharactersFollowTheVersion)
{
    const double one[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
    // The 61 bytes are 1 for the version, 4 for the length, 5 for the name, 48 for the corners and
    // 3 for the options.
    const std::vector<uint8_t> data = stored(4, "a.inc", zero, one, {0, 0, 0});
    ASSERT_EQ(data.size(), 61u);
    Instance object = Create(&data);
    const std::vector<uint8_t> saved = SaveObject(m_type, object);
    EXPECT_EQ(Hex(saved), Hex(data));
    // The length is little-endian and counts the characters alone: after 63 ('c') no terminator
    // follows, the first corner starts at once.
    EXPECT_EQ(Hex(std::vector<uint8_t>(saved.begin(), saved.begin() + 10)), "04 05 00 00 00 61 2e 69 6e 63");
    m_type->fnDestroy(object);
}

TEST_F(Annex, EveryStoredVersionLoadsAndConsumesItsLength)
{
    // Version 1 ends after the corners, 2 adds one option byte, 3 a second and 4 a third; 5 and
    // 200 are read like 4. An option the version lacks is saved as 0. The middle byte is saved as
    // 0 even where 9 was loaded, while the last keeps its value, so 7 stays 7 and is not reduced
    // to 1.
    const struct {
        uint8_t version;
        std::vector<uint8_t> trailing;  // bytes after the corners
        size_t consumed;                // 53 + L .. 56 + L, L = 5
        const char *options;            // the saved option bytes (xform, reserved, no union)
    } cases[] = {
        {1, {}, 58, "00 00 00"},
        {2, {2}, 59, "02 00 00"},
        {3, {1, 9}, 60, "01 00 00"},
        {4, {2, 9, 1}, 61, "02 00 01"},
        {5, {0, 0, 7}, 61, "00 00 07"},
        {200, {3, 0, 0}, 61, "03 00 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        std::vector<uint8_t> data = stored(c.version, "b.inc", kLow, kHigh, c.trailing);
        // With this byte present, a load that takes one byte too many moves m_readAt past the
        // expected count instead of being stopped by the end of the data.
        data.push_back(0xAB);  // the next object's data: never read
        Instance object = Create(&data);
        EXPECT_EQ(g_record.m_readAt, c.consumed);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        // Every row is saved as version 4, including those loaded as 5 and 200.
        EXPECT_EQ(Hex(saved), Hex(stored(4, "b.inc", kLow, kHigh, Bytes(c.options))));
        m_type->fnDestroy(object);
    }
}

TEST_F(Annex, ZeroOrDamagedLengthKeepsTheFileName)
{
    const std::vector<uint8_t> named = stored(4, "keep.inc", kLow, kHigh, {0, 0, 0});
    // For each of these lengths the load goes straight on to the corners behind the length field,
    // so it reads 1 + 4 + 48 + 3 = 56 bytes.
    for (int32_t length : {0, -5, 0x7FFFFFFF}) {
        SCOPED_TRACE(length);
        Instance object = Create(&named);
        // The corners are swapped and two options set, so a load that gave up at the length would
        // leave the old values behind and fail the comparison.
        std::vector<uint8_t> data = stored(4, "", kHigh, kLow, {1, 0, 1});
        std::memcpy(data.data() + 1, &length, 4);
        LoadObject(m_type, object, data);
        EXPECT_EQ(g_record.m_readAt, 56u);
        EXPECT_EQ(Hex(SaveObject(m_type, object)), Hex(stored(4, "keep.inc", kHigh, kLow, {1, 0, 1})));
        m_type->fnDestroy(object);
    }
}

// A file-name length that runs past the data (cut data, a length one byte
// or megabytes too long) is a length of 0: the name keeps what it held
// before the load (empty for a new object) and is neither read as padding
// nor saved back as it, so the object's data cannot grow.
TEST_F(Annex, LengthPastTheDataKeepsTheFileName)
{
    const std::vector<uint8_t> named = stored(4, "keep.inc", kLow, kHigh, {0, 0, 0});
    // The lengths are little-endian: 06 00 00 00 asks for 6 characters with 5 left, 15 00 00 00
    // for 21 with 5 left, 00 00 00 01 for 16,777,216.
    const struct {
        const char *what;
        bool reports;        // the host says what it delivered (plughost)
        std::vector<uint8_t> data;
        bool wasNamed;       // loaded into an object named keep.inc, else into a new one
    } cases[] = {
        {"one byte past", true, Bytes("04 06 00 00 00 61 2e 69 6e 63"), true},
        {"cut in the name", true, Bytes("04 05 00 00 00 61 2e"), false},
        {"cut after the length", true, Bytes("04 05 00 00 00"), true},
        {"16 MiB, the longest", true, Bytes("04 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
         false},
        {"8 MiB past", true, Bytes("04 00 00 80 00 61"), true},
        {"no report, 16 bytes past", false, Bytes("04 15 00 00 00 61 2e 69 6e 63"), true},
        {"no report, 16 MiB", false, Bytes("04 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CReportingReads reports(c.reports);
        Instance object = Create(c.wasNamed ? &named : nullptr);
        LoadObject(m_type, object, c.data);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        // keep.inc has 8 characters, so the save takes 64 bytes, against 56 without a name. The
        // size is asserted first because the name is then cut out from offset 5, which must not
        // run past a shorter save.
        const size_t name = c.wasNamed ? 8 : 0;
        ASSERT_EQ(saved.size(), 56 + name);
        EXPECT_EQ(std::string(saved.begin() + 5, saved.begin() + 5 + name), c.wasNamed ? "keep.inc" : "");
        m_type->fnDestroy(object);
    }
}

// A scene file cut short anywhere: the load takes what is there, and the
// object saves consistently afterwards.
TEST_F(Annex, TruncatedDataLoadsWithoutHarm)
{
    const std::vector<uint8_t> whole = stored(4, "cut.inc", kLow, kHigh, {1, 0, 1});
    // The whole form has 63 bytes, which makes 64 loads, from no data at all to the complete
    // object. Just the last has known bytes to compare with; the others must get through load,
    // save and destroy.
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> data(whole.begin(), whole.begin() + length);
        Instance object = Create(&data);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        if (length == whole.size()) {
            EXPECT_EQ(Hex(saved), Hex(whole));
        }
        m_type->fnDestroy(object);
    }
}

TEST_F(Annex, InitResetsAllButTheFileName)
{
    // Corners and options start away from their defaults, so a field that fnInit left alone would
    // show in the save.
    const std::vector<uint8_t> data = stored(4, "x.inc", kLow, kHigh, {1, 0, 1});
    Instance object = Create(&data);
    m_type->fnInit(object);
    const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    EXPECT_EQ(Hex(SaveObject(m_type, object)), Hex(stored(4, "x.inc", zero, one, {0, 0, 0})));
    m_type->fnDestroy(object);
}

TEST_F(Annex, CopyTakesTheDataButNotTheState)
{
    const std::vector<uint8_t> data = stored(4, "c.inc", kLow, kHigh, {1, 0, 1});
    Instance source = Create(&data), copy = Create();
    // The source gets its state before the copy; otherwise there would be nothing to carry over
    // and the check on the copy's state would prove nothing.
    m_type->fnChangeState(source, 0, STATE_PRINTED | STATE_DECLARE);
    m_type->fnCopy(copy, source);
    EXPECT_EQ(Hex(SaveObject(m_type, copy)), Hex(data));
    EXPECT_EQ(m_type->fnChangeState(copy, 0xFFFFFFFF, 0), 0);
    m_type->fnDestroy(copy);
    m_type->fnDestroy(source);
}

TEST_F(Annex, ExportTextOfEveryCase)
{
    // State 1 selects the #declare form and 8 the reference to an object already written; in state
    // 9 the 8 wins. A nonzero noUnion overrides both and also drops the transform lines, so {1, 1,
    // 0} writes the include alone. The result is 1 in the rows whose text leaves a union open and
    // 0 where the text is complete.
    const struct {
        uint8_t xform, noUnion;
        uint32_t state;
        const char *expected;
        int32_t result;
    } cases[] = {
        {0, 0, 0, "union {  // Part1\n  #include \"part.inc\"\n", 1},
        {1, 0, 0, "union {  // Part1\n  #include \"part.inc\"\n  scale <1,1,-1>\n  rotate <90,0,0>\n", 1},
        {0, 0, 1, "#declare Part1 = union {\n  #include \"part.inc\"\n", 1},
        {1, 0, 1, "#declare Part1 = union {\n  #include \"part.inc\"\n  scale <1,1,-1>\n  rotate <90,0,0>\n", 1},
        {0, 0, 8, "  object { Part1 }\n", 0},
        {1, 0, 9, "  object { Part1 }\n", 0},
        {0, 1, 0, "#include \"part.inc\"\n", 0},
        {1, 1, 0, "#include \"part.inc\"\n", 0},
        {0, 1, 8, "#include \"part.inc\"\n", 0},
        {0, 2, 1, "#include \"part.inc\"\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const std::vector<uint8_t> data = stored(4, "part.inc", kLow, kHigh, {c.xform, 0, c.noUnion});
        Instance object = Create(&data);
        m_type->fnChangeState(object, 0, c.state);
        // Starts at a value no row expects, so a result that was never filled in fails.
        int32_t result = -1;
        EXPECT_EQ(PrintObject(m_type, object, "Part1", &result), c.expected);
        EXPECT_EQ(result, c.result);
        m_type->fnDestroy(object);
    }
}

TEST_F(Annex, PrintThenPostPrintGivesTheReferenceNextTime)
{
    const std::vector<uint8_t> data = stored(4, "p.inc", kLow, kHigh, {0, 0, 0});
    Instance object = Create(&data);
    m_type->fnChangeState(object, 0, STATE_DECLARE);
    EXPECT_EQ(PrintObject(m_type, object, "P"), "#declare P = union {\n  #include \"p.inc\"\n");
    EXPECT_EQ(m_type->fnPostPrint(object, nullptr, HostOutput), 0);
    // The same call on the same object now writes the reference, the form the table above gets
    // from state 8.
    EXPECT_EQ(PrintObject(m_type, object, "P"), "  object { P }\n");
    // Emptied so that the check below sees just what fnPrintAgain writes.
    g_record.m_output.clear();
    EXPECT_EQ(m_type->fnPrintAgain(object, nullptr, 0, HostOutput), 0);
    EXPECT_EQ(g_record.m_output, "");
    m_type->fnDestroy(object);
}

TEST_F(Annex, LongAndOddFileNamesReachTheExportWhole)
{
    // The first name has 3004 characters. The second would be damaged if it were used as a format
    // string, because of its %d and %s; its quotes are expected in the text unescaped.
    for (const std::string &name : {std::string(3000, 'f') + ".inc", std::string("with \"quotes\" and %d %s.inc")}) {
        const std::vector<uint8_t> data = stored(4, name, kLow, kHigh, {0, 0, 0});
        Instance object = Create(&data);
        EXPECT_EQ(PrintObject(m_type, object, "L"), "union {  // L\n  #include \"" + name + "\"\n");
        m_type->fnDestroy(object);
    }
}

std::string segments()
{
    // The default stream format prints whole numbers without decimals, and a space follows each
    // segment, the last one too; the expected strings depend on both.
    std::ostringstream text;
    for (const auto &s : g_record.m_segments)
        text << "(" << s[0] << "," << s[1] << "," << s[2] << ")-(" << s[3] << "," << s[4] << "," << s[5] << ") ";
    return text.str();
}

TEST_F(Annex, WireframeIsTheTwelveBoxEdgesInOrder)
{
    const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    // The order is four edges at the first corner's z, four at the second's, then the four that
    // join them. The second case shows that the corners are not sorted: with 1,1,1 given first,
    // drawing starts there.
    const struct {
        const double *c1, *c2;
        const char *expected;
    } cases[] = {
        {zero, one,
         "(0,0,0)-(1,0,0) (0,0,0)-(0,1,0) (1,0,0)-(1,1,0) (0,1,0)-(1,1,0) (0,0,1)-(1,0,1) (0,0,1)-(0,1,1) "
         "(1,0,1)-(1,1,1) (0,1,1)-(1,1,1) (0,0,0)-(0,0,1) (1,0,0)-(1,0,1) (0,1,0)-(0,1,1) (1,1,0)-(1,1,1) "},
        {one, zero,
         "(1,1,1)-(0,1,1) (1,1,1)-(1,0,1) (0,1,1)-(0,0,1) (1,0,1)-(0,0,1) (1,1,0)-(0,1,0) (1,1,0)-(1,0,0) "
         "(0,1,0)-(0,0,0) (1,0,0)-(0,0,0) (1,1,1)-(1,1,0) (0,1,1)-(0,1,0) (1,0,1)-(1,0,0) (0,0,1)-(0,0,0) "},
        {kLow, kHigh,
         "(-1,-2,-3)-(4,-2,-3) (-1,-2,-3)-(-1,5,-3) (4,-2,-3)-(4,5,-3) (-1,5,-3)-(4,5,-3) (-1,-2,6)-(4,-2,6) "
         "(-1,-2,6)-(-1,5,6) (4,-2,6)-(4,5,6) (-1,5,6)-(4,5,6) (-1,-2,-3)-(-1,-2,6) (4,-2,-3)-(4,-2,6) "
         "(-1,5,-3)-(-1,5,6) (4,5,-3)-(4,5,6) "},
    };
    for (const auto &c : cases) {
        const std::vector<uint8_t> data = stored(4, "w.inc", c.c1, c.c2, {0, 0, 0});
        Instance object = Create(&data);
        // Segments add up across calls, so each case needs an empty list.
        g_record.m_segments.clear();
        m_type->fnBuildLazyWireframe(object, nullptr, HostAddVertexEdge);
        EXPECT_EQ(segments(), c.expected);
        int32_t a = 0, b = 0;
        m_type->fnGetWireframeInfo(object, &a, &b);
        // The value does not fit a signed 32-bit integer, so both sides are compared as unsigned.
        EXPECT_EQ(static_cast<uint32_t>(a), 0x8FFFFFFEu);
        EXPECT_EQ(static_cast<uint32_t>(b), 0x8FFFFFFEu);
        m_type->fnDestroy(object);
    }
}

std::string face(int a, int b, int c, int d, int normal)
{
    // A record is 48 numbers long: the count 4, four vertices, the normal's index four times and
    // four times -1 make 13, and zeros fill places 13 to 47.
    std::string text = "face 4 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                       std::to_string(d);
    for (int i = 0; i < 4; ++i) text += " " + std::to_string(normal);
    text += " -1 -1 -1 -1";
    for (int i = 13; i < 48; ++i) text += " 0";
    return text;
}

TEST_F(Annex, MeshIsTheSolidBoxInTheFixedOrder)
{
    const std::vector<uint8_t> data = stored(4, "m.inc", kLow, kHigh, {0, 0, 0});
    Instance object = Create(&data);
    // A nonzero answer to a face does not stop the mesh: all six faces are still recorded, and 33
    // comes back from fnBuildMesh.
    g_record.m_addFaceAnswer = 33;
    MeshBuilderRecord builder = HostMeshBuilder();
    EXPECT_EQ(m_type->fnBuildMesh(object, 0, &builder), 33);
    // Vertices 0 to 3 lie at z = -3 and 4 to 7 at z = 6. Each face runs counter-clockwise seen
    // from outside, in agreement with its normal: from 3 to 2 to 1 the steps are (5,0,0) and
    // (0,-7,0), whose cross product (0,0,-35) points along normal 0. Reversing a face's order
    // would turn it inside out.
    const std::vector<std::string> expected = {
        "sizes 8 12 6 0",
        "vertices 8: -1 -2 -3 4 -2 -3 4 5 -3 -1 5 -3 -1 -2 6 4 -2 6 4 5 6 -1 5 6",
        "edges 12: 0 1 1 2 2 3 3 0 4 5 5 6 6 7 7 4 7 3 4 0 5 1 6 2",
        "normals 6: 0 0 -1 0 0 1 -1 0 0 1 0 0 0 -1 0 0 1 0",
        "faces 0 6",
        face(3, 2, 1, 0, 0),
        face(4, 5, 6, 7, 1),
        face(4, 7, 3, 0, 2),
        face(1, 2, 6, 5, 3),
        face(0, 1, 5, 4, 4),
        face(2, 3, 7, 6, 5),
    };
    EXPECT_EQ(g_record.m_mesh, expected);
    m_type->fnDestroy(object);
}

TEST_F(Annex, RefusedMeshSizesStopTheMesh)
{
    Instance object = Create();
    // Unlike the answer to a face, a nonzero answer to the sizes ends the build: it is returned
    // and no vertices follow.
    g_record.m_meshSizesAnswer = 5;
    MeshBuilderRecord builder = HostMeshBuilder();
    EXPECT_EQ(m_type->fnBuildMesh(object, 0, &builder), 5);
    EXPECT_EQ(g_record.m_mesh, std::vector<std::string>{"sizes 8 12 6 0"});
    m_type->fnDestroy(object);
}

TEST_F(Annex, BuilderWithoutAnOperationGetsNoCall)
{
    Instance object = Create();
    MeshBuilderRecord builder = HostMeshBuilder();
    // The missing operation must be noticed before the first call, since not even the sizes may be
    // recorded.
    builder.SetNormals = nullptr;
    EXPECT_EQ(m_type->fnBuildMesh(object, 0, &builder), -6);
    EXPECT_TRUE(g_record.m_mesh.empty());
    m_type->fnDestroy(object);
}

TEST_F(Annex, NoInsideNoTexture)
{
    Instance object = Create();
    // Starts nonzero so that the 0 must have been written. The point is the centre of a new
    // object's box, and still does not count as inside.
    int32_t inside = 7;
    double x = 0.5, y = 0.5, z = 0.5;
    m_type->fnGetInside(object, &x, &y, &z, &inside, 0);
    EXPECT_EQ(inside, 0);
    // The buffer holds text beforehand to show that the refused call leaves it alone.
    char name[16] = "same";
    EXPECT_EQ(m_type->fnGetTextureName(object, 0, name), -30);
    EXPECT_STREQ(name, "same");
    m_type->fnDestroy(object);
}

}  // namespace
