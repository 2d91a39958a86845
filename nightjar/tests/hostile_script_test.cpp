// Scripts are downloaded and shared: whatever one does, it ends with a clear
// error or a bounded time, never by taking the host down. Each case is a
// snippet that used to crash or hang the host (or one beside it that must
// keep working), with what it gives now. A native method used on another
// instance's callbacks is tried in the bridge's tests, which hold the host's
// side of every operation.
#include "core_fixture.h"

#include "scripts.h"

#include <cstdio>
#include <cstring>
#include <new>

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
    {"a balance of real size", "return strfind('x(a(b)c)y', '%b()')", "2,8", nullptr},
    // a plain find of near-repeats turns to its linear search, with the same results
    {"plain find of near-repeats", "return strfind(strrep('a', 1e5) .. 'b', strrep('a', 1000) .. 'b', 1, 1)",
     "99001,100001", nullptr},
    {"plain find of a pattern that overlaps itself",
     "return strfind(strrep('ab', 5000) .. 'abc', strrep('ab', 1000) .. 'c', 1, 1)", "8003,10003", nullptr},
    {"a pattern without special characters", "return strfind(strrep('aab', 3000) .. 'aaab', strrep('aab', 10) .. 'aaab')",
     "8971,9004", nullptr},
    {"plain find from a later start", "return strfind(strrep('ab', 5000) .. 'abc', strrep('ab', 1000) .. 'c', 8004, 1)",
     "nil", nullptr},
    {"plain find of what is not there", "return strfind(strrep('ab', 5000), strrep('ab', 1000) .. 'a' .. 'c', 1, 1)",
     "nil", nullptr},
    // other recursion a script can reach ends with the interpreter's limit
    // on nested native calls (200) or on the parser's nesting
    {"sort whose comparison sorts", "local function c(a, b) sort({2, 1}, c) return a < b end sort({2, 1}, c)",
     "<error>", "stack overflow"},
    {"gsub whose replacement calls gsub", "local function f() return gsub('a', 'a', f) end f()", "<error>",
     "stack overflow"},
    {"tostring of itself", "local t = setmetatable({}, {__tostring = function(x) return tostring(x) end}) "
                           "return tostring(t)", "<error>", "stack overflow"},
    {"__index calling itself", "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x",
     "<error>", "stack overflow"},
    {"__index chain in a loop", "local a = {} setmetatable(a, {__index = a}) return a.x", "<error>",
     "loop in gettable"},
    {"call calling itself", "local function f() call(f, {}) end f()", "<error>", "stack overflow"},
    {"dostring running itself", "function f() dostring('f()') end f()", "", "stack overflow"},
    {"parentheses nested 100,000 deep",
     "return loadstring('return ' .. strrep('(', 100000) .. '1' .. strrep(')', 100000), '=deep')",
     "nil,deep:1: chunk has too many syntax levels", nullptr},
    {"tables nested 100,000 deep", "local f, m = loadstring('return ' .. strrep('{', 100000), '=deep') return m",
     "deep:1: chunk has too many syntax levels", nullptr},
    {"not 100,000 times", "local f, m = loadstring('return ' .. strrep('not ', 100000) .. '1', '=deep') return m",
     "deep:1: chunk has too many syntax levels", nullptr},
    {"a chain of 100,000 concatenations",
     "local f, m = loadstring('return ' .. strrep('a .. ', 100000) .. 'a', '=deep') return m",
     "deep:1: chunk has too many syntax levels", nullptr},
    {"functions nested 300 deep",
     "local f, m = loadstring(strrep('function f() ', 300) .. strrep(' end', 300), '=deep') return m",
     "deep:1: chunk has too many syntax levels", nullptr},
    // stored strings: what readString would refuse is refused when written
    {"writeString of more than 16 MiB", "new('CounterStream'):writeString(strrep('x', 2^24 + 1))", "<error>",
     "writeString: a string of 16777217 bytes is longer than the 16777216 bytes a stored string may hold"},
    {"writeString of 16 MiB", "local c = new('CounterStream') c:writeString(strrep('x', 2^24)) return c:getCount()",
     "16777220", nullptr},
};

class HostileScript : public CoreTest {};

