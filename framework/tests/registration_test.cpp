// Registration of the framework plug-ins as the host sees it: the info
// blocks, the result codes of GetInterfaceFunctions at the blocks' limits,
// and which fields of each block a connection writes or leaves alone.
#include <malloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "test_host.h"

namespace {

// What one plug-in's info block must hold. size is the length of the whole allocation, which grows
// by 8 bytes with each interface entry: 928 for the two of verbatim.dll, 936 for the three of
// annex.dll.
struct InfoCase {
    const char *dll;
    size_t size;
    int32_t infoVersion;
    const char *name;
    const char *description;
    std::vector<InterfaceEntry> entries;
};

const InfoCase kInfoCases[] = {
    {"verbatim.dll", 928, 1103, "Verbatim", "This plugin insert direct code in povray export", {{1, 112}, {2, 204}}},
    {"annex.dll", 936, 1104, "Annex", "Include a POV file in a Moray scene.", {{1, 113}, {2, 210}, {8, 100}}},
};

TEST(Registration, InfoBlocksListTheInterfacesAndLeaveReservedBytesZero)
{
    for (const InfoCase &c : kInfoCases) {
        SCOPED_TRACE(c.dll);
        CTestPlugin plugin(c.dll);
        ASSERT_TRUE(plugin.Loaded());
        PluginInfo *info = nullptr;
        ASSERT_EQ(plugin.GetDLLInfo(&info), 1);
        ASSERT_NE(info, nullptr);
        // _msize gives the size asked for at allocation. It needs a block from the C runtime heap
        // that this test uses too, so the plug-in and the test must share that runtime.
        EXPECT_EQ(_msize(info), c.size);
        EXPECT_EQ(info->infoVersion, c.infoVersion);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->description, c.description);
        EXPECT_NE(info->copyright[0], 0);
        EXPECT_NE(info->icon, nullptr);
        // Fatal on a mismatch, because the loop below indexes the block's entries by the expected
        // count.
        ASSERT_EQ(info->interfaceCount, static_cast<int32_t>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(info->interfaces[i].type, c.entries[i].type) << i;
            EXPECT_EQ(info->interfaces[i].version, c.entries[i].version) << i;
        }
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(info);
        for (size_t at = 680; at < 900; ++at) ASSERT_EQ(bytes[at], 0) << "byte " << at;
        // The last 8 bytes, as long as one more entry, stay zero after the list: bytes 920 to 927
        // of a 928-byte block, 928 to 935 of a 936-byte one.
        for (size_t at = c.size - 8; at < c.size; ++at) ASSERT_EQ(bytes[at], 0) << "byte " << at;
        // A second call builds a fresh block with the same content; the first
        // stays readable for a host that kept it.
        std::vector<uint8_t> first(reinterpret_cast<uint8_t *>(info), reinterpret_cast<uint8_t *>(info) + c.size);
        PluginInfo *again = nullptr;
        ASSERT_EQ(plugin.GetDLLInfo(&again), 1);
        EXPECT_NE(again, info);
        // The whole block is compared, pointers and handles included, so the icon must be the same
        // value in both calls. The next line shows that the second call left the first block as it
        // was.
        EXPECT_EQ(std::memcmp(again, first.data(), c.size), 0);
        EXPECT_EQ(std::memcmp(info, first.data(), c.size), 0);
    }
}

// A host block of the given length, filled with 0xCD, announcing size and version.
std::vector<uint8_t> host_block(size_t length, uint32_t size, int32_t version)
{
    std::vector<uint8_t> block(length, 0xCD);
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &version, 4);
    return block;
}

// The plug-in's info block asked for, then interface index connected to a
// fresh host block of size bytes; the block, empty when refused.
std::vector<uint8_t> connected(CTestPlugin &plugin, int32_t index, uint32_t size, int32_t version)
{
    PluginInfo *info = nullptr;
    plugin.GetDLLInfo(&info);
    std::vector<uint8_t> block = host_block(size, size, version);
    // A refusal is reported as an empty vector, which the callers catch by asserting the size
    // before they read any offset. On success the buffer keeps its address when the vector is
    // returned, so a block address recorded by the plug-in stays valid while the caller holds the
    // result.
    if (plugin.Connect(index, block.data()) != 0) block.clear();
    return block;
}

