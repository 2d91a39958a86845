// Module lua32: Lua 3.2's global library names on Lua 5.1.
//
// Most 3.2 names are 5.1 functions under another name (strlen is string.len,
// mod is math.fmod). Where 3.2 behaved differently the name gets a native of
// its own here, so that a 3.2 script keeps meaning what it meant:
// - getn, tinsert, tremove, foreachi and sort take a list's size from its n
//   field (else from its largest numeric index), and tinsert and tremove
//   update n; the items they move or copy cost what the list holds, not
//   what n says (so does 5.1's table.insert, which is replaced for that);
// - foreach, foreachi and foreachvar stop at the first result that is not nil
//   (false counts as nil, as everywhere the plug-in reads a script's value);
// - dofile, dostring and call in "x" mode report an error through
//   _ERRORMESSAGE and return nil instead of passing the error on;
// - error(message) raises the message as it is, without a position, and
//   error(nil) ends the chunk without any message;
// - gsub with a function takes the empty text when the function gives none;
//   it and strfind are the string library's 3.2 versions (lua32.gsub and
//   lua32.strfind in the registry), to which "()" is an empty capture;
// - collectgarbage([limit]) collects at once;
// - sort returns the list; tonumber with a base reads a sign and takes only
//   the whole text; assert's message is 3.2's "assertion failed!  m".
// The tag-method family (newtag, settag, tag, settagmethod, gettagmethod,
// copytagmethods) is the virtual machine's (lua_newtag ...), and getglobal
// and setglobal run the tag methods of the global's value as the script's
// own code does (lua_getglobalev). Coroutines did not exist in 3.2 and
// would let a script run the plug-in's natives on a second Lua thread, so the
// coroutine table is removed.
#include "lua32.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A list size or position as a whole number: the plug-in's one rule
// (LUA_to_int32: cut toward zero, NaN gives 0), kept far from the int limits
// so that n + 1 and n - 1 stay defined.
static int L32_to_int(lua_Number n)
{
    constexpr int32_t limit = 1 << 30;
    const int32_t v = LUA_to_int32(n);
    return v < -limit ? -limit : v > limit ? limit : v;
}

// Argument i as a list position by that rule: an error when it is no number,
// the default when it is absent and a default is given.
static int L32_position(lua_State *L, int i)
{
    return L32_to_int(luaL_checknumber(L, i));
}
static int L32_position(lua_State *L, int i, int absent)
{
    return lua_isnoneornil(L, i) ? absent : L32_position(L, i);
}

// The size of the list at t (an absolute index) as 3.2 gave it: its numeric
// n field as it is, else its largest numeric index that holds a value.
static lua_Number L32_size(lua_State *L, int t)
{
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    const bool counted = lua_type(L, -1) == LUA_TNUMBER;
    lua_Number n = counted ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    if (!counted) {
        lua_pushnil(L);
        while (lua_next(L, t)) {
            if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > n) n = lua_tonumber(L, -2);
            lua_pop(L, 1);
        }
    }
    return n;
}

// That size as a whole number, for the loops over the list.
static int L32_getn(lua_State *L, int t)
{
    return L32_to_int(L32_size(L, t));
}

static void L32_setn(lua_State *L, int t, int n)
{
    lua_pushliteral(L, "n");
    lua_pushinteger(L, n);
    lua_rawset(L, t);
}