// While one lives, a script call is stopped after 0.3 seconds.
class ShortTimeLimit {
public:
    ShortTimeLimit() : m_limit(LUA_time_limit) { LUA_time_limit = 300; }
    ~ShortTimeLimit() { LUA_time_limit = m_limit; }
    ShortTimeLimit(const ShortTimeLimit &) = delete;
    ShortTimeLimit &operator=(const ShortTimeLimit &) = delete;

private:
    unsigned long m_limit;
};

TEST_F(HostileScript, EndsWithAClearErrorOrAResult)
{
    for (const HostileCase &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Eval(c.code), c.results);
        ExpectBox(c.box);
    }
}

// Runs the chunk of code (a std::string) protected, on the thread it is given.
DWORD WINAPI RunChunk(void *code)
{
    const std::string &text = *static_cast<const std::string *>(code);
    LUA_Block block;
    if (LUA_load_buffer(text.data(), text.size(), "=test") == 0) LUA_call(0, 0);
    return 0;
}

// The recursion cases once more, each on a thread whose stack is a quarter
// of the 1 MB a Windows program's threads get by default: the interpreter's
// limits end them well within it, leaving the rest for the message box the
// error opens (here the errors are only recorded). A case that overflowed
// the stack would end the test program.
TEST_F(HostileScript, RecursionEndsWithinAQuarterOfAThreadsStack)
{
    Eval("errors = '' _ERRORMESSAGE = function(m) errors = errors .. m .. '\\n' end");
    int tried = 0;
    for (const HostileCase &c : kCases) {
        const std::string box = c.box ? c.box : "";
        if (box != "stack overflow" && box != "pattern too complex" &&
            std::string(c.results).find("syntax levels") == std::string::npos)
            continue;
        Eval("errors = ''");
        HANDLE thread = CreateThread(nullptr, 256 * 1024, RunChunk, const_cast<std::string *>(&c.code),
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        const std::string errors = Eval("return errors");
        EXPECT_NE(errors.find(box), std::string::npos) << c.what << ": " << errors;
        tried++;
    }
    EXPECT_EQ(tried, 14);
    EXPECT_TRUE(Boxes().empty());
}

// A script file, plain or compressed, that holds a precompiled chunk is
// refused by name, like any file that does not compile; so is dofile of one.
class HostileScriptFile : public ScriptFolder {};

TEST_F(HostileScriptFile, PrecompiledFilesAreRefused)
{
    // A .tamp without a gzip header is read as it is.
    for (const char *name : {"binary.lua", "binary.tamp"}) Write(name, "\x1bLua\x51");
    ASSERT_EQ(List(), (std::set<std::string>{"binary.lua", "binary.tamp"}));
    SCR_run_scripts(m_folder);
    EXPECT_EQ(Eval("return dofile([[" + m_folder + "\\binary.lua]])"), "nil");
    const std::vector<std::string> boxes = Boxes();
    const char *expected[] = {"binary.lua", "binary.tamp", "binary.lua"};
    ASSERT_EQ(boxes.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_NE(boxes[i].find(std::string(expected[i]) + ": precompiled chunks are not accepted, only Lua source text"),
                  std::string::npos)
            << boxes[i];
}

// A script's numbers that once drove loops of billions of rounds (a position
// far below the list, a list's n, a panel's control count) now cost what the
// table holds; dumpObject is linear. Each case prints the time it took.
TEST_F(HostileScript, LoopsCostWhatTheDataHolds)
{
    const struct {
        const char *what;
        const char *code;
        const char *results;
    } cases[] = {
        {"tinsert at -2^31", "local t = {} tinsert(t, -2^31, 1) return t.n, t[-2^30], t[1]", "1,1,nil"},
        {"tinsert into n = 2^30", "local t = {'a'; n = 2^30} tinsert(t, 1, 'b') return t.n, t[1], t[2]",
         "1073741825,b,a"},
        {"tremove at -2^31", "local t = {'a', 'b'} return tremove(t, -2^31), t.n, t[1], t[2]", "nil,1,b,nil"},
        {"tremove from n = 2^30", "local t = {'a', 'b'; n = 2^30} return tremove(t, 1), t.n, t[1]", "a,1073741823,b"},
        {"table.insert at -2^31", "local t = {} table.insert(t, -2^31, 1) return t[-2^31], t[1]", "1,nil"},
        {"sort of n = 2^30", "local t = {3, 1, 2; n = 2^30} sort(t) return t[1], t[2], t[3]", "1,2,3"},
        {"getn of one far item", "local t = {} t[2^30] = 1 tinsert(t, 1, 0) return t.n, t[1], t[2^30 + 1]",
         "1073741825,0,1"},
        {"dumpObject of 20,000 fields", "local t = {} for i = 1, 20000 do t['field' .. i] = i end dumpObject(t)",
         ""},
        {"strrep of the empty text 2^31 - 1 times", "return strlen(strrep('', 2^31 - 1))", "0"},
        {"strrep of 16 MiB", "return strlen(strrep('ab', 2^23))", "16777216"},
        {"strrep beyond memory", "return strrep('abcd', 2^29)", "<error>"},
        {"strrep beyond every size", "return strrep('abcd', 2^30)", "<error>"},
        {"plain find of 16 MiB near-repeats in 32 MiB",
         "return strfind(strrep('a', 2^25), strrep('a', 2^24) .. 'b', 1, 1)", "nil"},
        {"the same found at the end", "local p = strrep('a', 2^24) .. 'b' return strfind(strrep('a', 2^25) .. p, p, 1, 1)",
         "33554433,50331649"},
    };
    for (const auto &c : cases) {
        const DWORD start = GetTickCount();
        EXPECT_EQ(Eval(c.code), c.results) << c.what;
        std::printf("%-40s %.2f s\n", c.what, (GetTickCount() - start) / 1000.0);
        std::fflush(stdout);
    }
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].size(), std::string("dumpObject: ").size() + 8191);  // cut where every box is cut
    EXPECT_EQ(boxes[1], "Lua error: not enough memory");
    EXPECT_EQ(boxes[2], "Lua error: test:1: resulting string too large");
}

