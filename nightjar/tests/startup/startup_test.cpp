// Start-up through the real library, as the host sees it: the scripts of the
// Plugins folder beside this executable, the info block, and the blocks that
// GetInterfaceFunctions fills or refuses. The library starts once per load,
// so each scenario loads it afresh.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host_blocks.h"
#include "msgbox_capture.h"

namespace {

std::string ExeFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\') + 1);
}

const std::string kPlugins = ExeFolder() + "Plugins";

// Deletes the files first, because RemoveDirectoryA refuses a folder that still holds any. The
// listing also returns . and .., on which DeleteFileA fails without effect; no result is checked,
// so a folder that does not exist is fine too.
void RemovePlugins()
{
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((kPlugins + "\\*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do
            DeleteFileA((kPlugins + "\\" + entry.cFileName).c_str());
        while (FindNextFileA(listing, &entry));
        // The search handle keeps the folder in use, so it has to be closed before the folder can
        // go.
        FindClose(listing);
    }
    RemoveDirectoryA(kPlugins.c_str());
}

// The folder must exist already. Binary mode keeps each \n a single byte, and the temporary stream
// closes the file at the end of the statement, so it is complete before the next step.
void WritePlugin(const std::string &name, const std::string &bytes)
{
    std::ofstream(kPlugins + "\\" + name, std::ios::binary) << bytes;
}

// What the script compressor writes: gzip at level 9.
void WriteCompressed(const std::string &name, const std::string &text, bool damage = false)
{
    const std::string path = kPlugins + "\\" + name;
    gzFile out = gzopen(path.c_str(), "wb9");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing writes the rest of the compressed data and the gzip trailer, which the damage below
    // needs to find in place.
    gzclose(out);
    if (!damage) return;
    // A gzip file ends in a four-byte CRC-32 and a four-byte length, so eight bytes before the end
    // is the first byte of the CRC. The compressed data itself stays intact: it unpacks to the end
    // and fails at the check, which is the "incorrect data check" the box test expects. Opening
    // for both input and output keeps the file from being emptied.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-8, std::ios::end);  // the stored check of the content
    file.put('\x5A');
}

// A class with the ten object methods, registered under name, whose
// getProperties returns the given Lua expressions.
std::string ObjectClass(const std::string &name, const std::string &properties)
{
    return "registerClass({getProperties = function(self) return " + properties +
           " end, getDialog = function(self, d) end, valueChanged = function(self, id, v) end, "
           "init = function(self) end, destroy = function(self) end, load = function(self, s) end, "
           "save = function(self, s) end, getInside = function(self, x, y, z) end, "
           "wireframe = function(self, w) end, toPOV = function(self, p) end}, '" +
           name + "')\n";
}

// An unfinished call: the user adds the file name and the closing quote and bracket. If such a
// script runs, its box upsets the count and order that the box test checks.
const std::string kWrong = "messageBox('wrong file ran', '";

void WriteFixture()
{
    RemovePlugins();
    CreateDirectoryA(kPlugins.c_str(), nullptr);
    WritePlugin("a.lua", ObjectClass("Torus", "'Torus', '0123456789ABCDEF'"));
    // An identifier shorter than 16 digits: '1' is expected as the byte 01 followed by seven
    // zeros.
    WriteCompressed("b.tamp", ObjectClass("Box", "'Box', '1'"));
    WritePlugin("c.lua.bak", kWrong + "c.lua.bak')");
    WritePlugin("d.LUA", kWrong + "d.LUA')");
    WritePlugin("e.luax", kWrong + "e.luax')");
    // Without a name the type is expected to be named after its identifier, each byte two
    // characters wide and padded with a blank: seven times " 0", then "FF".
    WritePlugin("f.tamp", ObjectClass("Plain", "nil, '00000000000000FF'"));  // plain text
    WriteCompressed("g.tamp", kWrong + "g.tamp')", true);
    WritePlugin("h.lua", "registerClass({}, 'Broken'\n");
    // The class is registered before the next line fails, and it stays: Late is among the
    // published types although its script ends in an error.
    WritePlugin("i.lua", ObjectClass("Late", "'Late', '1122334455667788'") + "nosuch()\n");
    // Nine of the ten object methods, toPOV being left out. The class registers without a box, but
    // is not published as an object type.
    WritePlugin("j.lua", "registerClass({getProperties = print, getDialog = print, valueChanged = print, "
                         "init = print, destroy = print, load = print, save = print, getInside = print, "
                         "wireframe = print}, 'Nine')\n");
    WritePlugin("k.lua", "messageBox('environment', type(scene) .. ',' .. type(scene.invalidate) .. ',' .. "
                         "type(instantiate) .. ',' .. type(dumpObject) .. ',' .. type(_ERRORMESSAGE) .. ',' .. "
                         "type(io) .. ',' .. strlen('abc'))\n");
    // The name has 32 characters. The type name is expected to keep 31 of them, and the name
    // pattern 27 followed by %03d, again 31.
    WritePlugin("l.lua", ObjectClass("Long", "'An Extremely Long Name, 100% Fun', 'FFFFFFFFFFFFFFFF'"));
    // A lookup while scripts load sorts the classes registered so far;
    // later registrations are appended.
    WritePlugin("n.lua", "registerClass({init = function() end}, 'Helper') new('Helper')\n");
    // No identifier at all: eight zero bytes are expected.
    WritePlugin("o.lua", ObjectClass("Again", "'Again'"));
    // An endless loop at start-up, in a function another script defined: it
    // is stopped after the real limit, in a box that names the script that
    // ran it, and the scripts after it still run.
    WritePlugin("m.lua", "function spin()\n  while 1 do end\nend\n");
    WritePlugin("p.lua", "spin()\n");
    // A script that takes memory until the state's budget (the real one)
    // refuses it: "not enough memory", and the scripts after it still run.
    WritePlugin("q.lua", "local t = {} while 1 do tinsert(t, strrep('x', 2^20) .. getn(t)) end\n");
    // More classes than the class table holds: one box says so.
    WritePlugin("z.lua", "local i = 0 while i < 300 do registerClass({}, 'Filler' .. i) i = i + 1 end\n");
}

// The library loaded from beside this executable; unloaded again at the end.
class Library {
public:
    // Failures are not reported here. Loaded() tells whether the module and both functions were
    // found, and has to be asked before Info or Connect, which call through the pointers.
    Library() : m_module(LoadLibraryA("nightjar.dll"))
    {
        m_info = reinterpret_cast<GetDLLInfoFn>(GetProcAddress(m_module, "GetDLLInfo"));
        m_connect = reinterpret_cast<GetInterfaceFunctionsFn>(GetProcAddress(m_module, "GetInterfaceFunctions"));
    }
    ~Library()
    {
        // One FreeLibrary undoes the one load. If something else still held the module, the next
        // Library would get the same, already started copy instead of a fresh one, hence the
        // check.
        FreeLibrary(m_module);
        EXPECT_EQ(GetModuleHandleA("nightjar.dll"), nullptr) << "the library stayed loaded";
    }
    bool Loaded() const { return m_module && m_info && m_connect; }
    int32_t Info(PluginInfo **out) { return m_info(out); }
    int32_t Connect(int32_t index, void *block) { return m_connect(index, block); }

private:
    HMODULE m_module;
    GetDLLInfoFn m_info = nullptr;
    GetInterfaceFunctionsFn m_connect = nullptr;
};

// A host block of 1024 bytes filled with a pattern, with its size and version.
struct HostBlock {
    // Larger than both sizes the tests state for real blocks, 300 and 916, so a write past the
    // stated end lands in the pattern and can be seen. The stated size is just a number in the
    // first four bytes and need not match the buffer.
    uint8_t bytes[1024];
    HostBlock(uint32_t size, int32_t version)
    {
        std::memset(bytes, 0xCD, sizeof bytes);
        std::memcpy(bytes, &size, 4);
        std::memcpy(bytes + 4, &version, 4);
    }
    // Starts at byte 8, after the size and version that the constructor stored.
    bool Untouched() const
    {
        for (size_t i = 8; i < sizeof bytes; i++)
            if (bytes[i] != 0xCD) return false;
        return true;
    }
    BlockHead *Head() { return reinterpret_cast<BlockHead *>(bytes); }
};

// The entries start at byte 904, eight bytes each, right behind interfaceCount.
const InterfaceEntry *Entries(const PluginInfo *info)
{
    return reinterpret_cast<const InterfaceEntry *>(reinterpret_cast<const uint8_t *>(info) + 904);
}

// Runs first: the library is loaded before any scripts folder exists.
TEST(StartupWithoutScripts, OffersOnlyTheSceneServices)
{
    // A run leaves its scripts folder behind, so one from an earlier run has to go before the
    // library loads.
    RemovePlugins();
    Library library;
    ASSERT_TRUE(library.Loaded());
    PluginInfo *info = nullptr;
    ASSERT_EQ(library.Info(&info), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->interfaceCount, 1);
    EXPECT_EQ(Entries(info)[0].type, 2);
    EXPECT_EQ(Entries(info)[0].version, 201);
    // 904 bytes before the entries, one entry of 8 and 8 spare bytes.
    EXPECT_EQ(_msize(info), 920u);
    HostBlock scene(916, 201);
    EXPECT_EQ(library.Connect(0, scene.bytes), 0);
    HostBlock other(916, 201);
    EXPECT_EQ(library.Connect(1, other.bytes), -4);
    EXPECT_TRUE(other.Untouched());
}

// Loads the library once for all its tests, since start-up includes a script that runs into the
// ten-second limit. The tests share the library, the info block and the captured boxes, and should
// leave them as they found them.
class Startup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WriteFixture();
        // Has to be in place before the library starts, or the scripts' boxes would appear on
        // screen and hold up the run.
        CMessageBoxCapture capture;
        s_library = new Library();
        // When loading failed the result is -1 and s_info stays null; the tests assert on these
        // before they use the block.
        s_result = s_library->Loaded() ? s_library->Info(&s_info) : -1;
        s_boxes = capture.Take();
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }

    static Library *s_library;
    static PluginInfo *s_info;
    static int32_t s_result;
    static std::vector<CapturedBox> s_boxes;
};

