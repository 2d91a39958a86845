// Module lua: error reporting through _ERRORMESSAGE, the script services,
// and the rules for reading what a script produced.
#include "core_fixture.h"

namespace {

// Checks how errors, boxes and values pass between scripts and native code. Some tests run
// snippets through Eval and look at the boxes; others load and call chunks directly to check the
// Lua stack, which native callers index by position. LUA_Block restores the stack height at the
// end of its scope, so a test can leave results lying there. Error texts reach a box through the
// global _ERRORMESSAGE, which a script may replace.
class LuaServices : public CoreTest {};

TEST_F(LuaServices, StartUpShowsNoBox)
{
    // The capture is a member of the fixture and exists before SetUp opens the script state, so
    // messages from start-up would be found here.
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(LuaServices, AnErrorEndsOnlyItsChunkAndShowsOneBoxWithoutTraceback)
{
    // The call on the second line fails, so the third never runs and ran keeps 1. The global
    // outlives the failed chunk.
    EXPECT_EQ(Eval("ran = 1\nnosuch()\nran = 2"), "<error>");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lua error: test:2: attempt to call global 'nosuch' (a nil value)"});
    EXPECT_EQ(Eval("return ran"), "1");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(LuaServices, ErrorMessageIsLookedUpAtTheTimeOfTheError)
{
    // Three errors but a single box: the script's handler shows the first, a nil handler drops the
    // second, and a handler that fails itself is not called again for its own error.
    EXPECT_EQ(Eval("function _ERRORMESSAGE(m) messageBox('mine', m) end error('x')"), "<error>");
    EXPECT_EQ(Eval("_ERRORMESSAGE = nil error('y')"), "<error>");
    EXPECT_EQ(Eval("_ERRORMESSAGE = function(m) error('again') end error('z')"), "<error>");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"mine: x"});
}

TEST_F(LuaServices, ErrorValuesThatAreNotTextAreNamed)
{
    EXPECT_EQ(Eval("error({})"), "<error>");
    // false counts as nil here, and an error without a value shows no box. That leaves two boxes
    // for three errors.
    EXPECT_EQ(Eval("error(false)"), "<error>");
    EXPECT_EQ(Eval("error(12)"), "<error>");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Lua error: (error object is a table value)", "Lua error: 12"}));
}

TEST_F(LuaServices, AFailedCallLeavesNilsForItsResults)
{
    lua_State *L = LUA_state;
    LUA_Block block;
    const int top = lua_gettop(L);
    ASSERT_EQ(LUA_load_buffer("error('e')", 10, "=chunk"), 0);
    // Three results are asked for, and a failed call still leaves three values, all nil. Callers
    // can use the same stack positions after success and failure.
    EXPECT_NE(LUA_call(0, 3), 0);
    EXPECT_EQ(lua_gettop(L), top + 3);
    EXPECT_TRUE(lua_isnil(L, -1) && lua_isnil(L, -3));
    // Running a buffer that does not compile leaves nothing behind: the top stays at the three
    // nils from before.
    EXPECT_NE(LUA_run_buffer("return +", 8, "=chunk"), 0);
    EXPECT_EQ(lua_gettop(L), top + 3);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Lua error: e", "Lua error: chunk:1: unexpected symbol near '+'"}));
}

TEST_F(LuaServices, BlockDropsWhatWasPushedInside)
{
    lua_State *L = LUA_state;
    const int top = lua_gettop(L);
    {
        LUA_Block block;
        lua_pushnumber(L, 1);
        lua_newtable(L);
    }
    // Measured outside the inner scope, since the stack is put back only when the block is
    // destroyed.
    EXPECT_EQ(lua_gettop(L), top);
}

struct BoxCase {
    const char *code;
    const char *box;  // "caption: text"
};

// A missing or nil caption becomes the service's name and a missing text becomes empty. Numbers
// are turned into text, but a table is an argument error. Percent signs arrive unchanged, so
// script text is not used as a format. dumpObject writes one line per field, and true appears as
// the number 1.
const BoxCase kBoxCases[] = {
    {"messageBox()", "messageBox: "},
    {"messageBox('c', 42)", "c: 42"},
    {"messageBox('c', '100%')", "c: 100%"},
    {"messageBox('c', '%s%d')", "c: %s%d"},
    {"messageBox(nil, 'text')", "messageBox: text"},
    {"messageBox(7)", "7: "},
    {"messageBox('c', {})", "Lua error: test:1: bad argument #2 to 'messageBox' (string expected, got table)"},
    {"_ALERT('careful')", "Lua alert: careful"},
    {"_ALERT()", "Lua alert: "},
    {"_ERRORMESSAGE('oops')", "Lua error: oops"},
    {"_ERRORMESSAGE()", "Lua error: "},
    {"dumpObject({a = 1})", "dumpObject: index=a\tvalue=1\ttype=number\n"},
    {"dumpObject({})", "dumpObject: "},
    {"dumpObject({'x', t = true})", "dumpObject: index=1\tvalue=x\ttype=string\nindex=t\tvalue=1\ttype=number\n"},
};

TEST_F(LuaServices, ServicesShowTheirBoxes)
{
    for (const BoxCase &c : kBoxCases) {
        // The result is ignored because one row ends in an error; what counts is that exactly one
        // box follows.
        Eval(c.code);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.code;
    }
}

TEST_F(LuaServices, DumpObjectFromNative)
{
    lua_State *L = LUA_state;
    LUA_Block block;
    lua_newtable(L);
    lua_pushnumber(L, 2.5);
    lua_setfield(L, -2, "v");
    // The nil on top makes sure that the index given is used: the table is now at -2.
    lua_pushnil(L);
    LUA_dump_object(-2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"dumpObject: index=v\tvalue=2.5\ttype=number\n"});
}