// A panel description whose count of controls says 2^31 - 1 but holds two:
// the template, the texture names and the panel's values cost two controls.
TEST_F(HostileScript, APanelsControlCountCostsWhatItHolds)
{
    Eval("d = new('Dialog') d:addEditBox('Size', 1, 0, 10, 2) d:addTexture('Gold') d.controls.n = 2^31 - 1");
    lua_State *L = LUA_state;
    LUA_Block block;
    lua_getglobal(L, "d");
    const int dialog = lua_gettop(L);
    lua_pushvalue(L, dialog);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const DWORD start = GetTickCount();
    const uint8_t *layout = static_cast<const uint8_t *>(DLG_get_dialog(ref));
    ASSERT_NE(layout, nullptr);
    uint16_t items = 0;
    std::memcpy(&items, layout + 8, 2);
    EXPECT_EQ(items, 1 + 2 + 2);  // the top line, the edit box's two items, the texture's two
    char name[64] = "";
    EXPECT_TRUE(DLG_texture_name(L, dialog, 0, name));
    EXPECT_STREQ(name, "Gold");
    EXPECT_FALSE(DLG_texture_name(L, dialog, 1, name));
    std::printf("a panel of n = 2^31 - 1 built in %.2f s\n", (GetTickCount() - start) / 1000.0);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    EXPECT_TRUE(Boxes().empty());
}

