// What the lexer and parser make of a script where a newer-style script and a
// Lua 3.2 one meet: the 5.1 forms our example types use keep their meaning
// beside 3.2's names, and the pre-processor's errors say where they are.
// (What a 3.2 script means is held in lua32_cases.txt, checked against the
// 3.2 interpreter; these are the readings that table cannot show.)
#include "core_fixture.h"

namespace {

class ScriptSyntax : public CoreTest {};

TEST_F(ScriptSyntax, NewerStyleScriptsKeepTheirMeaning)
{
    const struct {
        const char *code, *results;
    } cases[] = {
        // true and false only read: 1 and nil, as when they were words
        {"return true, false, type(true), not true", "1,nil,number,nil"},
        {"local t = {on = true, off = false}; return t.on, t.off", "1,nil"},
        // 5.1's loops, with break ending a block
        {"local s = 0; for i = 1, 10 do if i > 4 then break end; s = s + i end; return s", "10"},
        {"local n = 0; for k, v in pairs({a = 1, b = 2}) do n = n + v end; return n", "3"},
        {"local n = 0; while 1 do n = n + 1; if n == 3 then break; end end; return n", "3"},
        {"local n = 0; repeat n = n + 1; if n == 2 then break end until nil; return n", "2"},
        // loops whose variables are 3.2's names
        {"local s = ''; for in = 1, 3 do s = s .. in end; return s", "123"},
        {"local s = 0; for for, break in ipairs({5, 6}) do s = s + for * break end; return s", "17"},
        // the leveled long strings of 5.1 drop their first new line and do not nest
        {"return [==[\nx[[y]==]", "x[[y"},
        {"return [[\n]] .. '|' .. [=[\n]=] .. '|'", "\n||"},
        // directives in a text with CR LF line ends
        {"$if nil\r\nx = 1\r\n$else\r\ny = 2\r\n$end\r\nreturn x, y", "nil,2"},
        // a constructor mixing 5.1's separators
        {"local t = {1; 2, n = 3; 4}; return t[1], t[2], t[3], t.n", "1,2,4,3"},
    };
    for (const auto &c : cases) EXPECT_EQ(Eval(c.code), c.results) << c.code;
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(ScriptSyntax, PreProcessorErrorsNameTheLineAndTheToken)
{
    const struct {
        const char *code, *box;
    } cases[] = {
        {"x = 1\n$nothing\n", "Lua error: test:2: unknown pragma near 'nothing'"},
        {"$if 1\n$end\n$end\n", "Lua error: test:3: unmatched $end near '$end'"},
        {"$if nil\n$else\n$else\n", "Lua error: test:3: unmatched $else near '$else'"},
        {"$if 1\nx = 1\n", "Lua error: test:3: input ends inside a $if near '<eof>'"},
        {"$if nil\nx = 1", "Lua error: test:2: input ends inside a $if near '<eof>'"},
        {"$if 1\n$if 1\n$if 1\n$if 1\n$if 1\n", "Lua error: test:5: too many nested $ifs near '$if'"},
        {"$ifnot 0x1\n", "Lua error: test:1: invalid $if condition near '0x1'"},
        {"$debug please\n", "Lua error: test:1: invalid pragma format near 'debug'"},
        {"x = 1 $debug\n", "Lua error: test:1: unexpected symbol near '$'"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Eval(c.code), "<syntax error>") << c.code;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.code;
    }
}

TEST_F(ScriptSyntax, ManyDirectiveLinesCostNoStack)
{
    std::string code = "n = 0\n";
    for (int i = 0; i < 200000; i++) code += "$if nil\nn = n + 1\n$end\n$debug\n";
    code += "return n, 'end'\n";
    EXPECT_EQ(Eval(code), "0,end");
}

TEST_F(ScriptSyntax, LinesKeepTheirNumbersAfterTheFirstLineAndLeftOutParts)
{
    EXPECT_EQ(Eval("#!/bin/lua32\n$if nil\nx = 1\n$end\nnosuch()\n"), "<error>");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lua error: test:5: attempt to call global 'nosuch' (a nil value)"});
}

}  // namespace
