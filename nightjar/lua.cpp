// Module lua: the one script state, protected calls whose errors reach the
// script's _ERRORMESSAGE, and the services a script uses to talk to the user.
//
// Scripts run inside the host and have no console: every error of a chunk or
// a method call is handed to the global _ERRORMESSAGE as it is at the time of
// the error (a script may replace it), and ends only that chunk or call.
// A script shares the host's 32-bit address space, so what it may take is
// bounded: each call by a time limit, the state by a memory budget of
// LUA_MEMORY_LIMIT (512 MB) past which an allocation is the script's "not
// enough memory" error.
#include "report.h"
#include "lua_services.h"

// The room of a table is read from the tables of the Lua 5.1.5 built here.
#include "lobject.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "classes/lua.h"
#include "misc.h"

lua_State *LUA_state = nullptr;

// Its address marks an error that was reported already.
static const char LUA_reported = 0;
// The message handler, made once: every protected call pushes it.
static int LUA_handler_ref = LUA_NOREF;
// Reports and collections running: they may use the memory reserve (below).
static int LUA_reserve_users = 0;

// Counts itself into a counter for its scope, also when an exception (the
// state failing outside every protected call) leaves it.
class LUA_Counted {
public:
    explicit LUA_Counted(int &counter) : m_counter(counter) { ++m_counter; }
    ~LUA_Counted() { --m_counter; }
    LUA_Counted(const LUA_Counted &) = delete;
    LUA_Counted &operator=(const LUA_Counted &) = delete;

private:
    int &m_counter;
};

// An error outside every protected call (the state ran out of memory while
// the plug-in itself was using it). Lua would end the host's process here;
// the exception instead reaches the host entry, which carries on.
static int LUA_panic(lua_State *L)
{
    const char *message = lua_tostring(L, -1);
    throw std::runtime_error(message ? message : "script state failure");
}

// Shows the error value at index through _ERRORMESSAGE. nil (3.2's error(nil))
// and false carry no message, nor does an error reported already; a failing
// _ERRORMESSAGE is not reported again.
static void LUA_report(lua_State *L, int index)
{
    if (LUA_is_nil(L, index) || lua_touserdata(L, index) == &LUA_reported) return;
    index = LUA_absolute(L, index);
    lua_pushliteral(L, "_ERRORMESSAGE");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (lua_isstring(L, index))
        lua_pushvalue(L, index);
    else
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
    RPT_error_reported(lua_tostring(L, -1));
    const LUA_Counted reserve(LUA_reserve_users);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

// ---------------------------------------------------------------------------
// The time a script call may take. The host waits on its own thread for every
// call, so a script that never returns (an endless loop at start-up or in a
// method) would hold the host for ever. Each script call the plug-in makes
// (LUA_call at the outermost level: a chunk at start-up, a method for the
// host) may run for LUA_time_limit milliseconds, far longer than any object
// needs; a call that runs longer is stopped with an error that says where it
// was. Time the user spends in a message box the script opened does not
// count. The clock is looked at once per LUA_STEP_PERIOD steps of the script
// (jumps back and calls), which costs next to nothing.

constexpr int LUA_STEP_PERIOD = 1 << 14;

unsigned long LUA_time_limit = LUA_TIME_LIMIT;
static int LUA_depth = 0;          // LUA_calls running
static bool LUA_clock_running = false;
static DWORD LUA_call_start = 0;   // when the outermost call began, moved on by waits
static bool LUA_stopping = false;  // set when the time ran out, until the outermost call ends
static std::string LUA_stop_message;
static std::string LUA_chunk_running;  // the chunk the outermost call runs, if it is one

static void LUA_start_clock()
{
    LUA_call_start = GetTickCount();
    LUA_clock_running = true;
}

LUA_Waiting::LUA_Waiting() : m_start(GetTickCount()) {}

// A wait is long next to a step: the clock is looked at with the script's
// next step (not thousands of steps later), so that a loop of boxes is
// stopped as soon as its time has run out.
static bool LUA_look_soon = false;
static int LUA_step(lua_State *L);

LUA_Waiting::~LUA_Waiting()
{
    const DWORD waited = GetTickCount() - m_start;
    if (waited > LUA_BOX_TIME) LUA_call_start += waited - LUA_BOX_TIME;
    if (LUA_state && !LUA_stopping) {
        LUA_look_soon = true;
        lua_setstepf(LUA_state, LUA_step, 1);
    }
}

// "source:line: " of the innermost script function running (natives have
// no lines), and the chunk the call runs when that function comes from
// elsewhere: at start-up the message names the script whatever it called.
static std::string LUA_where(lua_State *L)
{
    lua_Debug ar;
    std::string where;
    for (int level = 0; lua_getstack(L, level, &ar); level++) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline <= 0) continue;
        where = std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
        break;
    }
    if (!LUA_chunk_running.empty() && (where.empty() || LUA_chunk_running != ar.source)) {
        const char *name = LUA_chunk_running.c_str();
        where = (*name == '@' || *name == '=' ? name + 1 : name) + std::string(": ") + where;
    }
    return where;
}

