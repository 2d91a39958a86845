// Scripts are downloaded and shared: whatever one does, it ends with a clear
// error or a bounded time, never by taking the host down. Each case is a
// snippet that used to crash or hang the host, with what it gives now.
#include "core_fixture.h"

namespace {

struct HostileCase {
    const char *what;
    std::string code;
    const char *results;  // tostring of each result, joined by commas
    const char *box;      // text that the one box it shows contains; null for no box
};

// The head of a precompiled chunk: the loader would read what follows as
// code and debug information it never checks.
const std::string kBinary = "'\\27Lua\\81\\0\\1\\4\\4\\4\\8\\0'";
const char kRefused[] = "precompiled chunks are not accepted, only Lua source text";

const HostileCase kCases[] = {
    // only source text runs
    {"string.dump is gone", "return string.dump", "nil", nullptr},
    {"loadstring", "local f, message = loadstring(" + kBinary + ", '=made') return message",
     "made: precompiled chunks are not accepted, only Lua source text", nullptr},
    {"load with a reader", "local s = " + kBinary +
                               " local f, message = load(function() local r = s s = nil return r end, '=read') return message",
     "read: precompiled chunks are not accepted, only Lua source text", nullptr},
    {"dostring", "return dostring(" + kBinary + ")", "nil", kRefused},
    {"source text still runs", "return loadstring('return 1 + 1')(), dostring('return 3')", "2,3", nullptr},
    // the pattern matcher's depth
    {"find of many optional items", "return strfind(strrep('a', 200000), strrep('a?', 200000))", "<error>",
     "pattern too complex"},
    {"gsub of many optional items", "return gsub(strrep('a', 5000), strrep('a?', 5000), '')", "<error>", "pattern too complex"},
    {"gmatch of many optional items", "for w in string.gmatch(strrep('a', 5000), strrep('a?', 5000)) do end", "<error>",
     "pattern too complex"},
    {"a pattern of real size", "return strfind('key = value', '^(%w+)%s*=%s*(%w*)$')", "1,11,key,value", nullptr},
    {"deep but within the limit", "return strfind(strrep('a', 150), strrep('a?', 150) .. '$')", "1,150", nullptr},
};

class HostileScript : public CoreTest {};

TEST_F(HostileScript, EndsWithAClearErrorOrAResult)
{
    for (const HostileCase &c : kCases) {
        EXPECT_EQ(Eval(c.code), c.results) << c.what;
        const std::vector<std::string> boxes = Boxes();
        if (!c.box) {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes.front();
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << c.what << ": " << boxes[0];
    }
}

// A file that holds a precompiled chunk is refused by name, like any file
// that does not compile.
TEST_F(HostileScript, PrecompiledFileIsRefused)
{
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    const std::string file = std::string(path) + "nightjar-binary-chunk.lua";
    FILE *out = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fputs("\x1bLua\x51", out);
    std::fclose(out);
    EXPECT_NE(LUA_run_file(file.c_str()), 0);
    std::remove(file.c_str());
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("nightjar-binary-chunk.lua: precompiled chunks are not accepted"), std::string::npos)
        << boxes[0];
}

// An endless loop ends with the stop, once; a script's pcall cannot keep it
// going, nor can a handler of its own. The limit is lowered here; the
// start-up test meets the real one.
TEST_F(HostileScript, EndlessLoopIsStopped)
{
    const struct {
        const char *what;
        const char *code;
        bool told;  // a box tells of the stop (not when the script's own handler replaced the box)
    } loops[] = {
        {"while", "while 1 do end", true},
        {"repeat", "repeat local x = 1 until nil", true},
        {"for", "for i = 1, 2^52 do end", true},
        {"generic for", "for k in function() return 1 end do end", true},
        {"caught by pcall", "while 1 do pcall(function() while 1 do end end) end", true},
        {"xpcall with a looping handler", "xpcall(function() while 1 do end end, function() while 1 do end end) "
                                          "while 1 do end", true},
        {"tail calls", "local function f() return f() end f()", true},
        {"calls", "local function f(n) if n > 0 then f(n - 1) f(n - 1) end end f(100)", true},
        {"in the replacement of gsub", "gsub('a', 'a', function() while 1 do end end)", true},
        {"foreachi over a huge n", "foreachi({n = 2^30}, function() end)", true},
        {"foreachi of a native", "foreachi({n = 2^30}, randomseed)", true},
        {"in its own _ERRORMESSAGE", "_ERRORMESSAGE = function() while 1 do end end while 1 do end", false},
    };
    const unsigned long limit = LUA_time_limit;
    LUA_time_limit = 300;
    for (const auto &loop : loops) {
        const DWORD start = GetTickCount();
        EXPECT_EQ(Eval(loop.code), "<error>") << loop.what;
        std::printf("%-32s stopped after %.1f s\n", loop.what, (GetTickCount() - start) / 1000.0);
        std::fflush(stdout);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), loop.told ? 1u : 0u) << loop.what;
        if (!loop.told) continue;
        EXPECT_NE(boxes[0].find("Lua error: test:1: the script ran for more than 0.3 seconds without returning and "
                                "was stopped (an endless loop?)"),
                  std::string::npos)
            << loop.what << ": " << boxes[0];
    }
    LUA_time_limit = limit;
    EXPECT_EQ(Eval("local n = 0 for i = 1, 1000 do n = n + i end return n"), "500500");
}

}  // namespace