// One connection attempt and its result code. An index outside the plug-in's list gives -4, a size
// below the minimum -3, and a version of another major number -2, where the major is version /
// 100: 199 still passes for major 1, 200 does not. Size is checked before version, so size 299
// with version 200 gives -3. A size above the minimum is accepted, even 0xFFFFFFFF.
struct ConnectCase {
    const char *dll;
    int32_t index;
    uint32_t size;      // the block's size word
    int32_t version;    // its version word
    int32_t expected;
};

// Object type minimum 300, major 1; scene services 916, major 2; auxiliary 364, major 1.
const ConnectCase kConnectCases[] = {
    {"verbatim.dll", -1, 300, 112, -4},
    {"verbatim.dll", 2, 364, 100, -4},
    {"annex.dll", 3, 364, 100, -4},
    {"annex.dll", 2, 364, 100, 0},
    {"verbatim.dll", 0, 299, 113, -3},
    {"verbatim.dll", 0, 300, 113, 0},
    {"annex.dll", 0, 0xFFFFFFFF, 113, 0},
    {"annex.dll", 0, 300, 199, 0},
    {"annex.dll", 0, 300, 200, -2},
    {"annex.dll", 0, 300, 99, -2},
    {"annex.dll", 0, 299, 200, -3},
    {"verbatim.dll", 1, 915, 204, -3},
    {"verbatim.dll", 1, 916, 204, 0},
    {"annex.dll", 1, 916, 299, 0},
    {"annex.dll", 1, 916, 300, -2},
    {"annex.dll", 1, 916, 199, -2},
    {"annex.dll", 2, 363, 100, -3},
    {"annex.dll", 2, 364, 199, 0},
    {"annex.dll", 2, 364, 200, -2},
};

TEST(Registration, ResultCodesAtTheBlocksLimits)
{
    for (const ConnectCase &c : kConnectCases) {
        SCOPED_TRACE(std::string(c.dll) + " index " + std::to_string(c.index) + " size " + std::to_string(c.size) +
                     " version " + std::to_string(c.version));
        // Loaded anew for each case, so that an earlier connection cannot influence the result.
        CTestPlugin plugin(c.dll);
        PluginInfo *info = nullptr;
        plugin.GetDLLInfo(&info);
        // The memory is 1024 bytes whatever size is announced. That covers the largest minimum,
        // 916, so an accepted connection writes inside the buffer even when the block claims
        // 0xFFFFFFFF.
        std::vector<uint8_t> block = host_block(1024, c.size, c.version);
        const std::vector<uint8_t> before = block;
        EXPECT_EQ(plugin.Connect(c.index, block.data()), c.expected);
        if (c.expected != 0) {
            EXPECT_TRUE(block == before) << "a refused block was written";
        }
    }
}

TEST(Registration, NullBlockIsRefusedWhateverTheIndex)
{
    for (const char *dll : {"verbatim.dll", "annex.dll"}) {
        CTestPlugin plugin(dll);
        // Null is checked before the index: -1 and 9 would give -4 with a real block, but here
        // they give -1 like the valid indexes.
        for (int32_t index : {0, 1, -1, 9}) EXPECT_EQ(plugin.Connect(index, nullptr), -1) << dll << " " << index;
    }
}

// Reads the pointer-sized word at offset of a block.
uint32_t word(const void *block, size_t offset)
{
    // Four bytes are a whole pointer only in a 32-bit build, which the block offsets assume
    // throughout. Copying avoids any alignment or aliasing rule for the cast.
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t *>(block) + offset, 4);
    return value;
}

// Four bytes of host_block's filling read as one word.
constexpr uint32_t UNTOUCHED = 0xCDCDCDCD;

// What a connected object type block must hold for one plug-in; id is compared with bytes 8 to 15,
// right after the size and version words.
struct TypeCase {
    const char *dll;
    const char *typeName;
    const char *pattern;
    int32_t flags;
    std::vector<uint8_t> id;
};

const TypeCase kTypeCases[] = {
    {"verbatim.dll", "Verbatim", "Verbatim%03d", 0, {0xf0, 0xb6, 0xb1, 0x4d, 0x9c, 0xae, 0x89, 0x41}},
    {"annex.dll", "Annex", "Annex%d", 4127, {0xb9, 0xeb, 0x41, 0x53, 0x33, 0x14, 0xa3, 0x45}},
};