// Once the time has run out, every step raises again (a script's pcall
// cannot keep the call going), each time with an error that no handler
// reports: the outermost call reports the stop once, when it ends. Script
// code that the plug-in reaches outside every call (a metamethod) gets a
// clock of its own.
static int LUA_step(lua_State *L)
{
    if (LUA_look_soon) {
        LUA_look_soon = false;
        lua_setstepf(L, LUA_step, LUA_STEP_PERIOD);
    }
    if (!LUA_stopping) {
        if (!LUA_clock_running) LUA_start_clock();
        if (GetTickCount() - LUA_call_start <= LUA_time_limit) return 0;
        LUA_stopping = true;
        char text[160];
        std::snprintf(text, sizeof text,
                      "the script ran for more than %g seconds without returning and was stopped "
                      "(an endless loop?)",
                      LUA_time_limit / 1000.0);
        LUA_stop_message = LUA_where(L) + text;
        lua_setstepf(L, LUA_step, 1);
    }
    return LUA_raise_reported(L);
}

// A stop is told through _ERRORMESSAGE on the clock of the call it stopped:
// the report belongs to the call's time, so a handler of the script's that
// loops is stopped at its first look at the clock, and the call ends soon
// after its limit. (A handler that only shows the box takes far fewer steps
// than a look at the clock needs.)
static void LUA_report_stop(lua_State *L)
{
    LUA_stopping = false;
    lua_setstepf(L, LUA_step, LUA_STEP_PERIOD);
    if (!LUA_clock_running) LUA_start_clock();
    {
        const LUA_Counted inside(LUA_depth);
        lua_pushstring(L, LUA_stop_message.c_str());
        LUA_report(L, -1);
        lua_pop(L, 1);
    }
    LUA_stopping = false;
    lua_setstepf(L, LUA_step, LUA_STEP_PERIOD);
}

// ---------------------------------------------------------------------------
// The memory the state may hold (LUA_MEMORY_LIMIT, lua_services.h). Every
// allocation of the state passes through LUA_allocate, which knows from
// Lua what each block held before, so the count is exact without a header
// per block. A growth past the budget is refused, which Lua raises as its
// memory error in the script that asked; the protected call that the error
// ends then collects the garbage the script left (the Lua build does so for
// every such call, a script's pcall too), and the state works on.
//
// The budget holds for scripts. The plug-in's own small use of the state
// between script calls (publishing the types, binding a writer, reporting
// an error) may go LUA_MEMORY_RESERVE beyond it, so that a script that
// keeps everything it may have stops only itself and the calls after it,
// never the plug-in's start-up or the box that tells of the error.

constexpr size_t LUA_MEMORY_RESERVE = size_t(1) << 20;

size_t LUA_memory_limit = LUA_MEMORY_LIMIT;
static size_t LUA_memory_used = 0;

size_t LUA_memory_in_use()
{
    return LUA_memory_used;
}

static int LUA_collect_all(lua_State *L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// After a memory error the Lua build collects what the failed call left,
// within the budget; when the state is so full that the collector's own
// little need (a smaller table of strings) was refused, the plug-in's
// calls (LUA_call) and the loading of chunks collect again here, on the
// reserve, so that the report and the calls after it have the memory back.
// Protected: a finalizer may fail, and a collection that fails is left to
// the next.
static void LUA_collect(lua_State *L)
{
    const LUA_Counted reserve(LUA_reserve_users);
    if (lua_cpcall(L, LUA_collect_all, nullptr) != 0) lua_pop(L, 1);
}

static void *LUA_allocate(void *, void *block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        std::free(block);
        LUA_memory_used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize) {
        const size_t limit = LUA_memory_limit + (LUA_depth == 0 || LUA_reserve_users ? LUA_MEMORY_RESERVE : 0);
        if (LUA_memory_used > limit || newSize - oldSize > limit - LUA_memory_used) return nullptr;
    }
    void *moved = std::realloc(block, newSize);
    if (!moved) {
        if (newSize > oldSize) return nullptr;
        moved = block;  // Lua counts on a shrink never failing: the block stays as it was
    }
    LUA_memory_used += newSize - oldSize;
    return moved;
}

