// Verbatim as the host drives it: stored data, the text written where the
// host prints the object, the located texts written at the export phases,
// and removal of objects the host reports gone.
#include <gtest/gtest.h>

#include <cstring>

#include "test_host.h"
#include "verbatim_stored.h"

namespace {

class Verbatim : public CPluginFixture {
protected:
    Verbatim() : CPluginFixture("verbatim.dll", 112, 204) {}

    // A new object, or one loaded from data, known to the host by name.
    Instance Create(const std::string &name, const std::vector<uint8_t> *data = nullptr)
    {
        Instance object = CPluginFixture::Create(data);
        g_record.m_names[object] = name;
        return object;
    }

    std::string Export(int32_t phase)
    {
        g_record.m_output.clear();
        g_record.m_outputIds.clear();
        EXPECT_EQ(m_scene->fnExportPhase(reinterpret_cast<HostId>(0xF11E), phase, HostOutput), 0);
        for (HostId id : g_record.m_outputIds) EXPECT_EQ(id, reinterpret_cast<HostId>(0xF11E));
        return g_record.m_output;
    }
};

TEST_F(Verbatim, NewObjectStoresSeventeenBytes)
{
    Instance object = Create("V1");
    EXPECT_EQ(Hex(SaveObject(m_type, object)), "01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    m_type->fnDestroy(object);
}

TEST_F(Verbatim, StoredDataComesBackByteForByte)
{
    const std::vector<uint8_t> data = stored(1, 3.0, "sphere{0,1}");
    ASSERT_EQ(data.size(), 28u);
    Instance object = Create("V1", &data);
    EXPECT_EQ(g_record.m_readAt, 28u);
    EXPECT_EQ(Hex(SaveObject(m_type, object)), Hex(data));
    // A copy stores the same.
    Instance copy = Create("V2");
    m_type->fnCopy(copy, object);
    EXPECT_EQ(Hex(SaveObject(m_type, copy)), Hex(data));
    m_type->fnDestroy(copy);
    m_type->fnDestroy(object);
}

// A zero byte inside the stored text: the text is written whole (the zero
// byte as a blank, since the host's output ends a text at a zero byte),
// where it is printed and where it is located, and saved back unchanged.
TEST_F(Verbatim, AZeroByteInTheTextCutsNothing)
{
    const char raw[] = "box{0,1}\0// after the zero byte\n\0\0sphere{0,1}";
    const std::string code(raw, sizeof raw - 1);
    const std::string written = "box{0,1} // after the zero byte\n  sphere{0,1}";
    for (double location : {0.0, 1.0}) {
        const std::vector<uint8_t> data = stored(1, location, code);
        Instance object = Create("Z", &data);
        const std::string out = location == 0.0 ? PrintObject(m_type, object, "Z") : Export(PHASE_BEGIN);
        EXPECT_EQ(out, "\n\n// Z\n" + written + "\n\n") << location;
        EXPECT_EQ(Hex(SaveObject(m_type, object)), Hex(data)) << location;
        m_type->fnDestroy(object);
    }
}

// A scene file cut short anywhere: the load takes what is there, and the
// object saves consistently afterwards.
TEST_F(Verbatim, TruncatedDataLoadsWithoutHarm)
{
    const std::vector<uint8_t> whole = stored(1, 2.0, "#declare A = 1;");
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> data(whole.begin(), whole.begin() + length);
        Instance object = Create("Cut", &data);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        if (length == whole.size()) {
            EXPECT_EQ(Hex(saved), Hex(whole));
        }
        m_type->fnDestroy(object);
    }
}

// A damaged length that runs past the data (cut data, a length one byte or
// megabytes too long) cannot make the object's data grow: the text is not
// read as padding and keeps what it held before the load (empty for a new
// object), the other values are the file's, and the next save is no longer
// than the data.
TEST_F(Verbatim, LengthPastTheDataKeepsTheText)
{
    const std::vector<uint8_t> whole = stored(1, 2.0, "sphere{0,1}");  // 17 + 11 bytes
    const struct {
        const char *what;
        bool reports;     // the host says what it delivered (plughost)
        size_t kept;      // bytes of whole that are there
        int32_t length;   // the stored length, over the true one
        const char *before;  // the object's text before the load (null: a new object)
    } cases[] = {
        {"cut by one character", true, 27, 11, nullptr},
        {"cut after the length", true, 17, 11, "kept"},
        {"one byte past", true, 28, 12, nullptr},
        {"8 MiB past", true, 28, 8 * 1024 * 1024, "kept"},
        {"a new object's data, 8 MiB", true, 17, 8 * 1024 * 1024, nullptr},
        {"no report, 16 bytes past", false, 28, 27, nullptr},
        {"no report, 8 MiB past", false, 17, 8 * 1024 * 1024, "kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CReportingReads reports(c.reports);
        std::vector<uint8_t> data(whole.begin(), whole.begin() + c.kept);
        std::memcpy(data.data() + 13, &c.length, 4);
        const std::vector<uint8_t> previous = stored(1, 0.0, c.before ? c.before : "");
        Instance object = Create("Damaged", c.before ? &previous : nullptr);
        LoadObject(m_type, object, data);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        EXPECT_EQ(Hex(saved), Hex(stored(1, 2.0, c.before ? c.before : "")));
        m_type->fnDestroy(object);
    }
}

TEST_F(Verbatim, PrintWritesTheTextOnlyWhenPlacedAnywhere)
{
    const struct {
        int32_t exported;
        double location;
        bool printed;       // state bit 8 set before the print
        const char *code;
        const char *expected;
    } cases[] = {
        {1, 0.0, false, "box{0,1}", "\n\n// Obj\nbox{0,1}\n\n"},
        {1, 0.0, false, "#declare S = \"%d %s %n\";", "\n\n// Obj\n#declare S = \"%d %s %n\";\n\n"},
        {1, 0.0, false, "", "\n\n// Obj\n\n\n"},
        {1, 0.0, true, "box{0,1}", ""},
        {0, 0.0, false, "box{0,1}", ""},
        {1, 3.0, false, "box{0,1}", ""},
        {1, 0.5, false, "box{0,1}", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<uint8_t> data = stored(c.exported, c.location, c.code);
        Instance object = Create("Obj", &data);
        if (c.printed) m_type->fnChangeState(object, 0xFFFFFFFF, STATE_PRINTED);
        int32_t result = -1;
        EXPECT_EQ(PrintObject(m_type, object, "Obj", &result), c.expected);
        EXPECT_EQ(result, 0);
        m_type->fnDestroy(object);
    }
}

TEST_F(Verbatim, PostPrintMarksTheObjectPrinted)
{
    Instance object = Create("Obj");
    EXPECT_EQ(m_type->fnPostPrint(object, nullptr, HostOutput), 0);
    EXPECT_EQ(m_type->fnChangeState(object, 0xFFFFFFFF, 0), STATE_PRINTED);
    EXPECT_EQ(PrintObject(m_type, object, "Obj"), "");
    m_type->fnDestroy(object);
}

TEST_F(Verbatim, LocatedTextsAreWrittenAtTheirPhaseInCreationOrder)
{
    const std::vector<uint8_t> beginning = stored(1, 1.0, "sky_sphere{}"), endA = stored(1, 4.0, "// a %d"),
                               endB = stored(1, 4.0, "// b"), off = stored(0, 3.0, "fog{}"),
                               references = stored(1, 2.0, "#declare R=1;"), anywhere = stored(1, 0.0, "box{}"),
                               damaged = stored(1, 5.0, "lost");
    Instance objects[] = {Create("Begin", &beginning), Create("EndA", &endA),          Create("EndB", &endB),
                          Create("Off", &off),         Create("Refs", &references),    Create("Any", &anywhere),
                          Create("Damaged", &damaged)};
    // The printed state plays no part in the located export.
    m_type->fnChangeState(objects[1], 0xFFFFFFFF, STATE_PRINTED);
    const struct {
        int32_t phase;
        const char *expected;
        int calls;
    } phases[] = {
        {110, "\n\n// Begin\nsky_sphere{}\n\n", 5},
        {119, "\n\n// Refs\n#declare R=1;\n\n", 5},
        {120, "", 0},
        {121, "", 0},
        {122, "\n\n// EndA\n// a %d\n\n\n\n// EndB\n// b\n\n", 10},
        {0, "", 0},
    };
    for (const auto &p : phases) {
        g_record.m_outputCalls = 0;
        EXPECT_EQ(Export(p.phase), p.expected) << p.phase;
        EXPECT_EQ(g_record.m_outputCalls, p.calls) << p.phase;
    }
    // A located object writes nothing from its print request.
    EXPECT_EQ(PrintObject(m_type, objects[0], "Begin"), "");
    for (Instance object : objects) m_type->fnDestroy(object);
}

TEST_F(Verbatim, NameQueriesUseTheRecordsOfRevision103)
{
    const std::vector<uint8_t> data = stored(1, 1.0, "x");
    Instance object = Create("Named", &data);
    g_record.m_attributeRequests.clear();
    EXPECT_EQ(Export(PHASE_BEGIN), "\n\n// Named\nx\n\n");
    ASSERT_EQ(g_record.m_attributeRequests.size(), 1u);
    int32_t head[2];
    std::memcpy(head, g_record.m_attributeRequests[0].data(), 8);
    EXPECT_EQ(head[0], 260);
    EXPECT_EQ(head[1], 103);
    EXPECT_EQ(g_record.m_extensionHeads, (std::vector<int32_t>{800, 106}));
    EXPECT_EQ(g_record.m_thirdHeads, (std::vector<int32_t>{6168, 103}));
    // A host that does not know the object gives no name, not garbage.
    g_record.m_names.erase(object);
    EXPECT_EQ(Export(PHASE_BEGIN), "\n\n// \nx\n\n");
    m_type->fnDestroy(object);
}

TEST_F(Verbatim, RemovedAndDestroyedObjectsAreNotWritten)
{
    const std::vector<uint8_t> data = stored(1, 4.0, "end");
    Instance kept = Create("Kept", &data), removed = Create("Removed", &data), destroyed = Create("Destroyed", &data);
    g_record.m_handles[4097] = removed;
    g_record.m_handles[4098] = kept;
    m_type->fnDestroy(destroyed);
    EXPECT_EQ(m_scene->fnSceneNotify(4098, 2), 0);  // not a removal
    EXPECT_EQ(m_scene->fnSceneNotify(4099, 1), 0);  // unknown to the host
    EXPECT_EQ(Export(PHASE_END), "\n\n// Kept\nend\n\n\n\n// Removed\nend\n\n");
    g_record.m_attributeRequests.clear();
    EXPECT_EQ(m_scene->fnSceneNotify(4097, 1), 0);
    ASSERT_EQ(g_record.m_attributeRequests.size(), 1u);
    const AttributeRecord *record = reinterpret_cast<const AttributeRecord *>(g_record.m_attributeRequests[0].data());
    EXPECT_EQ(record->size, 260);
    EXPECT_EQ(record->version, 103);
    EXPECT_NE(record->extension, nullptr);
    EXPECT_EQ(record->thirdRecord, nullptr);
    EXPECT_EQ(Export(PHASE_END), "\n\n// Kept\nend\n\n");
    m_type->fnDestroy(removed);
    m_type->fnDestroy(kept);
}

TEST_F(Verbatim, NoGeometryNoInsideNoTexture)
{
    Instance object = Create("Obj");
    int32_t a = 5, b = 5, inside = 5;
    m_type->fnGetWireframeInfo(object, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    double x = 0, y = 0, z = 0;
    m_type->fnGetInside(object, &x, &y, &z, &inside, 0);
    EXPECT_EQ(inside, 0);
    char name[32] = "";
    EXPECT_EQ(m_type->fnGetTextureName(object, 0, name), -30);
    m_type->fnBuildLazyWireframe(object, nullptr, HostAddVertexEdge);
    MeshBuilderRecord builder = HostMeshBuilder();
    EXPECT_EQ(m_type->fnBuildMesh(object, 0, &builder), 0);
    EXPECT_TRUE(g_record.m_segments.empty());
    EXPECT_TRUE(g_record.m_mesh.empty());
    m_type->fnDestroy(object);
}

}  // namespace
