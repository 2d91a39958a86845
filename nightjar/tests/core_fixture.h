// Shared by the core's module tests: a fresh script state for every test,
// started as the plug-in starts it, snippets run as chunks, the message
// boxes a test caused, and a scripts folder of a test's own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "class.h"
#include "lua_services.h"
#include "msgbox_capture.h"
#include "nightjar.h"
#include "object.h"
#include "script_classes.h"

// A class with the ten object methods (less the one named in omit) whose
// getProperties runs the given body; init and destroy count their calls in
// the globals inits and destroys. A method named in methods is the function
// text given there instead.
inline std::string ObjectClass(const std::string &name, const std::string &properties, const std::string &omit = "",
                               const std::map<std::string, std::string> &methods = {})
{
    const std::string counting[][2] = {
        {"getProperties", properties},
        {"init", "inits = (inits or 0) + 1"},
        {"destroy", "destroys = (destroys or 0) + 1"},
    };
    std::string text;
    for (const char *const *m = OBJ_required_methods; *m; m++) {
        if (omit == *m) continue;
        std::string body;
        for (const auto &c : counting)
            if (c[0] == *m) body = c[1];
        const auto given = methods.find(*m);
        const std::string function = given != methods.end() ? given->second : "function(self) " + body + " end";
        text += std::string(*m) + " = " + function + ", ";
    }
    return "registerClass({" + text + "}, '" + name + "')\n";
}

// While one lives, the script state's memory budget is what the state holds
// now and room more, so that a script runs out of it in a moment.
class LowerMemoryLimit {
public:
    explicit LowerMemoryLimit(size_t room = size_t(16) << 20) : m_limit(LUA_memory_limit)
    {
        LUA_memory_limit = LUA_memory_in_use() + room;
    }
    ~LowerMemoryLimit() { LUA_memory_limit = m_limit; }
    LowerMemoryLimit(const LowerMemoryLimit &) = delete;
    LowerMemoryLimit &operator=(const LowerMemoryLimit &) = delete;

private:
    size_t m_limit;
};

// A script function that takes memory until the budget refuses it, keeping
// what it took until it fails (then all of it is garbage).
constexpr char kExhaust[] = "function exhaust() local t = {} while 1 do tinsert(t, strrep('x', 4000) .. getn(t)) end end";

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(NJR_open_script_state()); }
    // Leaves a fresh state behind, so that tests sharing the process's state
    // never see what a core test did to the class table or the globals.
    void TearDown() override
    {
        SCN_scene = nullptr;
        NJR_open_script_state();
    }

    // Runs a snippet as the chunk "test"; its results as tostring gives
    // them, joined by commas.
    static std::string Eval(const std::string &code)
    {
        lua_State *L = LUA_state;
        LUA_Block block;
        const int base = lua_gettop(L);
        if (LUA_load_buffer(code.data(), code.size(), "=test") != 0) return "<syntax error>";
        if (LUA_call(0, LUA_MULTRET) != 0) return "<error>";
        std::string results;
        for (int i = base + 1; i <= lua_gettop(L); i++) {
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            results += (i > base + 1 ? "," : "") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        return results;
    }

    // Runs the code (which registers classes) and publishes the object types.
    static int Publish(const std::string &code)
    {
        Eval(code);
        return OBJ_publish();
    }

    // Makes the instance's script object the global name.
    static void Bind(const char *name, Instance o)
    {
        LUA_Block block;
        CLS_push(static_cast<InstanceRecord *>(o)->objectRef);
        lua_setglobal(LUA_state, name);
    }

    // The boxes shown since the last call, as "caption: text".
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> shown;
        for (const CapturedBox &box : m_boxes.Take()) shown.push_back(box.caption + ": " + box.text);
        return shown;
    }

    // Checks the boxes shown since the last look: exactly one, holding the
    // expected text, or none when nothing is expected.
    void ExpectBox(const char *expected)
    {
        const std::vector<std::string> boxes = Boxes();
        if (!expected) {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            return;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(expected), std::string::npos) << boxes[0];
    }

    CMessageBoxCapture m_boxes;
};

// A Plugins folder of its own in the temporary directory, removed afterwards.
class ScriptFolder : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        char path[MAX_PATH];
        GetTempPathA(sizeof path, path);
        m_folder = std::string(path) + "nj_core_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        for (const std::string &name : List()) DeleteFileA((m_folder + "\\" + name).c_str());
        RemoveDirectoryA(m_folder.c_str());
        CoreTest::TearDown();
    }
    void Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(m_folder + "\\" + name, std::ios::binary) << bytes;
    }
    std::set<std::string> List()
    {
        std::set<std::string> names;
        WIN32_FIND_DATAA entry;
        HANDLE listing = FindFirstFileA((m_folder + "\\*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) return names;
        do
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(entry.cFileName);
        while (FindNextFileA(listing, &entry));
        FindClose(listing);
        return names;
    }
    std::string m_folder;
};