TEST(Registration, ObjectTypeBlockFieldsWrittenAndLeftAlone)
{
    // Operations the framework writes (non-zero) and the fields it sets to 0.
    const size_t written[] = {84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 144,
                              156, 160, 220, 224, 236, 240, 244, 248};
    const size_t zeroed[] = {212, 216, 232};
    for (const TypeCase &c : kTypeCases) {
        SCOPED_TRACE(c.dll);
        CTestPlugin plugin(c.dll);
        std::vector<uint8_t> block = connected(plugin, 0, 300, 113);
        // Stops here when the connection was refused, since the block is then empty and the reads
        // below would run past it.
        ASSERT_EQ(block.size(), 300u);
        const auto *type = reinterpret_cast<const ObjectTypeBlock *>(block.data());
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 16), c.id);
        EXPECT_STREQ(type->head.typeName, c.typeName);
        EXPECT_STREQ(type->head.namePattern, c.pattern);
        EXPECT_EQ(type->head.typeFlags, c.flags);
        EXPECT_EQ(type->bitmapId, 102);
        for (size_t at : written) EXPECT_NE(word(type, at), 0u) << "offset " << at;
        // Checked apart from zero, because a word the plug-in skipped would still hold the filling
        // and pass as non-zero.
        for (size_t at : written) EXPECT_NE(word(type, at), UNTOUCHED) << "offset " << at;
        for (size_t at : zeroed) EXPECT_EQ(word(type, at), 0u) << "offset " << at;
        // The host's services, fnGetBitmap and the unused words keep the host's bytes.
        for (size_t at = 148; at < 300; at += 4) {
            // A word counts as the plug-in's when it is in one of the two lists or at 228, which
            // is in neither and so is not compared here. Offset 152, for example, is in no list
            // and must still read 0xCDCDCDCD.
            const bool ours = std::find(std::begin(written), std::end(written), at) != std::end(written) ||
                              std::find(std::begin(zeroed), std::end(zeroed), at) != std::end(zeroed) || at == 228;
            if (!ours) {
                EXPECT_EQ(word(type, at), UNTOUCHED) << "offset " << at;
            }
        }
    }
}

// What a connected scene block must hold for one plug-in; hook696 tells whether the plug-in's own
// scene revision is high enough for it to write offset 696.
struct SceneCase {
    const char *dll;
    bool hook696;
    std::vector<uint8_t> id;
};

const SceneCase kSceneCases[] = {
    {"verbatim.dll", false, {0xed, 0x82, 0x0e, 0x4d, 0x9c, 0xae, 0x77, 0x83}},
    {"annex.dll", true, {0x12, 0x21, 0x9a, 0x53, 0x33, 0x15, 0x40, 0xdc}},
};

TEST(Registration, SceneBlockGetsTheHooksAndKeepsTheRest)
{
    for (const SceneCase &c : kSceneCases) {
        SCOPED_TRACE(c.dll);
        CTestPlugin plugin(c.dll);
        // Both plug-ins get a block of version 210, so the difference at offset 696 can come only
        // from their own revisions, 204 and 210.
        std::vector<uint8_t> block = connected(plugin, 1, 916, 210);
        ASSERT_EQ(block.size(), 916u);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 16), c.id);
        for (size_t at = 16; at < 916; at += 4) {
            // From 644 to 692 there are 13 words; without 652 that leaves the 12 that Connect
            // writes for every revision: the notice, the export phase, the nine hooks of the array
            // and 692.
            const bool hook = (at >= 644 && at <= 692 && at != 652) || (at == 696 && c.hook696);
            if (hook)
                EXPECT_TRUE(word(block.data(), at) != 0 && word(block.data(), at) != UNTOUCHED) << "offset " << at;
            else
                EXPECT_EQ(word(block.data(), at), UNTOUCHED) << "offset " << at;
        }
    }
}

TEST(Registration, AuxiliaryBlockCarriesBothIdentifiersAndFifteenOperations)
{
    CTestPlugin plugin("annex.dll");
    PluginInfo *info = nullptr;
    plugin.GetDLLInfo(&info);
    AuxiliaryBlock *aux = plugin.Auxiliary(2);
    ASSERT_NE(aux, nullptr);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(aux);
    EXPECT_EQ(std::vector<uint8_t>(bytes + 8, bytes + 16), Bytes("12 50 4b 53 33 15 4c 64"));
    // The second identifier is the one that annex.dll's object type block carries, so the two
    // tables must change together.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 24, bytes + 32), Bytes("b9 eb 41 53 33 14 a3 45"));
    EXPECT_EQ(aux->word32, 0);
    for (size_t at = 16; at < 364; ++at) {
        // Leaves out what the connection writes: the second identifier at 24 to 31 with word32
        // behind it, and the fifteen 4-byte operations at 176 to 235.
        if ((at >= 24 && at < 36) || (at >= 176 && at < 236)) continue;
        EXPECT_EQ(bytes[at], 0xCD) << "byte " << at;
    }
    for (int i = 0; i < 15; ++i) EXPECT_NE(aux->fnAux[i], nullptr) << 176 + 4 * i;
}

