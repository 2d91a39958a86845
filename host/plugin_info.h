// Registration records exchanged with the modeller when a plug-in library is
// loaded: the info block handed out by GetDLLInfo, its interface list, and the
// head that every interface block starts with.
//
// These are byte layouts fixed by a host built separately. Every struct is
// packed and every offset is pinned below, so that no compiler choice (padding,
// the alignment of doubles) can move a field.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void *) == 4, "the host's blocks hold 32-bit pointers");

// Result codes of GetInterfaceFunctions and of the plug-ins' host operations.
enum PluginResult : int32_t {
    PR_OK = 0,
    PR_MISSING_BLOCK = -1,   // null block (or identifier)
    PR_WRONG_VERSION = -2,   // major revision differs from the interface type
    PR_BLOCK_TOO_SMALL = -3,
    PR_BAD_INDEX = -4,       // interface index out of range
    PR_NO_SERVICE = -6,      // a host service the object needs is absent
    PR_NO_SUCH_ITEM = -30,
};

// Interface types of an InterfaceEntry; the major revision must equal the type for 1 and 2.
enum InterfaceType : int32_t {
    IT_OBJECT_TYPE = 1,
    IT_SCENE_SERVICES = 2,
    IT_AUXILIARY = 8,
};

// The major part of a block's or an entry's revision, the only part host and
// plug-in compare (integer division, truncating toward zero).
constexpr int32_t major_revision(int32_t version) { return version / 100; }

// What each plug-in writes: the info block's layout version, then the block
// revision it lists for each of its interfaces (InterfaceEntry.version).
constexpr int32_t INFO_VERSION_NIGHTJAR = 1103;
constexpr int32_t INFO_VERSION_VERBATIM = 1103;
constexpr int32_t INFO_VERSION_ANNEX = 1104;
constexpr int32_t REVISION_OBJECT_TYPE_NIGHTJAR = 107;  // its fnCreate takes no argument
constexpr int32_t REVISION_SCENE_NIGHTJAR = 201;
constexpr int32_t REVISION_OBJECT_TYPE_VERBATIM = 112;
constexpr int32_t REVISION_SCENE_VERBATIM = 204;
constexpr int32_t REVISION_OBJECT_TYPE_ANNEX = 113;
constexpr int32_t REVISION_SCENE_ANNEX = 210;
constexpr int32_t REVISION_AUXILIARY_ANNEX = 100;

// The typeFlags word each plug-in writes into its object-type blocks; the
// bits' meaning is the host's.
constexpr int32_t TYPE_FLAGS_NIGHTJAR = 0xA0E;  // 2574: bits 1, 2, 3, 9, 11
constexpr int32_t TYPE_FLAGS_VERBATIM = 0;
constexpr int32_t TYPE_FLAGS_ANNEX = 0x101F;    // 4127

// Minimum sizes of the host's blocks, compared as unsigned numbers.
constexpr uint32_t OBJECT_TYPE_BLOCK_MIN = 300;
constexpr uint32_t SCENE_SERVICES_BLOCK_MIN = 916;
constexpr uint32_t AUXILIARY_BLOCK_MIN = 364;

#pragma pack(push, 1)

// One interface a library offers: its type and the block revision it implements.
struct InterfaceEntry {
    int32_t type;
    int32_t version;
};

// The info block: 912 + 8 * n bytes, allocated and zeroed by the plug-in.
struct PluginInfo {
    int32_t infoVersion;     // INFO_VERSION_*
    char name[32];
    char copyright[128];
    char email[128];
    char url[128];
    char description[256];
    void *icon;              // HICON from the library's resources
    uint8_t reserved[220];
    int32_t interfaceCount;
    InterfaceEntry interfaces[1];  // interfaceCount entries, then 8 spare zero bytes
};

// Size of an info block listing n interfaces, spare entry included.
constexpr size_t plugin_info_size(size_t n) { return 912 + 8 * n; }

// The head common to every interface block; object-type blocks use all of it,
// scene-services and auxiliary blocks only the first 16 bytes.
struct BlockHead {
    uint32_t size;           // host: size of its block in bytes
    int32_t version;         // host: revision; version / 100 is the major revision
    uint8_t identifier[8];   // plug-in: names the object type or the plug-in
    char typeName[32];       // object type only
    char namePattern[32];    // object type only: one integer conversion
    int32_t typeFlags;       // object type only
};

#pragma pack(pop)

static_assert(sizeof(InterfaceEntry) == 8, "InterfaceEntry layout");
static_assert(offsetof(PluginInfo, infoVersion) == 0, "PluginInfo layout");
static_assert(offsetof(PluginInfo, name) == 4, "PluginInfo layout");
static_assert(offsetof(PluginInfo, copyright) == 36, "PluginInfo layout");
static_assert(offsetof(PluginInfo, email) == 164, "PluginInfo layout");
static_assert(offsetof(PluginInfo, url) == 292, "PluginInfo layout");
static_assert(offsetof(PluginInfo, description) == 420, "PluginInfo layout");
static_assert(offsetof(PluginInfo, icon) == 676, "PluginInfo layout");
static_assert(offsetof(PluginInfo, reserved) == 680, "PluginInfo layout");
static_assert(offsetof(PluginInfo, interfaceCount) == 900, "PluginInfo layout");
static_assert(offsetof(PluginInfo, interfaces) == 904, "PluginInfo layout");
static_assert(plugin_info_size(2) == 928 && plugin_info_size(3) == 936, "PluginInfo size");

static_assert(offsetof(BlockHead, size) == 0, "BlockHead layout");
static_assert(offsetof(BlockHead, version) == 4, "BlockHead layout");
static_assert(offsetof(BlockHead, identifier) == 8, "BlockHead layout");
static_assert(offsetof(BlockHead, typeName) == 16, "BlockHead layout");
static_assert(offsetof(BlockHead, namePattern) == 48, "BlockHead layout");
static_assert(offsetof(BlockHead, typeFlags) == 80, "BlockHead layout");
static_assert(sizeof(BlockHead) == 84, "BlockHead size");

// The two exports of every plug-in library (caller-cleans).
extern "C" {
typedef int32_t (__cdecl *GetDLLInfoFn)(PluginInfo **out);
typedef int32_t (__cdecl *GetInterfaceFunctionsFn)(int32_t index, void *block);
}
