// Module wireframe: the class Wireframe, through which a script's wireframe
// method draws its object in the editor views. The shapes are Lua methods of
// the class text; the one native method, line, hands a segment to the host.
#include "class.h"
#include "class_fast.h"
#include "lua_services.h"
#include "script_classes.h"

#include "classes/wireframe.h"

// The segment the host receives: start x, y, z, end x, y, z. One array for
// the module; the host takes the segment over before its call returns.
static double WRF_line[6];

// A start coordinate not given counts as -1, an end coordinate as 1, so that
// a bare line() draws the diagonal of the unit cube.
static const double WRF_defaults[6] = {-1, -1, -1, 1, 1, 1};

const CLS_BoundKind WRF_kind = {"Wireframe", "addVertexEdge", "objectID"};

// A coordinate that is given must be a number (or numeric text, or true);
// anything else, nil included, is the standard argument error. A number is
// taken in line; this is the rest.
static double WRF_other_coordinate(lua_State *L, int index)
{
    double v = 0;
    if (!LUA_get_number(L, index, &v)) luaL_typerror(L, index, "number");
    return v;
}

// Wireframe:line(x0, y0, z0, x1, y1, z1): one segment to the host.
static int WRF_lua_line(lua_State *L)
{
    HostId objectID;
    const auto addVertexEdge = reinterpret_cast<AddVertexEdgeFn>(CLS_fast_bound_callback(L, WRF_kind, "line", &objectID));
    const int given = CLS_argument_count(L) - 1;
    for (int k = 0; k < 6; k++) {
        if (k >= given) WRF_line[k] = WRF_defaults[k];
        else if (!CLS_number_argument(L, k + 2, &WRF_line[k])) WRF_line[k] = WRF_other_coordinate(L, k + 2);
    }
    addVertexEdge(objectID, WRF_line);
    return 0;
}

CLS_Bound WRF_wireframe(AddVertexEdgeFn addVertexEdge, HostId objectID)
{
    return CLS_Bound(WRF_kind, reinterpret_cast<void *>(addVertexEdge), objectID);
}

static const luaL_Reg WRF_methods[] = {
    {"line", WRF_lua_line},
    {nullptr, nullptr},
};

void WRF_init()
{
    CLS_define_class(wireframe_class_text, "=wireframe.lua", "Wireframe", WRF_methods);
}
