// Module scene: the host's scene-services block and the script's global
// scene, through which a script asks the host to refresh its views.
#include <cstddef>
#include <cstring>

#include "class.h"
#include "classes/scene.h"
#include "script_classes.h"

SceneServicesBlock *SCN_scene = nullptr;

// Nightjar's plug-in identifier, byte 8 of the block first.
static const uint8_t SCN_identifier[8] = {0x51, 0xF0, 0xDC, 0x42, 0x42, 0xF3, 0x87, 0xAC};

void SCN_connect(SceneServicesBlock *block)
{
    SCN_scene = block;
    std::memcpy(block->identifier, SCN_identifier, sizeof SCN_identifier);
    // Nightjar has no scene hooks; the words of later revisions stay the host's.
    constexpr size_t first = offsetof(SceneServicesBlock, fnSceneNotify);
    constexpr size_t end = offsetof(SceneServicesBlock, fnSceneHook692);
    std::memset(reinterpret_cast<uint8_t *>(block) + first, 0, end - first);
}

// scene:invalidate(): asks the host to refresh; nothing before the host has
// connected its scene services.
static int SCN_lua_invalidate(lua_State *)
{
    if (SCN_scene && SCN_scene->fnInvalidate) SCN_scene->fnInvalidate(INVALIDATE_A, INVALIDATE_B);
    return 0;
}

static const luaL_Reg SCN_methods[] = {
    {"invalidate", SCN_lua_invalidate},
    {nullptr, nullptr},
};

void SCN_init()
{
    ClassEntry *entry = CLS_define_class(scene_class_text, "=scene.lua", "Scene", SCN_methods);
    if (!entry) return;
    // The instance is never released: the global keeps it for the plug-in's life.
    CLS_push(CLS_instantiate(entry));
    lua_setglobal(LUA_state, "scene");
}
