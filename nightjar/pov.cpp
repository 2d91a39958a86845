// Module pov: the class Pov, through which a script's toPOV method writes its
// object's POV-Ray text. The statements are Lua methods of the class text;
// the one native method, write, sends text to the host's export.
#include "class.h"
#include "class_fast.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/pov.h"
#include "number_text.h"

const CLS_BoundKind POV_kind = {"Pov", "output", "fileID"};

static_assert(NUMBER_TEXT_SIZE <= LUAI_MAXNUMBER2STR, "a number's text fits Lua's own buffer for it");

// Pov:write(...): each text argument (a number as its %.16g text) is one
// output call, with no separator; a last call ends the line.
static int POV_lua_write(lua_State *L)
{
    HostId fileID;
    const auto output = reinterpret_cast<OutputFn>(CLS_fast_bound_callback(L, POV_kind, "write", &fileID));
    const int top = lua_gettop(L);
    char number[NUMBER_TEXT_SIZE];
    for (int i = 2; i <= top; i++) {
        // Strings and numbers, the usual pieces, quickly; the rest by the reading rules.
        const char *text = CLS_string_argument(L, i);
        double v;
        if (!text && CLS_number_argument(L, i, &v)) {
            number_to_text(number, v);
            text = number;
        } else if (!text) {
            text = LUA_get_text(L, i);
            if (!text) luaL_typerror(L, i, "string");
        }
        output(fileID, text);
    }
    output(fileID, "\n");
    return 0;
}

CLS_Bound POV_pov(OutputFn output, HostId fileID)
{
    return CLS_Bound(POV_kind, reinterpret_cast<void *>(output), fileID);
}

static const luaL_Reg POV_methods[] = {
    {"write", POV_lua_write},
    {nullptr, nullptr},
};

void POV_init()
{
    CLS_define_class(pov_class_text, "=pov.lua", "Pov", POV_methods);
}