// Calls a block word as a __stdcall operation of n int32 arguments, all 3.
int32_t call(void *operation, int n)
{
    typedef int32_t(__stdcall * F1)(int32_t);
    typedef int32_t(__stdcall * F2)(int32_t, int32_t);
    typedef int32_t(__stdcall * F3)(int32_t, int32_t, int32_t);
    typedef int32_t(__stdcall * F4)(int32_t, int32_t, int32_t, int32_t);
    typedef int32_t(__stdcall * F5)(int32_t, int32_t, int32_t, int32_t, int32_t);
    switch (n) {
    case 1: return reinterpret_cast<F1>(operation)(3);
    case 2: return reinterpret_cast<F2>(operation)(3, 3);
    case 3: return reinterpret_cast<F3>(operation)(3, 3, 3);
    case 4: return reinterpret_cast<F4>(operation)(3, 3, 3, 3);
    default: return reinterpret_cast<F5>(operation)(3, 3, 3, 3, 3);
    }
}

TEST(Registration, AuxiliaryOperationsAnswerTheirDefaults)
{
    const struct {
        int offset, arguments, result;
    } cases[] = {
        {176, 4, 0}, {180, 5, 0}, {184, 2, 0}, {188, 1, 0}, {192, 1, 0}, {196, 2, 0}, {200, 2, 0}, {204, 2, 1},
        {208, 3, 0}, {212, 3, 0}, {216, 3, 0}, {220, 2, 9982}, {224, 3, 0}, {228, 2, -30}, {232, 2, -31},
    };
    CTestPlugin plugin("annex.dll");
    PluginInfo *info = nullptr;
    plugin.GetDLLInfo(&info);
    AuxiliaryBlock *aux = plugin.Auxiliary(2);
    ASSERT_NE(aux, nullptr);
    // The offset becomes an array index: 204 gives (204 - 176) / 4 = 7, the operation that answers
    // 1.
    for (const auto &c : cases) EXPECT_EQ(call(aux->fnAux[(c.offset - 176) / 4], c.arguments), c.result) << c.offset;
}

TEST(Registration, SceneHooksAnswerTheirDefaults)
{
    // Offset 688 is not in this table because its first argument selects the operation; it gets
    // its own calls below. The argument counts must match the forwarders, as call() relies on
    // them.
    const struct {
        int offset, arguments, result;
    } cases[] = {
        {656, 1, 0}, {660, 3, 0}, {664, 3, 0}, {668, 2, 0}, {672, 3, 0}, {676, 2, 0},
        {680, 1, 0}, {684, 2, 1}, {692, 4, 0}, {696, 1, 0},
    };
    // annex.dll is used because its scene revision, 210, fills offset 696; with verbatim.dll that
    // word would still be the host's and could not be called.
    CTestPlugin plugin("annex.dll");
    PluginInfo *info = nullptr;
    plugin.GetDLLInfo(&info);
    SceneServicesBlock *scene = plugin.Scene(1);
    ASSERT_NE(scene, nullptr);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(scene);
    for (const auto &c : cases) {
        void *operation;
        std::memcpy(&operation, bytes + c.offset, 4);
        EXPECT_EQ(call(operation, c.arguments), c.result) << c.offset;
    }
    typedef int32_t(__stdcall * Hook688)(int32_t kind, int32_t a);
    // Index 8 is offset 656 + 4 * 8 = 688.
    const auto hook688 = reinterpret_cast<Hook688>(scene->fnSceneHook[8]);
    // Kinds 1 and 2 reach the two default operations; 3 and 0 match neither and must give 0 as
    // well.
    for (int32_t kind : {1, 2, 3, 0}) EXPECT_EQ(hook688(kind, 5), 0) << "kind " << kind;
    EXPECT_EQ(scene->fnExportPhase(nullptr, PHASE_BEGIN, HostOutput), 0);
}

}  // namespace
