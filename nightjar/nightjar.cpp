// Module nightjar: the library entry point and the two exports the host
// calls. Everything is decided once, in the first GetDLLInfo: the script
// state, the built-in classes, the scripts of the Plugins folder and the
// object types they define.
#include "nightjar.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "class.h"
#include "lua32.h"
#include "lua_services.h"
#include "object.h"
#include "script_classes.h"

HINSTANCE g_hInst = nullptr;
int NJR_num_objects = 0;
int NJR_num_interfaces = 0;

// Built once and handed out for the library's life.
static PluginInfo *NJR_info = nullptr;

// The modules' start-up routines, in the order in which each may rely on the
// ones before it: the class system first, the error handlers before any other
// built-in class text, Scene after Dialog and Pov. The object types come last,
// in NJR_start: OBJ_init_object_interfaces runs the scripts (module scripts)
// and publishes the types. Modules misc, mstream, handles and toolbar have
// no start-up: they keep no script class and start empty.
static void (*const NJR_module_inits[])() = {
    CLS_init, LUA_init, DLG_init, POV_init, SCN_init, SIO_init, WRF_init,
};

bool NJR_open_script_state()
{
    if (!LUA_open()) return false;
    L32_open(LUA_state);
    for (auto init : NJR_module_inits) init();
    return true;
}

static const struct {
    size_t offset;
    size_t size;
    const char *text;
} NJR_texts[] = {
    {offsetof(PluginInfo, name), sizeof PluginInfo::name, "Nightjar"},
    {offsetof(PluginInfo, copyright), sizeof PluginInfo::copyright, "Copyright (c) 2026 the Nightjar authors"},
    {offsetof(PluginInfo, email), sizeof PluginInfo::email, "nightjar@example.org"},
    {offsetof(PluginInfo, url), sizeof PluginInfo::url, "https://example.org/nightjar"},
    {offsetof(PluginInfo, description), sizeof PluginInfo::description,
     "This plugin enables object coding using the Lua scripting language"},
};

static PluginInfo *NJR_build_info()
{
    uint8_t *bytes = static_cast<uint8_t *>(std::calloc(1, plugin_info_size(NJR_num_interfaces)));
    if (!bytes) return nullptr;
    PluginInfo *info = reinterpret_cast<PluginInfo *>(bytes);
    info->infoVersion = INFO_VERSION_NIGHTJAR;
    for (const auto &t : NJR_texts) std::memcpy(bytes + t.offset, t.text, std::min(std::strlen(t.text), t.size - 1));
    info->icon = LoadIconA(g_hInst, MAKEINTRESOURCEA(1));
    info->interfaceCount = NJR_num_interfaces;
    InterfaceEntry *entries = reinterpret_cast<InterfaceEntry *>(bytes + offsetof(PluginInfo, interfaces));
    for (int i = 0; i < NJR_num_objects; i++) entries[i] = InterfaceEntry{IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_NIGHTJAR};
    entries[NJR_num_objects] = InterfaceEntry{IT_SCENE_SERVICES, REVISION_SCENE_NIGHTJAR};
    return info;
}

static bool NJR_start()
{
    if (!NJR_open_script_state()) return false;
    NJR_num_objects = OBJ_init_object_interfaces();
    NJR_num_interfaces = NJR_num_objects + 1;
    NJR_info = NJR_build_info();
    return NJR_info != nullptr;
}

// A start-up that fails shuts the script state down again and offers no
// interface, so that no later call reaches the closed state.
static void NJR_stop()
{
    LUA_close();
    NJR_num_objects = 0;
    NJR_num_interfaces = 0;
}

int32_t __cdecl GetDLLInfo(PluginInfo **out)
{
    if (!out) return 0;
    // Start-up is built to run once; a later call gets the same block.
    if (!NJR_info) {
        bool started = false;
        try {
            started = NJR_start();
        } catch (...) {
        }
        if (!started) {
            NJR_stop();
            return 0;
        }
    }
    *out = NJR_info;
    return 1;
}

static void NJR_connect_object_type(int32_t index, void *block)
{
    OBJ_connect(index, static_cast<ObjectTypeBlock *>(block));
}

static void NJR_connect_scene(int32_t, void *block)
{
    SCN_connect(static_cast<SceneServicesBlock *>(block));
}

// The two kinds of interface: object types come first, the scene services last.
static const struct {
    int32_t type;
    uint32_t minimumSize;
    void (*connect)(int32_t index, void *block);
} NJR_kinds[] = {
    {IT_OBJECT_TYPE, OBJECT_TYPE_BLOCK_MIN, NJR_connect_object_type},
    {IT_SCENE_SERVICES, SCENE_SERVICES_BLOCK_MIN, NJR_connect_scene},
};

int32_t __cdecl GetInterfaceFunctions(int32_t index, void *block)
{
    if (!block) return PR_MISSING_BLOCK;
    if (index < 0 || index >= NJR_num_interfaces) return PR_BAD_INDEX;
    const auto &kind = NJR_kinds[index < NJR_num_objects ? 0 : 1];
    const BlockHead *head = static_cast<const BlockHead *>(block);
    if (head->size < kind.minimumSize) return PR_BLOCK_TOO_SMALL;
    if (major_revision(head->version) != kind.type) return PR_WRONG_VERSION;
    // A block that passed the checks is connected; should filling it fail
    // (the script state out of memory), what was written stands.
    try {
        kind.connect(index, block);
    } catch (...) {
    }
    return PR_OK;
}

// Unloaded by FreeLibrary (a host that reloads its plug-ins), the library
// gives back what it took from the process: the script state with all its
// memory, the info block and the panel font. At the end of the process
// (reserved not null) the system takes everything back by itself.
static void NJR_unload()
{
    NJR_stop();
    std::free(NJR_info);
    NJR_info = nullptr;
    DLG_free_font();
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved) NJR_unload();
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    if (g_hInst) return FALSE;
    g_hInst = instance;
    return TRUE;
}
