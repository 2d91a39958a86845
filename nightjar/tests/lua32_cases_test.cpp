// The table of Lua 3.2 snippets (lua32_cases.txt): each, run in the plug-in's
// script state, writes what the Lua 3.2 interpreter wrote for it.
#include "core_fixture.h"
#include "lua32_cases.h"

#include <sstream>

namespace {

struct Lua32Case {
    std::string title;
    std::string snippet;
    std::string expected;
};

// The table's prelude (everything before the first "== " line) and cases.
struct Lua32Table {
    std::string prelude;
    std::vector<Lua32Case> cases;
};

Lua32Table ParseTable(const std::string &text)
{
    Lua32Table table;
    std::istringstream in(text);
    std::string line;
    enum { PRELUDE, SNIPPET, EXPECTED } part = PRELUDE;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            table.cases.push_back({line.substr(3), "", ""});
            part = SNIPPET;
        } else if (part == SNIPPET && line == "->") {
            part = EXPECTED;
        } else {
            std::string &to = part == PRELUDE ? table.prelude
                              : part == SNIPPET ? table.cases.back().snippet
                                                : table.cases.back().expected;
            to += line + "\n";
        }
    }
    for (Lua32Case &c : table.cases)
        while (!c.expected.empty() && c.expected.back() == '\n') c.expected.pop_back();
    return table;
}

class Lua32Meaning : public CoreTest {
protected:
    // The lines the snippet wrote with out(), in a fresh script state.
    static std::string Run(const std::string &prelude, const Lua32Case &c)
    {
        if (!NJR_open_script_state()) return "<no script state>";
        if (LUA_run_buffer(prelude.data(), prelude.size(), "=prelude") != 0) return "<prelude failed>";
        LUA_run_buffer(c.snippet.data(), c.snippet.size(), "=snippet");
        lua_State *L = LUA_state;
        LUA_Block block;
        lua_getglobal(L, "OUT");
        std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<OUT is not a text>";
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

TEST_F(Lua32Meaning, EverySnippetWritesWhatLua32Wrote)
{
    const Lua32Table table = ParseTable(lua32_cases_text);
    ASSERT_FALSE(table.cases.empty());
    for (const Lua32Case &c : table.cases) {
        EXPECT_EQ(Run(table.prelude, c), c.expected) << c.title << "\n" << c.snippet;
        EXPECT_EQ(Boxes(), std::vector<std::string>{}) << c.title;
    }
}

}  // namespace
