// Module class, fast paths: a native method's arguments read straight from
// the Lua stack. Wireframe:line and Pov:write run for every segment and every
// piece of text of a redraw or an export, and there the Lua API's checks on
// each access are a large part of their cost. These give the same answers as
// lua_gettop, lua_type, lua_tonumber and lua_tostring for a number or a string argument;
// anything else goes the API's way.
#pragma once

#include "class.h"
#include "lua_services.h"

#include "lobject.h"
#include "lstate.h"

// lua_gettop(L): the number of arguments of the running native.
inline int CLS_argument_count(lua_State *L)
{
    return static_cast<int>(L->top - L->base);
}

// Argument index (1 to lua_gettop(L)) of the running native.
inline const TValue *CLS_argument(lua_State *L, int index)
{
    return L->base + (index - 1);
}

// The number at argument index, if it is one (not numeric text).
inline bool CLS_number_argument(lua_State *L, int index, double *out)
{
    const TValue *value = CLS_argument(L, index);
    if (!ttisnumber(value)) return false;
    *out = nvalue(value);
    return true;
}


// The binding found last by CLS_bound_callback (null instance when none):
// the operation in progress, looked at first. Closing a binding clears it.
struct CLS_BoundCache {
    const Table *instance;
    const CLS_BoundKind *kind;
    void *callback;
    void *id;
};
extern CLS_BoundCache CLS_bound_cache;

// CLS_bound_callback, with the operation in progress checked inline.
inline void *CLS_fast_bound_callback(lua_State *L, const CLS_BoundKind &kind, const char *method, void **id)
{
    const TValue *self = L->base;
    if (self < L->top && ttistable(self) && hvalue(self) == CLS_bound_cache.instance &&
        CLS_bound_cache.kind == &kind) {
        *id = CLS_bound_cache.id;
        return CLS_bound_cache.callback;
    }
    return CLS_bound_callback(L, kind, method, id);
}