// Registrations past the class table's 256 classes are refused, and said to
// be: at start-up once, for all of them, naming the first and where it was
// made; afterwards each at once.
TEST_F(HostileScript, ClassesPastTheTablesLimitAreToldOf)
{
    const int free = CLS_MAX_CLASSES - CLS_num_classes;
    Eval("local i = 0 while i < " + std::to_string(free + 3) + " do registerClass({}, 'Filler' .. i) i = i + 1 end");
    EXPECT_EQ(CLS_num_classes, CLS_MAX_CLASSES);
    EXPECT_TRUE(Boxes().empty());  // still starting
    CLS_report_refused();
    const std::string head = "error: error in CLS_lua_register_class (class at 88):\n\nthe class table is full (256 classes): ";
    EXPECT_EQ(Boxes(), std::vector<std::string>{head + "3 classes were not registered, the first 'Filler" +
                                                std::to_string(free) + "' at test:1"});
    Eval("\nregisterClass({}, 'Late')");
    EXPECT_EQ(Boxes(), std::vector<std::string>{head + "1 class was not registered, the first 'Late' at test:2"});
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
        {"in a tag method", "local t = {} settag(t, newtag()) "
                            "settagmethod(tag(t), 'gettable', function() while 1 do end end) return t.x", true},
        {"repeat until a > b", "repeat local x = 1 until 1 > 2", true},
        {"a pattern that backtracks for ever", "strfind(strrep('a', 100), strrep('a*', 100) .. 'b')", true},
        {"a balance scanned from every start", "strfind(strrep('a', 2^23), '%bab')", true},
        {"foreachi over a huge n", "foreachi({n = 2^30}, function() end)", true},
        {"foreachi of a native", "foreachi({n = 2^30}, randomseed)", true},
        {"in its own _ERRORMESSAGE", "_ERRORMESSAGE = function() while 1 do end end while 1 do end", false},
    };
    const char stopped[] =
        "Lua error: test:1: the script ran for more than 0.3 seconds without returning and was stopped (an endless "
        "loop?)";
    {
        const ShortTimeLimit limit;
        for (const auto &loop : loops) {
            SCOPED_TRACE(loop.what);
            const DWORD start = GetTickCount();
            EXPECT_EQ(Eval(loop.code), "<error>");
            std::printf("%-32s stopped after %.1f s\n", loop.what, (GetTickCount() - start) / 1000.0);
            std::fflush(stdout);
            ExpectBox(loop.told ? stopped : nullptr);
        }
    }
    EXPECT_EQ(Eval("local n = 0 for i = 1, 1000 do n = n + i end return n"), "500500");
}

// A box the host closes at once (as the capture here does) is script time:
// a script that shows boxes in an endless loop is stopped like any loop.
// And a stop is reported on the clock of the call it stopped: a handler of
// the script's own that loops gets no clock of its own, only the steps up
// to its first look at the clock. Counts, not times, are checked.
TEST_F(HostileScript, BoxesAndReportsBelongToTheCallsTime)
{
    const ShortTimeLimit limit;
    DWORD start = GetTickCount();
    EXPECT_EQ(Eval("local n = 0 while 1 do n = n + 1 messageBox('loop', n) end"), "<error>");
    const std::vector<std::string> boxes = Boxes();
    std::printf("an endless loop of boxes stopped after %.1f s and %u boxes\n", (GetTickCount() - start) / 1000.0,
                static_cast<unsigned>(boxes.size()));
    ASSERT_GE(boxes.size(), 2u);
    for (size_t i = 0; i + 1 < boxes.size(); i++) EXPECT_EQ(boxes[i], "loop: " + std::to_string(i + 1));
    EXPECT_EQ(boxes.back(), "Lua error: test:1: the script ran for more than 0.3 seconds without returning and was "
                            "stopped (an endless loop?)");

    start = GetTickCount();
    EXPECT_EQ(Eval("rounds = 0 _ERRORMESSAGE = function() while 1 do rounds = rounds + 1 end end while 1 do end"),
              "<error>");
    std::printf("a loop and its looping report stopped after %.1f s\n", (GetTickCount() - start) / 1000.0);
    EXPECT_LE(std::stoi(Eval("return rounds")), 1 << 14);  // the steps between two looks at the clock
    EXPECT_TRUE(Boxes().empty());
}

// A native function whose own (C++) allocation fails ends the call as the
// memory error, like the state's own allocations: never as an unknown error
// or a C++ exception that leaves the script call.
TEST_F(HostileScript, ANativesBadAllocIsTheMemoryError)
{
    lua_register(LUA_state, "allocates", [](lua_State *) -> int { throw std::bad_alloc(); });
    EXPECT_EQ(Eval("allocates()"), "<error>");
    ExpectBox("Lua error: not enough memory");
    EXPECT_EQ(Eval("return pcall(allocates)"), "nil,not enough memory");
    EXPECT_EQ(Eval("return 1 + 1"), "2");
    ExpectBox(nullptr);
}

