// Module pov: the class Pov, through which a script's toPOV method writes its
// object's POV-Ray text. The statements are Lua methods of the class text;
// the one native method, write, sends text to the host's export.
#include "class.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/pov.h"

// Pov:write(...): each text argument (a number as its %.16g text) is one
// output call, with no separator; a last call ends the line.
static int POV_lua_write(lua_State *L)
{
    HostId fileID;
    const auto output = reinterpret_cast<OutputFn>(CLS_check_callback(L, 1, "output", "fileID", "write", &fileID));
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; i++) {
        // Strings, the usual pieces, are taken as they are; the rest by the reading rules.
        const char *text = lua_type(L, i) == LUA_TSTRING ? lua_tostring(L, i) : LUA_get_text(L, i);
        if (!text) luaL_typerror(L, i, "string");
        output(fileID, text);
    }
    output(fileID, "\n");
    return 0;
}

int POV_pov(OutputFn output, HostId fileID)
{
    const int ref = CLS_instantiate(CLS_get_class("Pov"));
    CLS_set_property(ref, "output", reinterpret_cast<void *>(output));
    CLS_set_property(ref, "fileID", fileID);
    CLS_open_callback(reinterpret_cast<void *>(output), fileID);
    return ref;
}

static const luaL_Reg POV_methods[] = {
    {"write", POV_lua_write},
    {nullptr, nullptr},
};

void POV_init()
{
    CLS_define_class(pov_class_text, "=pov.lua", "Pov", POV_methods);
}
