// Module lua: the script state and its Lua 3.2 environment, protected calls
// that report every script error through the global _ERRORMESSAGE, blocks of
// the state, the reading rules for values a script produced, and the script
// services messageBox, _ALERT, _ERRORMESSAGE and dumpObject.
//
// The module's prefix LUA_ is also the prefix of the Lua library's own macros
// (LUA_REGISTRYINDEX, LUA_TSTRING, LUA_ERRRUN, ...). They never clash: the
// library's names are upper case throughout, the module's continue in lower
// case (LUA_state, LUA_call, LUA_get_number) or mixed case (LUA_Block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Lua 5.1.5 is compiled as C++: its headers are included without extern "C"
// (lauxlib.h and lualib.h bring in the library's own lua.h).
#include "lauxlib.h"
#include "lualib.h"

// The one process-wide script state, opened at start-up (null before).
extern lua_State *LUA_state;

// Opens LUA_state with the base, mathematics, string and table libraries
// (no io/os/debug/package). Their Lua 3.2 form (the 3.2 global names) is
// module lua32's, which builds on this one: L32_open, right after.
bool LUA_open();
// Closes LUA_state (only when start-up cannot finish).
void LUA_close();
// Installs messageBox, _ALERT, _ERRORMESSAGE and dumpObject.
void LUA_init();
// Registers a module's native functions (a list ended by a null name) as
// globals under their names.
void LUA_register_functions(const luaL_Reg *functions);

// A block of the script state: everything pushed inside it is dropped at its end.
class LUA_Block {
public:
    LUA_Block();
    ~LUA_Block();
    LUA_Block(const LUA_Block &) = delete;
    LUA_Block &operator=(const LUA_Block &) = delete;

private:
    int m_top;
};

// How long one script call may run before it is stopped with an error, in
// milliseconds (see LUA_call); LUA_time_limit starts at LUA_TIME_LIMIT and
// is lowered only by tests.
constexpr unsigned long LUA_TIME_LIMIT = 10000;
extern unsigned long LUA_time_limit;

// The memory the script state may hold, in bytes. The host is a 32-bit
// program: of its 2 GB of address space a script could once take about
// 1.4 GB before the host itself could no longer allocate (not even for a
// message box), and the modeller needs hundreds of megabytes for a large
// scene, its meshes and its views. A string that grows by doubling needs
// its old and its new block at once, so the state's peak can pass its
// holding by half. 512 MB leaves the host the larger part, and is still
// hundreds of times what an object type needs. An allocation past it
// fails as the script's "not enough memory" error (see LUA_call).
// LUA_memory_limit starts at LUA_MEMORY_LIMIT and is lowered only by tests.
constexpr size_t LUA_MEMORY_LIMIT = size_t(512) << 20;
extern size_t LUA_memory_limit;
// The bytes the script state holds now.
size_t LUA_memory_in_use();

// While one lives, the script call's clock stands still: the time the user
// spends answering a message box is not the script's, except for the first
// LUA_BOX_TIME milliseconds of each box. A box that a host closes at once
// (a stand-in host, or a user holding the Enter key) is then script time,
// so that a script showing boxes in an endless loop is stopped too.
constexpr unsigned long LUA_BOX_TIME = 100;
class LUA_Waiting {
public:
    LUA_Waiting();
    ~LUA_Waiting();
    LUA_Waiting(const LUA_Waiting &) = delete;
    LUA_Waiting &operator=(const LUA_Waiting &) = delete;

private:
    unsigned long m_start;
};

// Calls the function below nargs arguments on the stack, protected; an error
// goes to the global _ERRORMESSAGE (looked up at the time of the error) and
// leaves nresults nils instead of the results. Returns 0 on success.
int LUA_call(int nargs, int nresults);
// Runs a chunk of source text under the given chunk name, protected.
// The name is taken as Lua takes it: "@path" names a file, "=text" is shown
// as it is (the built-in class texts run as "=<name>.lua").
int LUA_run_buffer(const char *data, size_t size, const char *chunkName);
// Runs a file as a chunk, protected; the chunk name is the path.
int LUA_run_file(const char *path);
// Loads a chunk and pushes it; a syntax error (or a file that cannot be read)
// is reported through _ERRORMESSAGE, nothing is pushed, and the result is
// not 0.
int LUA_load_buffer(const char *data, size_t size, const char *chunkName);
int LUA_load_file(const char *path);
// Raises an error that no message handler reports again: passes on an error
// that was reported already (3.2's call with its own error handler).
int LUA_raise_reported(lua_State *L);

// Reading a value a script produced: false counts as nil, true as the number 1.
bool LUA_is_nil(lua_State *L, int index);
// A number, a numeric string or true; false when the value is none of them.
bool LUA_get_number(lua_State *L, int index, double *out);
// A string or a number (as its %.16g text); null when the value is neither.
// A number is turned into its text in place (lua_tolstring), true gives "1".
const char *LUA_get_text(lua_State *L, int index, size_t *length = nullptr);

// The one rule for whole numbers a script gives: cut toward zero; NaN gives
// 0, and a number beyond the signed 32-bit range the nearest end of it.
int32_t LUA_to_int32(double v);
// A value as a whole number by that rule; 0 when it is no number.
int32_t LUA_get_int(lua_State *L, int index);

// Fields of a table a script made are read raw (no tag methods), and a value
// that is no table has only nil fields: a description or an object a script
// has changed is read, never trusted.
// An index that stays valid while values are pushed: a negative index is
// turned into its position from the bottom; pseudo-indices stay as they are.
int LUA_absolute(lua_State *L, int index);
// Pushes t[name] of the value t at index.
void LUA_push_field(lua_State *L, int index, const char *name);
// Pushes t[k] of the value t at index.
void LUA_push_item(lua_State *L, int index, lua_Number k);
// t[name] of the value t at index as a number (LUA_get_number) or a whole
// number (LUA_get_int); 0 when it is none. Nothing stays pushed.
double LUA_number_field(lua_State *L, int index, const char *name);
int32_t LUA_int_field(lua_State *L, int index, const char *name);

// Loops over a range of indices that a script's number gives (a list's n, a
// position) cost what the table holds, not what the number says. A range no
// longer than the table has room for is walked whole; a longer one holds
// values only at the keys the table has, and LUA_held_indices gives those.
bool LUA_range_fits(lua_State *L, int index, int64_t first, int64_t last);
// The whole-number keys first..last of the table at index, ascending.
std::vector<int> LUA_held_indices(lua_State *L, int index, int64_t first, int64_t last);
// Calls visit(k) for every index k of first..last of the table at index that
// may hold a value, ascending, until visit returns false: all of them when
// the range fits the table, else only the held ones (collected before the
// first visit).
template <class Visit>
void LUA_for_indices(lua_State *L, int index, int64_t first, int64_t last, Visit visit)
{
    if (LUA_range_fits(L, index, first, last)) {
        for (int64_t k = first; k <= last; k++)
            if (!visit(static_cast<int>(k))) return;
    } else {
        for (int k : LUA_held_indices(L, index, first, last))
            if (!visit(k)) return;
    }
}

// Calls the global dumpObject with the value at index: a diagnostic that no
// operation calls.
void LUA_dump_object(int index);
