// Module lua: the script state and its Lua 3.2 environment, protected calls
// that report every script error through the global _ERRORMESSAGE, blocks of
// the state, the reading rules for values a script produced, and the script
// services messageBox, _ALERT, _ERRORMESSAGE and dumpObject.
#pragma once

#include <cstddef>

// Lua 5.1.5 is compiled as C++: its headers are included without extern "C"
// (lauxlib.h and lualib.h bring in the library's own lua.h).
#include "lauxlib.h"
#include "lualib.h"

// The one process-wide script state, opened at start-up (null before).
extern lua_State *LUA_state;

// Opens LUA_state with the base, mathematics and string libraries in their
// Lua 3.2 form (3.2 global names, radians, %.16g numbers, no io/os/debug/package).
bool LUA_open();
// Closes LUA_state (only when start-up cannot finish).
void LUA_close();
// Installs messageBox, _ALERT, _ERRORMESSAGE and dumpObject.
void LUA_init();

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

// Calls the function below nargs arguments on the stack, protected; an error
// goes to the global _ERRORMESSAGE (looked up at the time of the error) and
// leaves nresults nils instead of the results. Returns 0 on success.
int LUA_call(int nargs, int nresults);
// Runs a chunk (source or precompiled) under the given chunk name, protected.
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

// Calls the global dumpObject with the value at index (a diagnostic).
void LUA_dump_object(int index);