// A script that takes memory until there is none: the state's budget (lowered
// here) refuses the allocation past it, wherever the script runs, as the
// script's "not enough memory" error; the call ends, what it took is
// collected, and the state works on. fill() takes all there is, to the last
// few bytes, and keeps it in the global hold, so that what comes after it
// (a native function above all) meets the budget.
TEST_F(HostileScript, RunningOutOfMemoryEndsOnlyThatCall)
{
    Eval(kExhaust);
    Eval("function fill() while collectgarbage('count') < budget - 0.25 do hold = {hold} end end "
         "handler = _ERRORMESSAGE");
    const LowerMemoryLimit budget;
    Eval("budget = " + std::to_string(LUA_memory_limit / 1024.0));
    const ShortTimeLimit limit;
    const size_t held = LUA_memory_in_use();
    const std::string memory = "Lua error: not enough memory";
    const std::string stopped = "Lua error: test:1: the script ran for more than 0.3 seconds without returning and "
                                "was stopped (an endless loop?)";
    const struct {
        const char *what;
        const char *code;
        const char *results;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a chunk", "exhaust()", "<error>", {memory}},
        {"a string doubled", "local s = 'x' while 1 do s = s .. s end", "<error>", {memory}},
        {"a table grown", "local t = {} for i = 1, 2^30 do t[i] = i end", "<error>", {memory}},
        {"one string beyond the budget", "return strrep('x', 2^25)", "<error>", {memory}},
        {"a metamethod", "return setmetatable({}, {__index = function() exhaust() end}).x", "<error>", {memory}},
        {"a concatenation's metamethod", "return setmetatable({}, {__concat = function() exhaust() end}) .. 'a'",
         "<error>", {memory}},
        {"a tag method", "local tg = newtag() settagmethod(tg, 'index', function() exhaust() end) "
                         "return settag({}, tg).x", "<error>", {memory}},
        {"a gc tag method", "local tg = newtag() settagmethod(tg, 'gc', function() exhaust() end) "
                            "settag({}, tg) collectgarbage() return 'after'", "<error>", {memory}},
        {"a formula", "return loadstring('local t, n = {}, 0 while 1 do n = n + 1 t[n] = {} end')()", "<error>",
         {memory}},
        {"the text of a formula", "return loadstring(strrep('x = 1 ', 2^21))", "<error>", {memory}},
        {"dostring goes on after it", "dostring('exhaust()') return 'after'", "after", {memory}},
        {"pcall catches it and the call goes on",
         "local ok, m = pcall(exhaust) return ok, m, strlen(strrep('y', 1e6))", "nil,not enough memory,1000000", {}},
        {"the script's error handler runs out too", "_ERRORMESSAGE = function(m) exhaust() end exhaust()", "<error>",
         {}},
        {"kept memory: the next call fails at once", "fill()", "", {}},
        {"  and it fails", "return strrep('x', 1000)", "<error>", {memory}},
        {"  until the script lets it go", "hold = nil collectgarbage() return strlen(strrep('z', 1e6))", "1000000", {}},
        // natives meeting the budget: the class system, the classes, the time limit
        {"new", "fill() local d = new('Dialog') hold = nil return d", "nil", {memory}},
        {"registerClass", "local t, name = {}, 'Full' fill() for i = 1, 300 do registerClass(t, name) end",
         "<error>", {memory}},
        {"a dialog's controls", "local d = new('Dialog') fill() d:addEditBox('Size', 1)", "<error>", {memory}},
        {"a native's error text", "local p = new('Pov') fill() p:write('sphere')", "<error>", {memory}},
        {"a stop", "fill() while 1 do end", "<error>", {stopped}},
        {"afterwards", "return strlen(strrep('ok', 5e5)), collectgarbage('count') < 32 * 1024", "1000000,1", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD start = GetTickCount();
        EXPECT_EQ(Eval(c.code), c.results);
        std::printf("%-40s %.2f s\n", c.what, (GetTickCount() - start) / 1000.0);
        std::fflush(stdout);
        EXPECT_EQ(Boxes(), c.boxes);
        if (c.what[0] == ' ' || std::strncmp(c.what, "kept", 4) == 0) continue;  // kept on purpose
        // What the failed call took is back, unless the script kept it.
        lua_State *L = LUA_state;
        if (!std::strstr(c.code, "fill()")) {
            EXPECT_LT(LUA_memory_in_use(), held + (size_t(4) << 20));
        }
        // With the memory full a chunk could not even load: the API sets what takes no memory.
        lua_pushnil(L);
        lua_setglobal(L, "hold");
        lua_getglobal(L, "handler");
        lua_setglobal(L, "_ERRORMESSAGE");
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_LT(LUA_memory_in_use(), held + (size_t(4) << 20));
    }
}

}  // namespace
