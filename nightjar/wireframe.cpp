// Module wireframe: the class Wireframe, through which a script's wireframe
// method draws its object in the editor views. The shapes are Lua methods of
// the class text; the one native method, line, hands a segment to the host.
#include "class.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/wireframe.h"

// The segment the host receives: start x, y, z, end x, y, z. One array for
// the module; the host takes the segment over before its call returns.
static double WRF_line[6];

// A start coordinate not given counts as -1, an end coordinate as 1, so that
// a bare line() draws the diagonal of the unit cube.
static const double WRF_defaults[6] = {-1, -1, -1, 1, 1, 1};

// A coordinate that is given must be a number (or numeric text, or true);
// anything else, nil included, is the standard argument error.
static double WRF_coordinate(lua_State *L, int index, double absent)
{
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index);  // the usual case, quickly
    double v = absent;
    if (!lua_isnone(L, index) && !LUA_get_number(L, index, &v)) luaL_typerror(L, index, "number");
    return v;
}

// Wireframe:line(x0, y0, z0, x1, y1, z1): one segment to the host.
static int WRF_lua_line(lua_State *L)
{
    HostId objectID;
    const auto addVertexEdge = reinterpret_cast<AddVertexEdgeFn>(
        CLS_check_callback(L, 1, "addVertexEdge", "objectID", "line", &objectID));
    for (int k = 0; k < 6; k++)
        WRF_line[k] = WRF_coordinate(L, k + 2, WRF_defaults[k]);
    addVertexEdge(objectID, WRF_line);
    return 0;
}

int WRF_wireframe(AddVertexEdgeFn addVertexEdge, HostId objectID)
{
    const int ref = CLS_instantiate(CLS_get_class("Wireframe"));
    CLS_set_property(ref, "addVertexEdge", reinterpret_cast<void *>(addVertexEdge));
    CLS_set_property(ref, "objectID", objectID);
    CLS_open_callback(reinterpret_cast<void *>(addVertexEdge), objectID);
    return ref;
}

static const luaL_Reg WRF_methods[] = {
    {"line", WRF_lua_line},
    {nullptr, nullptr},
};

void WRF_init()
{
    CLS_define_class(wireframe_class_text, "=wireframe.lua", "Wireframe", WRF_methods);
}
