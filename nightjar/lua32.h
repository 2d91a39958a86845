// Module lua32: the Lua 3.2 script environment on Lua 5.1. Object scripts are
// written for Lua 3.2, whose library functions were globals (strlen, floor,
// tinsert, ...); this module gives them those names, with their 3.2 behaviour
// where 5.1's differs.
#pragma once

#include "lua_services.h"

// Installs the 3.2 globals into a state that has the base, string,
// mathematics and table libraries open.
void L32_open(lua_State *L);