// How the plug-in reads a value a script produced: false is nil, true is 1.
TEST_F(LuaServices, ReadingScriptValues)
{
    struct ValueCase {
        const char *value;
        bool isNil;
        bool isNumber;
        double number;
        const char *text;  // null: not a text
    };
    // Text that reads as a number counts as both: ' 7 ' gives 7 but keeps its blanks as text. In
    // the other direction 1/3 becomes text with 16 digits.
    const ValueCase cases[] = {
        {"nil", true, false, 0, nullptr},       {"false", true, false, 0, nullptr},
        {"true", false, true, 1, "1"},          {"0", false, true, 0, "0"},
        {"2.5", false, true, 2.5, "2.5"},       {"1/3", false, true, 1.0 / 3, "0.3333333333333333"},
        {"' 7 '", false, true, 7, " 7 "},        {"'0x10'", false, true, 16, "0x10"},
        {"'x'", false, false, 0, "x"},          {"{}", false, false, 0, nullptr},
        {"print", false, false, 0, nullptr},
    };
    lua_State *L = LUA_state;
    for (const ValueCase &c : cases) {
        LUA_Block block;
        const std::string code = std::string("return ") + c.value;
        ASSERT_EQ(LUA_load_buffer(code.data(), code.size(), "=value"), 0);
        ASSERT_EQ(LUA_call(0, 1), 0);
        EXPECT_EQ(LUA_is_nil(L, -1), c.isNil) << c.value;
        // Looked at only when the read succeeds; -99 is none of the expected numbers, so a success
        // that stored nothing would show.
        double number = -99;
        EXPECT_EQ(LUA_get_number(L, -1, &number), c.isNumber) << c.value;
        if (c.isNumber) {
            EXPECT_EQ(number, c.number) << c.value;
        }
        const char *text = LUA_get_text(L, -1);
        EXPECT_EQ(text ? std::string(text) : "<none>", c.text ? c.text : "<none>") << c.value;
    }
    EXPECT_TRUE(LUA_is_nil(L, lua_gettop(L) + 1));  // an absent value
}

// Whole numbers and fields of script tables are read by one rule everywhere
// (control counts, ids, decimals, the counted stream size).
TEST_F(LuaServices, ReadingWholeNumbersAndFields)
{
    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. Values outside 32 bits stop at
    // the nearest limit, and 0/0 or anything that is no number gives 0.
    const struct {
        const char *value;
        int32_t whole;
    } cases[] = {
        {"2.9", 2},          {"-2.9", -2},        {"'7'", 7},          {"true", 1},
        {"false", 0},        {"nil", 0},          {"'x'", 0},          {"{}", 0},
        {"0/0", 0},          {"1e10", INT32_MAX}, {"-1e10", INT32_MIN}, {"2147483647.5", INT32_MAX},
    };
    lua_State *L = LUA_state;
    for (const auto &c : cases) {
        LUA_Block block;
        const std::string code = std::string("return { n = ") + c.value + " }";
        ASSERT_EQ(LUA_load_buffer(code.data(), code.size(), "=value"), 0);
        ASSERT_EQ(LUA_call(0, 1), 0);
        // The one-step read and the push followed by LUA_get_int must agree on every value.
        EXPECT_EQ(LUA_int_field(L, -1, "n"), c.whole) << c.value;
        LUA_push_field(L, -1, "n");
        EXPECT_EQ(LUA_get_int(L, -1), c.whole) << c.value;
    }
    LUA_Block block;
    // The table ends up at -2 and the text at -1. After LUA_push_item adds 'a', index -2 means the
    // text instead.
    const std::string code = "return { [0] = 'a', x = 2.5 }, 'text'";
    ASSERT_EQ(LUA_load_buffer(code.data(), code.size(), "=value"), 0);
    ASSERT_EQ(LUA_call(0, 2), 0);
    EXPECT_EQ(LUA_number_field(L, -2, "x"), 2.5);
    EXPECT_EQ(LUA_number_field(L, -2, "y"), 0);  // absent
    LUA_push_item(L, -2, 0);  // a relative index is taken before the key is pushed
    EXPECT_STREQ(lua_tostring(L, -1), "a");
    LUA_push_field(L, -2, "x");  // a text has no fields
    EXPECT_TRUE(lua_isnil(L, -1));
    // The globals table works as an index like any other, and an absent global reads as 0.
    EXPECT_EQ(LUA_int_field(L, LUA_GLOBALSINDEX, "nosuch"), 0);
}

}  // namespace
