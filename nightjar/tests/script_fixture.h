// Shared by the script-class tests: the script state, started the way the
// plug-in starts it, and a fixture that runs Lua snippets against instances
// and records the script errors they cause.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "class.h"
#include "lua_services.h"
#include "msgbox_capture.h"
#include "nightjar.h"
#include "script_classes.h"

// Script errors are recorded by a stand-in _ERRORMESSAGE (the handler every
// error goes through, looked up when it happens) instead of a message box,
// which takes seconds under wine; any box that is shown all the same is
// caught and fails the test.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in's start-up up to the scripts, unless a state is open
        // already (the core's tests leave a fresh one behind).
        if (!LUA_state) {
            ASSERT_TRUE(NJR_open_script_state());
        }
        lua_State *L = LUA_state;
        lua_getglobal(L, "_ERRORMESSAGE");
        m_handler = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_register(L, "_ERRORMESSAGE", RecordError);
        Recorded().clear();
    }

    void TearDown() override
    {
        lua_State *L = LUA_state;
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_handler);
        lua_setglobal(L, "_ERRORMESSAGE");
        luaL_unref(L, LUA_REGISTRYINDEX, m_handler);
        for (const CapturedBox &box : m_boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
        EXPECT_TRUE(Recorded().empty()) << "script errors nobody looked at: " << Recorded().front();
    }

    // Makes the instance behind ref the global name.
    static void SetGlobal(const char *name, int ref)
    {
        CLS_push(ref);
        lua_setglobal(LUA_state, name);
    }

    // Runs a snippet as a chunk; true when it ran without an error.
    static bool Run(const std::string &code)
    {
        LUA_Block block;
        return LUA_run_buffer(code.data(), code.size(), "=test") == 0;
    }

    // The script errors reported since the last call.
    static std::vector<std::string> LuaErrors()
    {
        std::vector<std::string> errors;
        errors.swap(Recorded());
        return errors;
    }

    // Checks the script errors reported since the last look: exactly one,
    // holding the expected text, or none when nothing is expected.
    static void ExpectLuaError(const char *expected)
    {
        const std::vector<std::string> errors = LuaErrors();
        if (!expected) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            return;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
    }

private:
    static std::vector<std::string> &Recorded()
    {
        static std::vector<std::string> errors;
        return errors;
    }

    static int RecordError(lua_State *L)
    {
        const char *text = lua_tostring(L, 1);
        Recorded().push_back(text ? text : "");
        return 0;
    }

    CMessageBoxCapture m_boxes;
    int m_handler = LUA_NOREF;
};
