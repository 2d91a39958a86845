// Stored data: saving, loading, the round trip, the size check, base64.
#include <cstring>

#include "geometry.h"
#include "live_kept.h"
#include "pov_export.h"
#include "scene_file.h"
#include "test_support.h"

namespace {

// The test plug-in's stored data: version 1, size, keep-count flag, load count, label.
std::vector<uint8_t> box_data(double size, int32_t countLoads, int32_t loads, const std::string &label)
{
    // Parentheses matter here: this is one byte of value 1, the version. The size then starts at
    // byte 1, the flag at 9, the load count at 13, the label's length at 17 and the label at 21,
    // so "ab" gives 23 bytes.
    std::vector<uint8_t> data(1, 1);
    // Appends the raw bytes of a value with no padding between fields; the byte offsets expected
    // in the tests below rest on this packing.
    auto put = [&](const void *p, size_t n) { data.insert(data.end(), (const uint8_t *)p, (const uint8_t *)p + n); };
    const int32_t length = static_cast<int32_t>(label.size());
    put(&size, 8);
    put(&countLoads, 4);
    put(&loads, 4);
    put(&length, 4);
    put(label.data(), label.size());
    return data;
}

// The data goes into the JSON unescaped, which works for base64 text because its alphabet has no
// quote or backslash.
std::string scene_with_box(const std::string &data)
{
    return R"({ "objects": [ { "type": "TestBox", "declare": true, "data": ")" + data + "\" } ] }";
}

}  // namespace

TEST(Storage, NewSceneKeepsWhatTheControlsSetAndComesBackUnchanged)
{
    const std::string path = ScratchFile("stored.json");
    const CCommandResult made = RunCommand({"new", path, "TestBox", "TestUnion", "--force", "--value", "TestBox1:101=2.5",
                                            "--value", "TestBox1:104=1", "--browse", "C:\\models\\part.inc"});
    ASSERT_EQ(made.m_code, 0) << made.m_err;
    // The expected text is built from the fields by hand, so the test also ties the plug-in's
    // saved layout to box_data. The load count is 0 because a new object has not been loaded.
    const std::string expected = CSceneFile::Encode(box_data(2.5, 0, 0, "C:\\models\\part.inc"));
    EXPECT_NE(ReadText(path).find("\"data\": \"" + expected + "\""), std::string::npos) << ReadText(path);
    EXPECT_NE(ReadText(path).find("\"scale\": [1.0, 1.0, 1.0]"), std::string::npos);

    // Clears what the "new" command logged, so that the count below covers the round trip alone.
    ResetPluginLog();
    const CCommandResult trip = RunCommand({"roundtrip", path});
    EXPECT_EQ(trip.m_code, 0) << trip.m_out << trip.m_err;
    EXPECT_NE(trip.m_out.find("all 2 objects came back unchanged"), std::string::npos);
    EXPECT_EQ(Count(PluginLog(), "load TestBox1 version=1 size=2.5 label=C:\\models\\part.inc\n"), 2u);
}

// Value 106 turns on the keep-count flag, seen as 01 at byte 9. The first save holds load count 0,
// and the load before the second save raises it to 1, so byte 13 differs. The dump starts four
// bytes earlier, at 9. TestUnion does not change, hence 1 of 2.
TEST(Storage, RoundTripShowsWhereTheDataChanged)
{
    const std::string path = ScratchFile("counting.json");
    WriteText(path, R"({ "objects": [ { "type": "TestBox", "values": { "106": 1 } }, { "type": "TestUnion" } ] })");
    const CCommandResult trip = RunCommand({"roundtrip", path});
    EXPECT_EQ(trip.m_code, 1);
    EXPECT_NE(trip.m_out.find("TestBox1: first save 21 bytes, second save 21 bytes; they differ in bytes "
                              "13 to 13 (1 byte)\n    first save, from byte 9: 01 00 00 00 00 00 00 00 00 ...\n"
                              "    second save, from byte 9: 01 00 00 00 01 00 00 00 00 ..."),
              std::string::npos)
        << trip.m_out;
    EXPECT_NE(trip.m_out.find("1 of 2 objects changed"), std::string::npos);
}