// Calls the function at upvalue 1 with this call's arguments and returns all
// its results: the 5.1 function behind a 3.2 name that only adjusts arguments.
static int L32_forward(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Calls f(key, value) with the pair on top of the stack. True, with the
// result left on top, when the result ends the loop; else the result and the
// value are dropped and the key stays.
static bool L32_visit(lua_State *L, int f)
{
    lua_pushvalue(L, f);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (!LUA_is_nil(L, -1)) return true;
    lua_pop(L, 2);
    return false;
}

static int L32_foreach_in(lua_State *L, int t, int f)
{
    lua_pushnil(L);
    while (lua_next(L, t))
        if (L32_visit(L, f)) return 1;
    return 0;
}

// 3.2's result of a chunk that dofile or dostring loaded above base: nil
// after an error (already reported), else its results, or 1 when it gave none.
static int L32_run(lua_State *L, int base, int loadStatus)
{
    if (loadStatus != 0 || LUA_call(0, LUA_MULTRET) != 0) {
        lua_pushnil(L);
        return 1;
    }
    if (lua_gettop(L) == base) lua_pushinteger(L, 1);
    return lua_gettop(L) - base;
}

// A replacement function as 3.2's gsub used it: its result if that is a
// text (or a number), else the empty text.
static int L32_replacement(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    size_t length = 0;
    const char *text = LUA_get_text(L, -1, &length);
    lua_pushlstring(L, text ? text : "", text ? length : 0);
    return 1;
}

static int L32_lua_call(lua_State *L)
{
    luaL_checktype(L, 2, LUA_TTABLE);
    const char *mode = luaL_optstring(L, 3, "");
    const bool handler = !lua_isnone(L, 4);
    const bool protect = std::strchr(mode, 'x') != nullptr;
    lua_settop(L, 4);
    lua_getglobal(L, "_ERRORMESSAGE");  // 5: restored after the call
    if (handler) {
        lua_pushvalue(L, 4);
        lua_setglobal(L, "_ERRORMESSAGE");
    }
    const int base = lua_gettop(L);
    const int n = L32_getn(L, 2);
    luaL_checkstack(L, n + 1, "too many arguments to call");
    lua_pushvalue(L, 1);
    for (int i = 1; i <= n; i++) lua_rawgeti(L, 2, i);
    int status = 0;
    if (protect || handler)
        status = LUA_call(n, LUA_MULTRET);
    else
        lua_call(L, n, LUA_MULTRET);
    if (handler) {
        lua_pushvalue(L, 5);
        lua_setglobal(L, "_ERRORMESSAGE");
    }
    if (status != 0) {
        if (!protect) LUA_raise_reported(L);
        lua_pushnil(L);
        return 1;
    }
    const int results = lua_gettop(L) - base;
    if (!std::strchr(mode, 'p')) return results;
    lua_createtable(L, results, 1);
    lua_insert(L, base + 1);
    for (int i = results; i >= 1; i--) lua_rawseti(L, base + 1, i);
    lua_pushinteger(L, results);
    lua_setfield(L, base + 1, "n");
    return 1;
}

static int L32_lua_collectgarbage(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TSTRING) return L32_forward(L);  // 5.1's options
    const int before = lua_gc(L, LUA_GCCOUNT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_pushinteger(L, before - lua_gc(L, LUA_GCCOUNT, 0));  // kilobytes freed
    return 1;
}

static int L32_lua_dofile(lua_State *L)
{
    const char *path = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    return L32_run(L, 1, LUA_load_file(path));
}

static int L32_lua_dostring(lua_State *L)
{
    size_t length = 0;
    const char *text = luaL_checklstring(L, 1, &length);
    const char *name = luaL_optstring(L, 2, text);
    lua_settop(L, 2);
    return L32_run(L, 2, LUA_load_buffer(text, length, name));
}

static int L32_lua_error(lua_State *L)
{
    const int level = L32_position(L, 2, 0);  // a level asks for 5.1's position
    lua_settop(L, 1);
    if (level > 0 && lua_isstring(L, 1)) {
        luaL_where(L, level);
        lua_insert(L, 1);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

static int L32_lua_foreach(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    return L32_foreach_in(L, 1, 2);
}

static int L32_lua_foreachi(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const int n = L32_getn(L, 1);
    for (int i = 1; i <= n; i++) {
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        if (L32_visit(L, 2)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

static int L32_lua_foreachvar(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return L32_foreach_in(L, 2, 1);
}

static int L32_lua_assert(lua_State *L)
{
    if (!LUA_is_nil(L, 1)) return lua_gettop(L);
    const std::string message(luaL_optstring(L, 2, ""), 0, 100);  // 3.2 cut it there
    return luaL_error(L, "assertion failed!  %s", message.c_str());
}

static int L32_lua_copytagmethods(lua_State *L)
{
    const int to = luaL_checkint(L, 1);
    lua_pushinteger(L, lua_copytagmethods(L, to, luaL_checkint(L, 2)));
    return 1;
}

static int L32_lua_getglobal(lua_State *L)
{
    lua_getglobalev(L, luaL_checkstring(L, 1));
    return 1;
}

static int L32_lua_gettagmethod(lua_State *L)
{
    const int tag = luaL_checkint(L, 1);
    lua_gettagmethod(L, tag, luaL_checkstring(L, 2));
    return 1;
}

static int L32_lua_newtag(lua_State *L)
{
    lua_pushinteger(L, lua_newtag(L));
    return 1;
}

static int L32_lua_getn(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnumber(L, L32_size(L, 1));
    return 1;
}

static int L32_lua_gsub(lua_State *L)
{
    if (lua_isfunction(L, 3)) {
        lua_pushvalue(L, 3);
        lua_pushcclosure(L, L32_replacement, 1);
        lua_replace(L, 3);
    }
    return L32_forward(L);
}

static int L32_lua_nextvar(lua_State *L)
{
    lua_settop(L, 1);
    if (lua_next(L, LUA_GLOBALSINDEX)) return 2;
    lua_pushnil(L);
    return 1;
}

static int L32_lua_rawgetglobal(lua_State *L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_rawget(L, LUA_GLOBALSINDEX);
    return 1;
}

static int L32_lua_rawsetglobal(lua_State *L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    return 1;
}

// rawsettable(table, index, value) stores without a tag method and returns
// nothing (5.1's rawset returns the table).
static int L32_lua_rawsettable(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

static int L32_lua_setglobal(lua_State *L)
{
    const char *name = luaL_checkstring(L, 1);
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_setglobalev(L, name);
    return 1;
}

// settag(t, tag) gives the table the tag and returns it.
static int L32_lua_settag(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settag(L, 1, luaL_checkint(L, 2));
    lua_settop(L, 1);
    return 1;
}

// settagmethod(tag, event, method) returns the method it replaces.
static int L32_lua_settagmethod(lua_State *L)
{
    const int tag = luaL_checkint(L, 1);
    const char *event = luaL_checkstring(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    lua_settagmethod(L, tag, event);
    return 1;
}

static int L32_lua_seterrormethod(lua_State *L)
{
    lua_settop(L, 1);
    lua_getglobal(L, "_ERRORMESSAGE");
    lua_pushvalue(L, 1);
    lua_setglobal(L, "_ERRORMESSAGE");
    return 1;
}

// 5.1's sort sees a copy that holds the list's items 1..n; only the items
// the list holds are copied there and back.
static int L32_lua_sort(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = L32_getn(L, 1);
    lua_settop(L, 2);
    lua_newtable(L);  // 3: the list 5.1's sort sees
    LUA_for_indices(L, 1, 1, n, [L](int k) {
        lua_rawgeti(L, 1, k);
        lua_rawseti(L, 3, k);
        return true;
    });
    std::vector<int> held = LUA_held_indices(L, 3, 1, n);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    // The sort moves items only among the copy's keys and the places it
    // filled: both are copied back.
    const std::vector<int> sorted = LUA_held_indices(L, 3, 1, n);
    held.insert(held.end(), sorted.begin(), sorted.end());
    for (int k : held) {
        lua_rawgeti(L, 3, k);
        lua_rawseti(L, 1, k);
    }
    lua_settop(L, 1);
    return 1;
}

static int L32_lua_tag(lua_State *L)
{
    lua_pushinteger(L, lua_tag(L, 1));
    return 1;
}

// tonumber(e) is e as a number (nil when it is none); with a base other than
// 10 the text is read as C's strtol reads it: spaces, a sign, the digits,
// and only spaces after them.
static int L32_lua_tonumber(lua_State *L)
{
    const int base = luaL_optint(L, 2, 10);
    if (base == 10) {
        if (lua_isnumber(L, 1))
            lua_pushnumber(L, lua_tonumber(L, 1));
        else
            lua_pushnil(L);
        return 1;
    }
    const char *text = luaL_checkstring(L, 1);
    luaL_argcheck(L, 0 <= base && base <= 36, 2, "base out of range");
    char *end = const_cast<char *>(text);
    const long long n = base == 1 ? 0 : std::strtoll(text, &end, base);
    while (std::isspace(static_cast<unsigned char>(*end))) end++;
    if (*end)
        lua_pushnil(L);
    else
        lua_pushnumber(L, static_cast<lua_Number>(n));
    return 1;
}

// The n field of tinsert and tremove, and positions of theirs, are a
// script's numbers: 3.2 moved every item between the position and the end
// one by one, so tinsert({}, -2^31, 1) ran for minutes. The moves here give
// the same table, at the cost of what the table holds.

// t[k] = t[k - by] for every k of first..last (by is 1 or -1), in the order
// of a loop that reads each value before it is overwritten: downwards for
// by = 1, upwards for by = -1. Where both t[k] and t[k - by] are nil the move
// changes nothing, so on a range longer than the table only the moves next
// to a held key are made.
static void L32_move(lua_State *L, int t, int64_t first, int64_t last, int by)
{
    if (first > last) return;
    std::vector<int64_t> moves;
    if (LUA_range_fits(L, t, first - 1, last + 1)) {
        for (int64_t k = first; k <= last; k++) moves.push_back(k);
    } else {
        for (int key : LUA_held_indices(L, t, first - 1, last + 1))
            for (int64_t k : {int64_t(key) + std::min(by, 0), int64_t(key) + std::max(by, 0)})
                if (k >= first && k <= last && (moves.empty() || moves.back() < k)) moves.push_back(k);
    }
    if (by > 0) std::reverse(moves.begin(), moves.end());
    for (int64_t k : moves) {
        lua_rawgeti(L, t, static_cast<int>(k - by));
        lua_rawseti(L, t, static_cast<int>(k));
    }
}

static int L32_lua_tinsert(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = L32_getn(L, 1);
    const int value = lua_gettop(L) >= 3 ? 3 : 2;
    const int pos = value == 3 ? L32_position(L, 2) : n + 1;
    luaL_checkany(L, value);
    L32_setn(L, 1, n + 1);
    L32_move(L, 1, int64_t(pos) + 1, int64_t(n) + 1, 1);
    lua_pushvalue(L, value);
    lua_rawseti(L, 1, pos);
    return 0;
}

static int L32_lua_tremove(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = L32_getn(L, 1);
    const int pos = L32_position(L, 2, n);
    if (n <= 0) return 0;
    lua_rawgeti(L, 1, pos);
    const int result = lua_gettop(L);
    L32_move(L, 1, pos, int64_t(n) - 1, -1);
    L32_setn(L, 1, n - 1);
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    lua_settop(L, result);
    return 1;
}

// 5.1's table.insert, as the table library has it, moving items the same
// way: its position is a script's number too.
static int L32_lua_table_insert(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    int64_t e = int64_t(lua_objlen(L, 1)) + 1;  // the first empty item
    int pos;
    switch (lua_gettop(L)) {
    case 2:
        pos = static_cast<int>(e);
        break;
    case 3:
        pos = luaL_checkint(L, 2);
        e = std::max<int64_t>(e, pos);
        L32_move(L, 1, int64_t(pos) + 1, e, 1);
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(L, 1, pos);
    return 0;
}

// A 3.2 global: a native of this module, or the 5.1 value it renames; a
// native with a 5.1 original gets that original as its upvalue.
struct L32_Global {
    const char *name;
    lua_CFunction native;
    const char *library;  // a global table, or "registry" for a registry field
    const char *original;
};

static const L32_Global L32_globals[] = {
    {"assert", L32_lua_assert, nullptr, nullptr},
    {"call", L32_lua_call, nullptr, nullptr},
    {"collectgarbage", L32_lua_collectgarbage, "_G", "collectgarbage"},
    {"copytagmethods", L32_lua_copytagmethods, nullptr, nullptr},
    {"dofile", L32_lua_dofile, nullptr, nullptr},
    {"dostring", L32_lua_dostring, nullptr, nullptr},
    {"error", L32_lua_error, nullptr, nullptr},
    {"foreach", L32_lua_foreach, nullptr, nullptr},
    {"foreachi", L32_lua_foreachi, nullptr, nullptr},
    {"foreachvar", L32_lua_foreachvar, nullptr, nullptr},
    {"getglobal", L32_lua_getglobal, nullptr, nullptr},
    {"getn", L32_lua_getn, nullptr, nullptr},
    {"gettagmethod", L32_lua_gettagmethod, nullptr, nullptr},
    {"newtag", L32_lua_newtag, nullptr, nullptr},
    {"nextvar", L32_lua_nextvar, nullptr, nullptr},
    {"rawgetglobal", L32_lua_rawgetglobal, nullptr, nullptr},
    {"rawgettable", nullptr, "_G", "rawget"},
    {"rawsetglobal", L32_lua_rawsetglobal, nullptr, nullptr},
    {"rawsettable", L32_lua_rawsettable, nullptr, nullptr},
    {"setglobal", L32_lua_setglobal, nullptr, nullptr},
    {"seterrormethod", L32_lua_seterrormethod, nullptr, nullptr},
    {"settag", L32_lua_settag, nullptr, nullptr},
    {"settagmethod", L32_lua_settagmethod, nullptr, nullptr},
    {"sort", L32_lua_sort, "table", "sort"},
    {"tag", L32_lua_tag, nullptr, nullptr},
    {"tonumber", L32_lua_tonumber, nullptr, nullptr},
    {"tinsert", L32_lua_tinsert, nullptr, nullptr},
    {"tremove", L32_lua_tremove, nullptr, nullptr},

    {"ascii", nullptr, "string", "byte"},
    {"format", nullptr, "string", "format"},
    {"gsub", L32_lua_gsub, "registry", "lua32.gsub"},
    {"strbyte", nullptr, "string", "byte"},
    {"strchar", nullptr, "string", "char"},
    {"strfind", nullptr, "registry", "lua32.strfind"},
    {"strlen", nullptr, "string", "len"},
    {"strlower", nullptr, "string", "lower"},
    {"strrep", nullptr, "string", "rep"},
    {"strsub", nullptr, "string", "sub"},
    {"strupper", nullptr, "string", "upper"},

    {"abs", nullptr, "math", "abs"},
    {"acos", nullptr, "math", "acos"},
    {"asin", nullptr, "math", "asin"},
    {"atan", nullptr, "math", "atan"},
    {"atan2", nullptr, "math", "atan2"},
    {"ceil", nullptr, "math", "ceil"},
    {"cos", nullptr, "math", "cos"},
    {"deg", nullptr, "math", "deg"},
    {"exp", nullptr, "math", "exp"},
    {"floor", nullptr, "math", "floor"},
    {"frexp", nullptr, "math", "frexp"},
    {"ldexp", nullptr, "math", "ldexp"},
    {"log", nullptr, "math", "log"},
    {"log10", nullptr, "math", "log10"},
    {"max", nullptr, "math", "max"},
    {"min", nullptr, "math", "min"},
    {"mod", nullptr, "math", "fmod"},
    {"PI", nullptr, "math", "pi"},
    {"rad", nullptr, "math", "rad"},
    {"random", nullptr, "math", "random"},
    {"randomseed", nullptr, "math", "randomseed"},
    {"sin", nullptr, "math", "sin"},
    {"sqrt", nullptr, "math", "sqrt"},
    {"tan", nullptr, "math", "tan"},
    {nullptr, nullptr, nullptr, nullptr},
};

void L32_open(lua_State *L)
{
    for (const L32_Global *g = L32_globals; g->name; g++) {
        if (g->library && std::strcmp(g->library, "registry") == 0) {
            lua_getfield(L, LUA_REGISTRYINDEX, g->original);
        } else if (g->library) {
            lua_getglobal(L, g->library);
            lua_getfield(L, -1, g->original);
            lua_remove(L, -2);
        }
        if (g->native) lua_pushcclosure(L, g->native, g->library ? 1 : 0);
        lua_setglobal(L, g->name);
    }
    lua_pushnil(L);
    lua_setglobal(L, "coroutine");
    lua_getglobal(L, "table");
    lua_pushcfunction(L, L32_lua_table_insert);
    lua_setfield(L, -2, "insert");
    lua_pop(L, 1);
}