// Runs at the point of the error, before the stack unwinds.
static int LUA_message_handler(lua_State *L)
{
    LUA_report(L, 1);
    lua_settop(L, 1);
    return 1;
}

bool LUA_open()
{
    LUA_close();
    LUA_state = lua_newstate(LUA_allocate, nullptr);
    if (!LUA_state) return false;
    lua_State *L = LUA_state;
    lua_atpanic(L, LUA_panic);
    static const lua_CFunction libraries[] = {luaopen_base, luaopen_math, luaopen_string, luaopen_table};
    for (lua_CFunction open : libraries) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    LUA_stopping = false;
    lua_setstepf(L, LUA_step, LUA_STEP_PERIOD);
    lua_pushcfunction(L, LUA_message_handler);
    LUA_handler_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
}

void LUA_close()
{
    if (!LUA_state) return;
    lua_close(LUA_state);
    LUA_state = nullptr;
}

LUA_Block::LUA_Block() : m_top(LUA_state ? lua_gettop(LUA_state) : 0) {}

LUA_Block::~LUA_Block()
{
    if (LUA_state) lua_settop(LUA_state, m_top);
}

int LUA_call(int nargs, int nresults)
{
    lua_State *L = LUA_state;
    const int handler = lua_gettop(L) - nargs;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_handler_ref);
    lua_insert(L, handler);
    if (LUA_depth == 0) {
        if (LUA_stopping) LUA_report_stop(L);  // stopped outside every call
        LUA_start_clock();
    }
    int status;
    {
        const LUA_Counted inside(LUA_depth);
        status = lua_pcall(L, nargs, nresults, handler);
        if (status == LUA_ERRMEM) LUA_collect(L);
        lua_remove(L, handler);
        // Out of memory, or an error in the handler: the handler has not
        // reported it, and the report is part of the call (its clock). A stop
        // is told once, by the outermost call (while it unwinds, the handler
        // itself is stopped: "error in error handling").
        if (status != 0 && status != LUA_ERRRUN && !LUA_stopping) LUA_report(L, -1);
    }
    if (LUA_depth == 0) {
        if (LUA_stopping) LUA_report_stop(L);
        LUA_clock_running = false;
    }
    if (status == 0) return 0;
    lua_pop(L, 1);
    for (int i = 0; i < nresults; i++) lua_pushnil(L);
    return status;
}

static int LUA_loaded(int status)
{
    if (status == LUA_ERRMEM) LUA_collect(LUA_state);
    if (status != 0) {
        LUA_report(LUA_state, -1);
        lua_pop(LUA_state, 1);
    }
    return status;
}

int LUA_load_buffer(const char *data, size_t size, const char *chunkName)
{
    return LUA_loaded(luaL_loadbuffer(LUA_state, data, size, chunkName));
}

int LUA_load_file(const char *path)
{
    return LUA_loaded(luaL_loadfile(LUA_state, path));
}

// Runs the chunk just loaded; as the outermost call, under its name.
static int LUA_run_chunk(int loadStatus, const std::string &chunkName)
{
    if (loadStatus != 0) return loadStatus;
    if (LUA_depth > 0) return LUA_call(0, 0);
    LUA_chunk_running = chunkName;
    const int status = LUA_call(0, 0);
    LUA_chunk_running.clear();
    return status;
}

int LUA_run_buffer(const char *data, size_t size, const char *chunkName)
{
    return LUA_run_chunk(LUA_load_buffer(data, size, chunkName), chunkName);
}

int LUA_run_file(const char *path)
{
    return LUA_run_chunk(LUA_load_file(path), std::string("@") + path);
}

int LUA_raise_reported(lua_State *L)
{
    lua_pushlightuserdata(L, const_cast<char *>(&LUA_reported));
    return lua_error(L);
}

bool LUA_is_nil(lua_State *L, int index)
{
    return lua_isnoneornil(L, index) || (lua_isboolean(L, index) && !lua_toboolean(L, index));
}

bool LUA_get_number(lua_State *L, int index, double *out)
{
    if (lua_isboolean(L, index)) {
        if (!lua_toboolean(L, index)) return false;
        *out = 1;
        return true;
    }
    if (!lua_isnumber(L, index)) return false;
    *out = lua_tonumber(L, index);
    return true;
}

const char *LUA_get_text(lua_State *L, int index, size_t *length)
{
    size_t ignored = 0;
    size_t &n = length ? *length : ignored;
    if (lua_isboolean(L, index) && lua_toboolean(L, index)) {
        n = 1;
        return "1";
    }
    return lua_isstring(L, index) ? lua_tolstring(L, index, &n) : nullptr;
}