// A load that does not read back what the file holds (fields in another
// order, one skipped, a count kept) shows against the file's own data, before
// any second save: the differing byte range is named.
TEST(Storage, RoundTripComparesWithTheFilesDataFirst)
{
    std::vector<uint8_t> newer = box_data(1.5, 0, 0, "ab");
    newer[0] = 2;  // a newer version, saved again as version 1
    // With the flag off the count stays as stored. With it on, the stored 5 becomes 6 on loading,
    // which changes byte 13; the 02 after it is the label's length. The version case differs at
    // byte 0, so its dump starts there, with no earlier bytes to show.
    const struct {
        std::vector<uint8_t> stored;
        int code;
        const char *says;
    } cases[] = {
        {box_data(1.5, 0, 0, "ab"), 0, "all 1 objects came back unchanged (1 compared with the file's)"},
        {box_data(1.5, 1, 5, "ab"), 1, "TestBox1: in the file 23 bytes, saved 23 bytes; they differ in bytes "
                                       "13 to 13 (1 byte)\n    in the file, from byte 9: 01 00 00 00 05 00 00 00 02 ...\n"
                                       "    saved, from byte 9: 01 00 00 00 06 00 00 00 02 ...\n"},
        {newer, 1, "they differ in bytes 0 to 0 (1 byte)\n    in the file, from byte 0: 02 00 00 00"},
    };
    const std::string path = ScratchFile("file-data.json");
    for (const auto &c : cases) {
        WriteText(path, scene_with_box(CSceneFile::Encode(c.stored)));
        const CCommandResult trip = RunCommand({"roundtrip", path});
        EXPECT_EQ(trip.m_code, c.code) << trip.m_out << trip.m_err;
        EXPECT_NE(trip.m_out.find(c.says), std::string::npos) << c.says << "\nin:\n" << trip.m_out;
        // The summary of objects that did not come back is looked for just in the cases that must
        // fail.
        if (c.code) {
            EXPECT_NE(trip.m_out.find("1 of 1 objects stored in the file did not come back"), std::string::npos);
        }
    }
}

TEST(Storage, ABlockThatDisagreesWithItsAnnouncedSizeIsNotSaved)
{
    const std::string path = ScratchFile("lying.json");
    // A file left by an earlier run would make the last check fail even though this run saved
    // nothing.
    RemoveFile(path);
    const CCommandResult made = RunCommand({"new", path, "TestUnion", "TestBox", "--value", "TestBox1:102=1"});
    EXPECT_EQ(made.m_code, 1);
    EXPECT_NE(made.m_err.find("object TestBox1 (type TestBox): fnGetStreamSize announced 22 bytes but fnSave wrote 21; "
                              "the scene was not saved"),
              std::string::npos)
        << made.m_err;
    EXPECT_FALSE(FileExists(path));
}

// The state line shows the declare flag in bit 0: the mask fffffffe clears that bit and keeps the
// others, then 1 is set, giving 1. An object made from stored data gets its load call and no init
// call.
TEST_F(HostTest, LoadingGivesThePluginItsDataAndTheDeclareFlag)
{
    CScene scene(m_plugins);
    CSceneFile::Load(scene_with_box(CSceneFile::Encode(box_data(3, 0, 0, "abc"))), "test", scene);
    const std::string log = PluginLog();
    EXPECT_NE(log.find("load TestBox1 version=1 size=3 label=abc\n"), std::string::npos) << log;
    EXPECT_NE(log.find("state TestBox1 keep=fffffffe set=1 -> 1\n"), std::string::npos);
    EXPECT_EQ(log.find("init TestBox1"), std::string::npos);
    EXPECT_TRUE(g_log.m_warnings.empty());
    const std::string saved = CSceneFile::Save(scene);
    EXPECT_NE(saved.find("\"declare\": true"), std::string::npos);
    EXPECT_EQ(scene.SaveObject(*scene.Objects()[0]), box_data(3, 0, 0, "abc"));
}

TEST_F(HostTest, DataShorterOrLongerThanThePluginReadsIsReported)
{
    // The first case holds the version byte and nothing else, so the fields after it are read as
    // zeros. The second adds one byte to a full record with an empty label: 21 bytes are read of
    // 22. Both loads finish with a warning instead of an exception.
    struct {
        std::vector<uint8_t> data;
        const char *warning;
    } const cases[] = {
        {{1}, "read past the end of its stored data (1 bytes); it was given zeros"},
        {[] { auto d = box_data(1, 0, 0, ""); d.push_back(7); return d; }(), "read only 21 of its 22 bytes"},
    };
    for (const auto &c : cases) {
        // Warnings pile up in a shared log, so it is emptied before each case; otherwise the
        // second case would count two.
        g_log.Reset();
        g_host.Reset();
        CScene scene(m_plugins);
        CSceneFile::Load(scene_with_box(CSceneFile::Encode(c.data)), "test", scene);
        ASSERT_EQ(g_log.m_warnings.size(), 1u);
        EXPECT_NE(g_log.m_warnings[0].find(c.warning), std::string::npos) << g_log.m_warnings[0];
    }
}

