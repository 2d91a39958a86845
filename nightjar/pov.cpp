// Module pov: the class Pov, through which a script's toPOV method writes its
// object's POV-Ray text. The statements are Lua methods of the class text;
// the one native method, write, sends text to the host's export.
#include "class.h"
#include "class_fast.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/pov.h"
#include "number_text.h"

#include <cstdint>
#include <cstring>

const CLS_BoundKind POV_kind = {"Pov", "output", "fileID"};

static_assert(NUMBER_TEXT_SIZE <= LUAI_MAXNUMBER2STR, "a number's text fits Lua's own buffer for it");

// Pov:write(...): each text argument (a number as its %.16g text) is one
// output call, with no separator; a last call ends the line.
static int POV_lua_write(lua_State *L)
{
    HostId id;
    const auto output = reinterpret_cast<OutputFn>(CLS_fast_bound_callback(L, POV_kind, "write", &id));
    const HostId fileID = id;
    const int count = CLS_argument_count(L);
    char number[NUMBER_TEXT_SIZE];
    // The arguments are walked by address: the host's output does not touch
    // the Lua stack, and after a conversion that may (the reading rules) the
    // addresses are taken again.
    const TValue *end = L->base + count;
    for (const TValue *value = L->base + 1; value < end; value++) {
        // Strings and numbers, the usual pieces, quickly (a number from its
        // bytes); the rest by the reading rules.
        const char *text;
        if (ttisstring(value)) {
            text = svalue(value);
        } else if (ttisnumber(value)) {
            uint64_t bits;
            std::memcpy(&bits, &nvalue(value), sizeof bits);
            number_bits_to_text(number, bits);
            text = number;
        } else {
            const int index = static_cast<int>(value - L->base) + 1;
            text = LUA_get_text(L, index);
            if (!text) luaL_typerror(L, index, "string");
            value = L->base + (index - 1);
            end = L->base + count;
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