Library *Startup::s_library = nullptr;
PluginInfo *Startup::s_info = nullptr;
int32_t Startup::s_result = 0;
std::vector<CapturedBox> Startup::s_boxes;

// Published types in the class table's order: the lookup in n.lua sorted
// the classes before it, o.lua's class came after.
const struct {
    // The position in this table is also the interface index given to Connect. Sorting goes by the
    // registered class name, not the published one: Box, Late, Long, Plain, Torus, which is why
    // the long name stands third. Helper and Nine are registered too but not published.
    const char *typeName;
    const char *namePattern;
    uint8_t identifier[8];
} kTypes[] = {
    {"Box", "Box%03d", {0x01}},
    {"Late", "Late%03d", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
    {"An Extremely Long Name, 100% Fu", "An Extremely Long Name, 100%03d",
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {" 0 0 0 0 0 0 0FF", " 0 0 0 0 0 0 0FF%03d", {0, 0, 0, 0, 0, 0, 0, 0xFF}},
    {"Torus", "Torus%03d", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
    {"Again", "Again%03d", {}},
};
constexpr int kTypeCount = sizeof kTypes / sizeof kTypes[0];
// The scene services follow the last object type, so with six types their index is 6.
constexpr int kSceneIndex = kTypeCount;

TEST_F(Startup, ScriptsRanInNameOrderAndErrorsShowedTheirBoxes)
{
    ASSERT_EQ(s_result, 1);
    // The three files with other endings, c.lua.bak, d.LUA and e.luax, must add no box. The loop
    // below relies on this count to stay inside expected.
    ASSERT_EQ(s_boxes.size(), 7u);
    // The size is compared first, because the subtraction would wrap around for a text shorter
    // than the ending.
    const auto endsWith = [](const std::string &text, const std::string &end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // An empty start or end matches any text. The numbers of the last box follow from the fixture:
    // Filler0 to Filler240 fit, so Filler241 to Filler299, 59 classes, do not. Those 241 and the 8
    // classes of the other scripts leave 7 of the 256 places, taken before the scripts add theirs.
    // One more class in the fixture moves both the 59 and the 241.
    const struct {
        const char *caption;
        std::string start, end;  // of the text
    } expected[] = {
        {"error", "error in SCR_run_compressed (scripts at 73):\n\n" + kPlugins + "\\g.tamp: not run: ",
         "the compressed data is damaged (incorrect data check)"},
        {"Lua error", "", "h.lua:2: ')' expected (to close '(' at line 1) near '<eof>'"},
        {"Lua error", "", "i.lua:2: attempt to call global 'nosuch' (a nil value)"},
        {"environment", "table,function,function,function,function,nil,3", ""},
        {"Lua error", kPlugins + "\\p.lua: ",
         "m.lua:2: the script ran for more than 10 seconds without returning and was stopped (an endless loop?)"},
        {"Lua error", "not enough memory", "not enough memory"},
        {"error", "error in CLS_lua_register_class (class at 88):\n\nthe class table is full (256 classes): "
                  "59 classes were not registered, the first 'Filler241' at ",
         "z.lua:1"},
    };
    for (size_t k = 0; k < s_boxes.size(); k++) {
        EXPECT_EQ(s_boxes[k].caption, expected[k].caption) << k;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the expected words.
        EXPECT_EQ(s_boxes[k].text.rfind(expected[k].start, 0), 0u) << s_boxes[k].text;
        EXPECT_TRUE(endsWith(s_boxes[k].text, expected[k].end)) << s_boxes[k].text;
    }
}

TEST_F(Startup, InfoBlockBytes)
{
    ASSERT_NE(s_info, nullptr);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(s_info);
    const int count = kTypeCount + 1;
    // With seven interfaces this is 912 + 56 = 968 bytes.
    EXPECT_EQ(_msize(s_info), 912u + 8 * count);
    EXPECT_EQ(s_info->infoVersion, 1103);
    EXPECT_STREQ(s_info->name, "Nightjar");
    EXPECT_STREQ(s_info->description, "This plugin enables object coding using the Lua scripting language");
    // Every text is set and zero-filled to the end of its field.
    const struct {
        // The fields adjoin: each offset plus its size is the next offset, and the last one ends
        // at 676.
        size_t offset, size;
    } texts[] = {{4, 32}, {36, 128}, {164, 128}, {292, 128}, {420, 256}};
    for (const auto &t : texts) {
        const size_t length = std::strlen(reinterpret_cast<const char *>(bytes + t.offset));
        EXPECT_GT(length, 0u) << "text at " << t.offset;
        for (size_t k = length; k < t.size; k++) ASSERT_EQ(bytes[t.offset + k], 0) << "text at " << t.offset;
    }
    ICONINFO icon = {};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(s_info->icon), &icon));
    BITMAP picture = {};
    // A monochrome icon has no colour bitmap, and its mask then holds two pictures one above the
    // other. The width is the same either way, the height is not.
    GetObjectA(icon.hbmColor ? icon.hbmColor : icon.hbmMask, sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, 32);
    for (size_t k = 680; k < 900; k++) ASSERT_EQ(bytes[k], 0) << "reserved byte " << k;
    EXPECT_EQ(s_info->interfaceCount, count);
    for (int k = 0; k < kTypeCount; k++) {
        EXPECT_EQ(Entries(s_info)[k].type, 1);
        EXPECT_EQ(Entries(s_info)[k].version, 107);
    }
    EXPECT_EQ(Entries(s_info)[kSceneIndex].type, 2);
    EXPECT_EQ(Entries(s_info)[kSceneIndex].version, 201);
    // The eight bytes after the last entry, 960 to 967 here.
    for (size_t k = 904 + 8 * count; k < 912 + 8 * count; k++) ASSERT_EQ(bytes[k], 0) << "spare byte " << k;
}

TEST_F(Startup, ASecondCallHandsOutTheSameBlock)
{
    PluginInfo *again = nullptr;
    EXPECT_EQ(s_library->Info(&again), 1);
    EXPECT_EQ(again, s_info);
}

TEST_F(Startup, ConnectedTypesCarryTheirScriptsNamesAndIdentifiers)
{
    // A set keeps equal pointers once, so a single entry shared between two types would bring the
    // total below 3 * 6 = 18.
    std::set<void *> entries;
    std::printf("published object types:\n");
    for (int k = 0; k < kTypeCount; k++) {
        // A fresh block for each type, so that nothing from the type before can pass for this
        // one's data. 300 is the smallest size accepted; 299 is refused further down.
        HostBlock block(300, 107);
        ASSERT_EQ(s_library->Connect(k, block.bytes), 0);
        BlockHead *head = block.Head();
        std::printf("  %d  ", k);
        for (uint8_t b : head->identifier) std::printf("%02X", b);
        std::printf("  %-32s %s\n", head->typeName, head->namePattern);
        EXPECT_STREQ(head->typeName, kTypes[k].typeName);
        EXPECT_STREQ(head->namePattern, kTypes[k].namePattern);
        EXPECT_EQ(std::memcmp(head->identifier, kTypes[k].identifier, 8), 0) << kTypes[k].typeName;
        EXPECT_EQ(head->typeFlags, 2574);
        const ObjectTypeBlock *type = reinterpret_cast<const ObjectTypeBlock *>(block.bytes);
        entries.insert({type->fnCreate, reinterpret_cast<void *>(type->fnGetBitmap),
                        reinterpret_cast<void *>(type->fnGetDialog)});
    }
    EXPECT_EQ(entries.size(), 3u * kTypeCount);  // every type and operation has its own entry
}

TEST_F(Startup, SceneServicesGetTheIdentifierAndClearedHookWordsOnly)
{
    HostBlock block(916, 201);
    ASSERT_EQ(s_library->Connect(kSceneIndex, block.bytes), 0);
    const uint8_t identifier[8] = {0x51, 0xF0, 0xDC, 0x42, 0x42, 0xF3, 0x87, 0xAC};
    // Bytes 8 to 15 hold the identifier and the 48 bytes from 644 to 691 are cleared. All others
    // must still show the pattern, including those from 916 to the end of the buffer, which lie
    // outside the stated size.
    for (size_t k = 8; k < sizeof block.bytes; k++) {
        const uint8_t expected = k < 16 ? identifier[k - 8] : k >= 644 && k < 692 ? 0 : 0xCD;
        ASSERT_EQ(block.bytes[k], expected) << "byte " << k;
    }
}

TEST_F(Startup, GetInterfaceFunctionsChecksInOrderAndLeavesRefusedBlocksUnchanged)
{
    // Rows with two things wrong fix the order of the checks: a null block with index -1 gives -1,
    // so the block is checked before the index, and size 299 with version 200 gives -3, so the
    // size is checked before the version. The size is a lower limit. Versions pass within the same
    // hundred: 100, 107 and 199 for object types, 201 and 250 for the scene services.
    const struct {
        int32_t index;
        bool nullBlock;
        uint32_t size;
        int32_t version;
        int32_t result;
    } cases[] = {
        {0, true, 300, 107, -1},
        {-1, true, 300, 107, -1},
        {kSceneIndex, true, 916, 201, -1},
        {-1, false, 300, 107, -4},
        {kSceneIndex + 1, false, 916, 201, -4},
        {0, false, 299, 107, -3},
        {0, false, 299, 200, -3},
        {0, false, 300, 107, 0},
        {0, false, 0xFFFFFFFF, 107, 0},
        {0, false, 300, 199, 0},
        {0, false, 300, 100, 0},
        {0, false, 300, 200, -2},
        {0, false, 300, 99, -2},
        {0, false, 300, 201, -2},
        {kSceneIndex, false, 915, 201, -3},
        {kSceneIndex, false, 916, 201, 0},
        {kSceneIndex, false, 916, 250, 0},
        {kSceneIndex, false, 916, 301, -2},
        {kSceneIndex, false, 916, 107, -2},
        {kTypeCount - 1, false, 300, 201, -2},
    };
    for (const auto &c : cases) {
        HostBlock block(c.size, c.version);
        EXPECT_EQ(s_library->Connect(c.index, c.nullBlock ? nullptr : block.bytes), c.result)
            << "index " << c.index << " size " << c.size << " version " << c.version;
        // An accepted block has been filled in, so the pattern is checked after refusals only.
        if (c.result != 0) {
            EXPECT_TRUE(block.Untouched()) << "index " << c.index << " size " << c.size;
        }
    }
}

}  // namespace