// An object whose type is gone (the live editor's reload of a broken script)
// is kept: the scene saves its data byte for byte, draws and exports nothing
// of it, and it is made again of its type, in its place, from that data.
TEST_F(HostTest, AKeptObjectSavesItsDataUnchangedAndIsMadeAgainFromIt)
{
    CScene scene(m_plugins);
    const std::vector<uint8_t> data = box_data(3, 0, 0, "abc");
    CSceneFile::Load(R"({ "objects": [ { "type": "TestUnion", "name": "U1" },
                        { "type": "TestBox", "name": "B1", "translate": [1, 2, 3], "declare": true, "data": ")" +
                         CSceneFile::Encode(data) + R"(" } ] })",
                     "test", scene);
    // The scene's text from before the type is swapped is the reference for both later saves.
    const std::string saved = CSceneFile::Save(scene);
    // This reference is used through both remakes, so Remake must change the object in place and
    // not put another one in its slot; the address check near the end confirms it.
    CSceneObject &box = *scene.Objects()[1];
    // Refers to the original type itself, so it still names that type after Remake points the
    // object at the kept one.
    const CObjectType &type = *box.m_type;
    ResetPluginLog();
    scene.Remake(box, CKeptTypes::For(type));
    EXPECT_NE(PluginLog().find("destroy B1"), std::string::npos) << PluginLog();
    // The bytes are handed over after the remake, when the plug-in's own object has already been
    // destroyed and can no longer save them.
    CKeptTypes::Hold(box, data);
    EXPECT_TRUE(CKeptTypes::IsKept(*box.m_type));
    EXPECT_EQ(box.m_type->IdText(), type.IdText());
    EXPECT_EQ(CSceneFile::Save(scene), saved);
    EXPECT_EQ(CPovExporter::Export(scene, CExportOptions()).find("B1"), std::string::npos);
    EXPECT_TRUE(CGeometry::Collect(box, true).m_segments.empty());
    // Copied into a local vector before the next Remake, so the load does not depend on what that
    // call does with the kept object.
    const std::vector<uint8_t> held = CKeptTypes::Held(box);
    scene.Remake(box, type);
    scene.LoadObject(box, held);
    // The declare flag is not part of the stored bytes, so it is set separately after the load;
    // the final comparison covers it too.
    scene.SetDeclare(box, true);
    EXPECT_EQ(scene.Objects()[1].get(), &box);
    EXPECT_EQ(box.m_translate[1], 2);
    EXPECT_EQ(scene.ObjectByInstance(box.m_instance), &box);
    EXPECT_NE(PluginLog().find("load B1 version=1 size=3 label=abc\n"), std::string::npos) << PluginLog();
    EXPECT_EQ(CSceneFile::Save(scene), saved);
}

TEST(Base64, EncodesAndDecodes)
{
    // One, two and three bytes give two, one and no padding signs. The last entry uses both signs
    // of the alphabet: / + 8 A stand for 63, 62, 60 and 0, whose 24 bits are ff ef 00.
    struct {
        const char *text;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {"", {}}, {"AA==", {0}}, {"AAE=", {0, 1}}, {"AAEC", {0, 1, 2}}, {"/+8A/w==", {0xff, 0xef, 0, 0xff}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CSceneFile::Encode(c.bytes), c.text);
        std::vector<uint8_t> decoded;
        size_t bad = 0;
        EXPECT_TRUE(CSceneFile::Decode(c.text, decoded, bad)) << c.text;
        EXPECT_EQ(decoded, c.bytes) << c.text;
    }
    std::vector<uint8_t> decoded;
    size_t bad = 0;
    // Line breaks and spaces between digits are skipped, so this reads as AAEC.
    EXPECT_TRUE(CSceneFile::Decode("AA\n E C", decoded, bad));
    EXPECT_EQ(decoded, (std::vector<uint8_t>{0, 1, 2}));
    // badAt is the index of the first character that cannot stand where it is, or the text's
    // length when it ends too early, as for AAA. A single digit carries 6 bits, less than a byte,
    // so padding is refused at 1; after complete padding, any further digit is refused, here at 4.
    struct {
        const char *text;
        size_t badAt;
    } const wrong[] = {{"A@AA", 1}, {"AAA", 3}, {"A===", 1}, {"AA==AAAA", 4}, {"AA=A", 3}};
    for (const auto &w : wrong) {
        EXPECT_FALSE(CSceneFile::Decode(w.text, decoded, bad)) << w.text;
        EXPECT_EQ(bad, w.badAt) << w.text;
    }
}