int32_t LUA_to_int32(double v)
{
    if (std::isnan(v)) return 0;
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

int32_t LUA_get_int(lua_State *L, int index)
{
    double v = 0;
    return LUA_get_number(L, index, &v) ? LUA_to_int32(v) : 0;
}

int LUA_absolute(lua_State *L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Whether the value at index is a table, made absolute for the pushes to come;
// nil is pushed for a field of anything else.
static bool LUA_fields_of(lua_State *L, int &index)
{
    if (!lua_istable(L, index)) {
        lua_pushnil(L);
        return false;
    }
    index = LUA_absolute(L, index);
    return true;
}

void LUA_push_field(lua_State *L, int index, const char *name)
{
    if (!LUA_fields_of(L, index)) return;
    lua_pushstring(L, name);
    lua_rawget(L, index);
}

void LUA_push_item(lua_State *L, int index, lua_Number k)
{
    if (!LUA_fields_of(L, index)) return;
    lua_pushnumber(L, k);
    lua_rawget(L, index);
}

double LUA_number_field(lua_State *L, int index, const char *name)
{
    LUA_push_field(L, index, name);
    double v = 0;
    if (!LUA_get_number(L, -1, &v)) v = 0;
    lua_pop(L, 1);
    return v;
}

int32_t LUA_int_field(lua_State *L, int index, const char *name)
{
    LUA_push_field(L, index, name);
    const int32_t v = LUA_get_int(L, -1);
    lua_pop(L, 1);
    return v;
}

// Ranges are cut to the whole numbers a table key of lua_rawgeti can be.
static bool LUA_clip_range(int64_t &first, int64_t &last)
{
    first = std::max<int64_t>(first, INT_MIN);
    last = std::min<int64_t>(last, INT_MAX);
    return first <= last;
}

bool LUA_range_fits(lua_State *L, int index, int64_t first, int64_t last)
{
    if (!LUA_clip_range(first, last)) return true;
    if (!lua_istable(L, index)) return false;
    const Table *t = static_cast<const Table *>(lua_topointer(L, index));
    return last - first < int64_t(t->sizearray) + sizenode(t);
}

std::vector<int> LUA_held_indices(lua_State *L, int index, int64_t first, int64_t last)
{
    std::vector<int> keys;
    if (!LUA_clip_range(first, last) || !lua_istable(L, index)) return keys;
    index = LUA_absolute(L, index);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TNUMBER) {
            const lua_Number k = lua_tonumber(L, -2);
            if (k >= first && k <= last && k == std::floor(k)) keys.push_back(static_cast<int>(k));
        }
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void LUA_dump_object(int index)
{
    lua_State *L = LUA_state;
    index = LUA_absolute(L, index);
    lua_getglobal(L, "dumpObject");
    lua_pushvalue(L, index);
    LUA_call(1, 0);
}

// A text argument of messageBox and the handlers: absent, nil or false give
// the default, a string, a number or true its text; anything else is the
// standard argument error.
static const char *LUA_opt_text(lua_State *L, int arg, const char *otherwise)
{
    if (LUA_is_nil(L, arg)) return otherwise;
    const char *text = LUA_get_text(L, arg);
    if (!text) luaL_typerror(L, arg, "string");
    return text;
}

static int LUA_lua_message_box(lua_State *L)
{
    MSC_message_box(LUA_opt_text(L, 1, "messageBox"), "%s", LUA_opt_text(L, 2, ""));
    return 0;
}

static int LUA_lua_alert(lua_State *L)
{
    MSC_message_box("Lua alert", "%s", LUA_opt_text(L, 1, ""));
    return 0;
}

static int LUA_lua_error_message(lua_State *L)
{
    MSC_message_box("Lua error", "%s", LUA_opt_text(L, 1, ""));
    return 0;
}

static const luaL_Reg LUA_functions[] = {
    {"messageBox", LUA_lua_message_box},
    {"_ALERT", LUA_lua_alert},
    {"_ERRORMESSAGE", LUA_lua_error_message},
    {nullptr, nullptr},
};

void LUA_register_functions(const luaL_Reg *functions)
{
    for (const luaL_Reg *f = functions; f->name; f++) lua_register(LUA_state, f->name, f->func);
}

void LUA_init()
{
    LUA_register_functions(LUA_functions);
    LUA_run_buffer(lua_class_text, sizeof lua_class_text - 1, "=lua.lua");
}
