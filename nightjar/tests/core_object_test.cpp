// Module object: script discovery, publication, connecting an object type,
// and the per-type entry points.
#include <windows.h>
#include <zlib.h>

#include <cstring>
#include <iterator>
#include <stdexcept>

#include "core_fixture.h"
#include "object.h"
#include "scripts.h"

namespace {

// Checks the way of an object type from script file to host: scripts are found and run from a
// folder, the classes they register are published into OBJ_classes, and OBJ_connect then fills the
// host's block from a published record. Publishing has to come before connecting, because the
// index given to OBJ_connect is the class's place in that table. Problems surface as message
// boxes, which the tests collect through Boxes(); reading them empties the list, so each check
// sees only what happened since the last one. Memory is often filled with 0xCD beforehand to tell
// written bytes from untouched ones.
class ObjectTypes : public CoreTest {};

// ---------------------------------------------------------------------------
// Discovery

TEST(ScriptsFolder, IsBesideTheHostExecutable)
{
    // The folder replaces everything after the last backslash, so "\\host.exe" gives "\\Plugins".
    // A path without a backslash, the empty one included, falls back to the current directory.
    const struct {
        const char *exe;
        const char *folder;
    } cases[] = {
        {"C:\\Moray\\moray.exe", "C:\\Moray\\Plugins"},
        {"C:\\a\\b c\\host.exe", "C:\\a\\b c\\Plugins"},
        {"\\host.exe", "\\Plugins"},
        {"moray.exe", ".\\Plugins"},
        {"", ".\\Plugins"},
    };
    for (const auto &c : cases) EXPECT_EQ(SCR_plugins_folder(c.exe), c.folder) << c.exe;
}

// Goes through a temporary file because zlib's gz functions write files, not memory; the result is
// a complete gzip file with header and trailer.
std::string Gzip(const std::string &text)
{
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    const std::string file = std::string(path) + "nj_core_gzip.tmp";
    gzFile out = gzopen(file.c_str(), "wb9");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing flushes the remaining data and writes the trailer, so the file may be read back only
    // after this.
    gzclose(out);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Windows would refuse to delete the file while this stream holds it open.
    in.close();
    DeleteFileA(file.c_str());
    return bytes;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    // The size test comes first because the unsigned subtraction would wrap around for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ScriptFolder, RunsLuaAndTampFilesInNameOrder)
{
    const std::string ran = "messageBox('ran', '";
    // Written first but expected last, so running the files in order of creation would fail.
    Write("x.lua.tamp", Gzip(ran + "x.lua.tamp')"));
    Write("a.lua", ran + "a.lua')");
    Write("b.tamp", Gzip(ran + "b.tamp')"));
    // This file, d.LUA and e.luax leave no box below: the ending must match exactly, and its case
    // counts.
    Write("c.lua.bak", ran + "c.lua.bak')");
    Write("d.LUA", ran + "d.LUA')");
    Write("e.luax", ran + "e.luax')");
    Write("f.tamp", ran + "f.tamp, plain text')");
    std::string damaged = Gzip(ran + "g.tamp, damaged')");
    // A gzip file ends with a 4-byte CRC-32 and a 4-byte length, so size - 8 is the first byte of
    // the CRC. XOR with a nonzero value is sure to change it.
    damaged[damaged.size() - 8] ^= 0x55;  // the stored check of the content
    Write("g.tamp", damaged);
    // The call stands before the padding, which is a Lua comment, so running just the readable
    // beginning could show a "ran" box.
    const std::string whole = Gzip(ran + "h.tamp, truncated') -- " + std::string(200, '-'));
    Write("h.tamp", whole.substr(0, whole.size() / 2));
    Write("i.lua", "local = 1");
    Write("j.tamp", Gzip("registerClass({}, 'Kept')\n" + ran + "j.tamp')\nboom()"));
    // 65 << 20 is 68,157,440 spaces, just over the limit of 64 MB (67,108,864), though the
    // compressed file is small. Trailing spaces are valid Lua, so only the limit keeps this script
    // from running.
    Write("k.tamp", Gzip(ran + "k.tamp, too large')" + std::string(65 << 20, ' ')));
    const std::set<std::string> before = List();

    SCR_run_scripts(m_folder);

    const std::vector<std::string> boxes = Boxes();
    // One box each for a, b, f, g, h, i, k and x, and two for j. The test stops here on another
    // count, since the lines below index the list.
    ASSERT_EQ(boxes.size(), 10u);
    EXPECT_EQ(boxes[0], "ran: a.lua");
    EXPECT_EQ(boxes[1], "ran: b.tamp");
    EXPECT_EQ(boxes[2], "ran: f.tamp, plain text");
    // A compressed script that cannot be read to its end runs nothing, and says why.
    const std::string notRun = "error: error in SCR_run_compressed (scripts at 73):\n\n" + m_folder;
    EXPECT_EQ(boxes[3], notRun + "\\g.tamp: not run: the compressed data is damaged (incorrect data check)");
    EXPECT_EQ(boxes[4], notRun + "\\h.tamp: not run: the compressed data is damaged (unexpected end of file)");
    EXPECT_TRUE(EndsWith(boxes[5], "i.lua:1: '<name>' expected near '='")) << boxes[5];
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(boxes[5].rfind("Lua error: ", 0), 0u) << boxes[5];
    EXPECT_EQ(boxes[6], "ran: j.tamp");
    EXPECT_TRUE(EndsWith(boxes[7], "j.tamp:3: attempt to call global 'boom' (a nil value)")) << boxes[7];
    EXPECT_EQ(boxes[8], notRun + "\\k.tamp: not run: it holds more than 64 MB of script text");
    EXPECT_EQ(boxes[9], "ran: x.lua.tamp");
    EXPECT_NE(CLS_get_class("Kept"), nullptr);
    EXPECT_EQ(List(), before);  // nothing left behind
}

TEST_F(ScriptFolder, AMissingFolderRunsNothing)
{
    SCR_run_scripts(m_folder + "\\absent");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Publication

TEST_F(ObjectTypes, ClassesWithAllTenMethodsArePublishedInTableOrder)
{
    // Nine and NoProperties each lack one method, and Inherited reaches all ten only through
    // __index, which does not count. Full and Second remain and take indexes 0 and 1: skipped
    // classes leave no gap.
    const int published = Publish(ObjectClass("Full", "") + ObjectClass("Nine", "", "toPOV") +
                                  ObjectClass("NoProperties", "", "getProperties") +
                                  "registerClass(setmetatable({}, {__index = " +
                                  "{getProperties = print, getDialog = print, valueChanged = print, init = print, "
                                  "destroy = print, load = print, save = print, getInside = print, "
                                  "wireframe = print, toPOV = print}}), 'Inherited')\n" +
                                  ObjectClass("Second", ""));
    ASSERT_EQ(published, 2);
    EXPECT_EQ(OBJ_num_classes, 2);
    EXPECT_STREQ(OBJ_classes[0].className, "Full");
    EXPECT_STREQ(OBJ_classes[1].className, "Second");
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(OBJ_classes[i].dialogRef, -1);
        EXPECT_EQ(OBJ_classes[i].panelWindow, nullptr);
        EXPECT_EQ(OBJ_classes[i].block, nullptr);
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(ObjectTypes, ScriptRedrawAndXformsAreReplacedAtPublication)
{
    // The script supplies a string for redraw and a scale of 3 for xforms; the values read back
    // are a function and a scale of 1, so publication overrides both.
    const std::string code = "registerClass({getProperties = print, getDialog = print, valueChanged = print, "
                             "init = function() end, destroy = print, load = print, save = print, getInside = print, "
                             "wireframe = print, toPOV = print, redraw = 'script', xforms = {scale = 3}}, 'Own')";
    ASSERT_EQ(Publish(code), 1);
    EXPECT_EQ(Eval("local i = new('Own') local x = i.xforms return type(i.redraw), "
                   "x.scale.x, x.scale.y, x.scale.z, x.rotate.x, x.rotate.y, x.rotate.z, x.translate.x, x.translate.z"),
              "function,1,1,1,0,0,0,0,0");
    // Every instance owns its xforms.
    EXPECT_EQ(Eval("local i = new('Own') i.xforms.scale.x = 5 return new('Own').xforms.scale.x"), "1");
    // Cleared first, so that the 1 below can come only from the method call, which raises this
    // flag.
    OBJ_redraw = 0;
    Eval("new('Own'):redraw()");
    EXPECT_EQ(OBJ_redraw, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(ObjectTypes, BuiltInClassesAreNeverPublished)
{
    // No script has registered anything here, so the class table holds only the program's own
    // classes, such as Scene.
    EXPECT_EQ(OBJ_publish(), 0);
}

TEST_F(ObjectTypes, EveryTypeAndOperationHasItsOwnEntryPoint)
{
    ASSERT_EQ(Publish(ObjectClass("A", "") + ObjectClass("B", "") + ObjectClass("C", "")), 3);
    // A set drops duplicates, so 3 types times 3 operations give 9 only if all differ. A single
    // null would still count as one of the nine, hence the separate check.
    std::set<OBJ_Entry> entries;
    for (int i = 0; i < 3; i++)
        entries.insert({OBJ_classes[i].createEntry, OBJ_classes[i].bitmapEntry, OBJ_classes[i].dialogEntry});
    EXPECT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.count(nullptr), 0u);
}

// ---------------------------------------------------------------------------
// Entry points

int g_lastIndex = -1;

// Returns index + 1 so that index 0 does not look like the null an entry returns after an
// exception.
void *RecordIndex(int index)
{
    g_lastIndex = index;
    return reinterpret_cast<void *>(static_cast<intptr_t>(index) + 1);
}

void *Throw(int)
{
    throw std::runtime_error("handler failed");
}

TEST(EntryPoints, CallTheirHandlerWithTheirIndexWhateverTheHostPushed)
{
    // The entries take no arguments, so each index needs a function of its own that carries it;
    // the table is built at compile time.
    static constexpr auto table = OBJ_entry_table<RecordIndex>();
    // The host may push arguments and remove them itself (caller cleans).
    using PushingCall = void *(__cdecl *)(int, int, int);
    for (int i = 0; i < OBJ_MAX_TYPES; i++) {
        // Under __cdecl the caller removes the three arguments, so an entry that ignores them
        // leaves the stack balanced.
        EXPECT_EQ(reinterpret_cast<PushingCall>(table[i])(7, 8, 9), reinterpret_cast<void *>(intptr_t(i) + 1));
        EXPECT_EQ(g_lastIndex, i);
        EXPECT_EQ(table[i](), reinterpret_cast<void *>(intptr_t(i) + 1));
    }
}

TEST(EntryPoints, NothingThrownLeavesThroughAnEntry)
{
    static constexpr auto table = OBJ_entry_table<Throw>();
    // The exception ends inside the entry and becomes a null result, so the host never has to
    // unwind it.
    EXPECT_EQ(table[3](), nullptr);
}

// ---------------------------------------------------------------------------
// Connecting: identifier and names

TEST(Identifier, PairsAreReadAsStrtolReadsBase16)
{
    // Each pair of characters is converted on its own: "12345" gives 12, 34 and 05, and "-1" gives
    // -1, stored as FF. "zz" and "x7" hold no leading number and give 0. Missing pairs give 0, and
    // text after the eighth pair is ignored.
    const struct {
        const char *text;
        uint8_t bytes[8];
    } cases[] = {
        {"0123456789ABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        {"0123456789abcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        {"1", {0x01}},
        {"00000000000000FF", {0, 0, 0, 0, 0, 0, 0, 0xFF}},
        {"", {}},
        {"12345", {0x12, 0x34, 0x05}},
        {" 5 6", {0x05, 0x06}},
        {"-1zz+fx7", {0xFF, 0x00, 0x0F, 0x00}},
        {"0x1G", {0x00, 0x01}},
        {"0123456789ABCDEF99", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
    };
    for (const auto &c : cases) {
        uint8_t bytes[8];
        std::memset(bytes, 0xCD, sizeof bytes);
        OBJ_read_hex_pairs(c.text, bytes, 8);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 8), 0) << c.text;
    }
}

TEST(Identifier, DefaultNameIsEachByteAsPercent2X)
{
    const uint8_t zero[8] = {};
    // Padding with a space keeps every byte two characters wide: 0x05 becomes " 5" and 0xAB "AB",
    // 16 characters in all.
    const uint8_t mixed[8] = {0x05, 0xAB, 0, 0, 0, 0, 0, 0xFF};
    EXPECT_EQ(OBJ_default_name(zero), " 0 0 0 0 0 0 0 0");
    EXPECT_EQ(OBJ_default_name(mixed), " 5AB 0 0 0 0 0FF");
}

TEST(Names, AreCutToFitAndPercentIsDoubledInThePattern)
{
    const std::string n27(27, 'n');
    const std::string n40(40, 'm');
    // Doubling the percent sign makes 28 characters where 27 fit. The pair is dropped whole, since
    // half of it before "%03d" would read as "%%03d", a literal percent sign and no number.
    const std::string n26p = std::string(26, 'p') + "%x";
    const struct {
        std::string name;
        std::string typeName;
        std::string pattern;
    } cases[] = {
        {"Torus", "Torus", "Torus%03d"},
        {"", "", "%03d"},
        {n27, n27, n27 + "%03d"},
        {n27 + "ab", n27 + "ab", n27 + "%03d"},
        {n40, n40.substr(0, 31), n40.substr(0, 27) + "%03d"},
        {"100% Torus", "100% Torus", "100%% Torus%03d"},
        {n26p, n26p, std::string(26, 'p') + "%03d"},
    };
    for (const auto &c : cases) {
        BlockHead head;
        std::memset(&head, 0xCD, sizeof head);
        OBJ_write_names(&head, c.name.c_str());
        EXPECT_EQ(std::string(head.typeName), c.typeName) << c.name;
        EXPECT_EQ(std::string(head.namePattern), c.pattern) << c.name;
        for (size_t i = c.typeName.size(); i < sizeof head.typeName; i++) ASSERT_EQ(head.typeName[i], 0) << c.name;
        for (size_t i = c.pattern.size(); i < sizeof head.namePattern; i++) ASSERT_EQ(head.namePattern[i], 0) << c.name;
        // The names must leave the flags alone; OBJ_connect sets those.
        EXPECT_EQ(head.typeFlags, static_cast<int32_t>(0xCDCDCDCD));
    }
}

// ---------------------------------------------------------------------------
// Connecting: the whole block

TEST_F(ObjectTypes, ConnectFillsTheHeadAndNightjarsOperationsOnly)
{
    // Without a usable name the identifier's bytes become the name. Numbers count as their text,
    // so 1234 gives 12 34, while true gives 01. An error in getProperties shows a box, yet the
    // type is still connected, with a zero identifier.
    const struct {
        const char *properties;  // body of getProperties
        uint8_t identifier[8];
        const char *typeName;
        const char *pattern;
        std::vector<std::string> boxes;
    } cases[] = {
        {"return 'Torus', '0123456789ABCDEF'", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "Torus",
         "Torus%03d", {}},
        {"", {}, " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0 0%03d", {}},
        {"return 'Box', '1'", {0x01}, "Box", "Box%03d", {}},
        {"return nil, '00000000000000FF'", {0, 0, 0, 0, 0, 0, 0, 0xFF}, " 0 0 0 0 0 0 0FF", " 0 0 0 0 0 0 0FF%03d", {}},
        {"return false, true", {0x01}, " 1 0 0 0 0 0 0 0", " 1 0 0 0 0 0 0 0%03d", {}},
        {"return 42, 1234", {0x12, 0x34}, "42", "42%03d", {}},
        {"return {}, {}", {}, " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0 0%03d", {}},
        {"error('no properties')", {}, " 0 0 0 0 0 0 0 0", " 0 0 0 0 0 0 0 0%03d", {"Lua error: no properties"}},
    };
    std::string code;
    int index = 0;
    // Publication keeps the order of registration, so case number, class T0, T1 and so on, and
    // table index agree.
    for (const auto &c : cases) code += ObjectClass("T" + std::to_string(index++), c.properties);
    ASSERT_EQ(Publish(code), static_cast<int>(std::size(cases)));
    index = 0;
    for (const auto &c : cases) {
        // Larger than the part Nightjar fills, so that a write past byte 255 shows.
        uint8_t bytes[512];
        std::memset(bytes, 0xCD, sizeof bytes);
        ObjectTypeBlock *block = reinterpret_cast<ObjectTypeBlock *>(bytes);
        block->head.size = 300;
        block->head.version = 107;
        OBJ_connect(index, block);
        const ObjectTypeRecord &type = OBJ_classes[index++];
        EXPECT_EQ(type.block, block);
        EXPECT_EQ(std::memcmp(block->head.identifier, c.identifier, 8), 0) << c.properties;
        EXPECT_STREQ(block->head.typeName, c.typeName) << c.properties;
        EXPECT_STREQ(block->head.namePattern, c.pattern) << c.properties;
        EXPECT_EQ(block->head.typeFlags, 2574);
        EXPECT_EQ(block->fnCreate, reinterpret_cast<void *>(type.createEntry));
        EXPECT_EQ(block->fnGetBitmap, type.bitmapEntry);
        EXPECT_EQ(block->fnGetDialog, type.dialogEntry);
        EXPECT_EQ(block->head.size, 300u);
        EXPECT_EQ(block->head.version, 107);
        EXPECT_EQ(block->bitmapId, 0);
        EXPECT_EQ(block->fnCreatePanel, nullptr);
        EXPECT_EQ(block->fnFreePanel, nullptr);
        EXPECT_EQ(block->fnAttachPanel, nullptr);
        // Nightjar writes 84..131, 140..147, 156..159 and 212..255; the rest is
        // the host's (fnPrintAgain, fnPostPrintAgain, its services, fnBuildMesh).
        for (size_t i = 84; i < sizeof bytes; i++) {
            const bool kept = (i >= 132 && i < 140) || (i >= 148 && i < 156) || (i >= 160 && i < 212) || i >= 256;
            if (kept) {
                // The words at 228, 236, 240 and 244 escape the nonzero test below: they are the
                // four fields checked above to be zero.
                ASSERT_EQ(bytes[i], 0xCD) << "byte " << i << " of " << c.properties;
            } else if (i % 4 == 0 && i != 228 && (i < 236 || i > 244)) {
                uint32_t word;
                std::memcpy(&word, bytes + i, 4);
                ASSERT_NE(word, 0xCDCDCDCDu) << "operation at " << i << " not written";
                ASSERT_NE(word, 0u) << "operation at " << i << " is null";
            }
        }
        EXPECT_EQ(Boxes(), c.boxes) << c.properties;
    }
    // One temporary instance per connection: init ran, destroy never.
    EXPECT_EQ(Eval("return inits, destroys"), std::to_string(std::size(cases)) + ",nil");
}

}  // namespace
