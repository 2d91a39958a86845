// The Lua 3.2 script environment: the 3.2 names with their 3.2 behaviour.
#include "core_fixture.h"

namespace {

// Runs short Lua snippets one after another and compares, for each, the joined results and the
// message boxes it caused with the expected ones. The fixture opens one script state for the test,
// and the test walks the whole table in it, so globals, tags and the error method set by one row
// are still there for the next. Eval runs a snippet and Boxes then takes what was shown since it
// was last asked, so the two must stay paired, in that order, for every row.
struct EnvCase {
    // Loaded as the chunk "test", which is why messages raised on its first line begin with
    // "test:1:". Without a return the snippet gives no results.
    const char *code;
    // Eval gives "<error>" when the call fails and "<syntax error>" when the snippet does not
    // compile. An empty text means no value was returned at all, which differs from "nil":
    // tremove({}) returns nothing, while reading the missing t[3] returns one nil. Must not be
    // null, as it is compared with a std::string.
    const char *results;             // tostring of each result, joined by commas
    // Compared whole, in order and number, so {} checks that no box appears. Results and boxes are
    // independent: dostring of a failing text shows a box, yet the outer chunk goes on and returns
    // nil.
    std::vector<std::string> boxes;  // "caption: text" of the boxes it shows
};

// A row that replaces the error method must put it back, as the seterrormethod row does, or the
// later rows expecting "Lua error" boxes fail. Inexact numbers are floored away from a whole
// number: atan2(1, 1) * 4000 is about 3141.59 and gives 3141. An n field bounds what list
// functions see: sort of {3, 1, 2; n = 2} orders two items and gives 1,3,2. Without n the largest
// numeric index counts, so getn({[10] = 1, x = 2}) is 10. A position of 1e300 ends up at 2^30,
// where 'z' is then found.
const EnvCase kEnvCases[] = {
    // string
    {"return strlen('hello'), strlen('')", "5,0", {}},
    {"return strsub('hello', 2, 3), strsub('hello', -3), strsub('hello', 2)", "el,llo,ello", {}},
    {"return strfind('hello', 'l')", "3,3", {}},
    {"return strfind('a.b', '.', 1, 1)", "2,2", {}},
    {"return strfind('key=val', '(%w+)=(%w+)')", "1,7,key,val", {}},
    {"return strfind('abc', 'x')", "nil", {}},
    {"return gsub('hello world', 'o', '0')", "hell0 w0rld,2", {}},
    {"return gsub('a b', '(%w)', '<%1>')", "<a> <b>,2", {}},
    {"return gsub('abc', '(%w)', function(c) if c == 'b' then return 'B' end end)", "B,3", {}},
    {"return gsub('ab', '%w', function(c) return 7 end)", "77,2", {}},
    {"return format('%d', 2.5), format('%5.2f|%s|%x', 3.14159, 'x', 255)", "2, 3.14|x|ff", {}},
    {"return strupper('abc'), strlower('ABC'), strrep('ab', 3), strchar(72, 105)", "ABC,abc,ababab,Hi", {}},
    {"return strbyte('A'), ascii('a'), strbyte('abc', 2)", "65,97,98", {}},
    // mathematics: radians, %.16g
    {"return sin(PI / 2), cos(0), floor(atan2(1, 1) * 4000), floor(deg(PI) + 0.5)", "1,1,3141,180", {}},
    {"return tostring(1/3), 10/2, 1e100", "0.3333333333333333,5,1e+100", {}},
    {"return mod(7, 3), mod(-7, 3), mod(5.5, 2)", "1,-1,1.5", {}},
    {"return abs(-2), ceil(1.2), floor(-1.5), sqrt(16), min(3, 1, 2), max(3, 1, 2)", "2,2,-2,4,1,3", {}},
    {"return log(1), log10(100), exp(0), ldexp(0.5, 4), frexp(8)", "0,2,1,8,0.5,4", {}},
    {"randomseed(1) local r = random(6) return r >= 1 and r <= 6, random() < 1", "1,1", {}},
    // lists with an n field
    {"return getn({1, 2, 3}), getn({n = 5}), getn({1, 2, nil, 4}), getn({[10] = 1, x = 2}), getn({})",
     "3,5,4,10,0", {}},
    {"local t = {} tinsert(t, 'a') tinsert(t, 'b') return t.n, t[1], t[2]", "2,a,b", {}},
    {"local t = {1, 2, 3} tinsert(t, 1, 0) return t.n, t[1], t[2], t[4]", "4,0,1,3", {}},
    {"local t = {1, 2; n = 5} tinsert(t, 'x') return t.n, t[6], t[3]", "6,x,nil", {}},
    {"local t = {1, 2, 3} return tremove(t), t.n, t[3]", "3,2,nil", {}},
    {"local t = {1, 2, 3} return tremove(t, 1), t.n, t[1], t[2], t[3]", "1,2,2,3,nil", {}},
    {"return tremove({})", "", {}},
    // positions and sizes beyond the int range are clamped, never cast
    {"local t = {1, 2} tinsert(t, 1e300, 'z') return t.n, t[2], t[1073741824]", "3,2,z", {}},
    {"local t = {1, 2; n = 1e300} return getn(t), tremove({1; n = 0/0})", "1e+300", {}},
    {"local t = {3, 1, 2} sort(t) return t[1], t[2], t[3]", "1,2,3", {}},
    {"local t = {3, 1, 2; n = 2} sort(t) return t[1], t[2], t[3]", "1,3,2", {}},
    {"local t = {1, 3, 2} sort(t, function(a, b) return a > b end) return t[1], t[2], t[3]", "3,2,1", {}},
    {"local s = 0 foreachi({10, 20, 30; n = 2}, function(i, v) s = s + v end) return s", "30", {}},
    {"return foreachi({10, 20, 30}, function(i, v) if v == 20 then return i end end)", "2", {}},
    {"return foreachi({10, 20}, function(i, v) return false end)", "", {}},
    {"return foreach({a = 1}, function(k, v) return k .. v end)", "a1", {}},
    {"xyz = 5 return foreachvar(function(k, v) if k == 'xyz' then return v end end)", "5", {}},
    // globals and raw access
    {"abc = 1 local k, found = nextvar(nil) while k do if k == 'abc' then found = 1 end k = nextvar(k) end "
     "return found",
     "1", {}},
    {"setglobal('g', 7) return getglobal('g'), rawgetglobal('g')", "7,7", {}},
    {"rawsetglobal('h', 8) return h", "8", {}},
    {"local t = {} rawsettable(t, 'a', 1) return rawgettable(t, 'a')", "1", {}},
    {"return tonumber('0x10'), tonumber('10', 2), tonumber('z'), type(print), type(nil)",
     "16,2,nil,function,nil", {}},
    {"local old = seterrormethod(print) local now = _ERRORMESSAGE seterrormethod(old) "
     "return old ~= print, now == print, _ERRORMESSAGE == old",
     "1,1,1", {}},
    {"return collectgarbage() >= 0, collectgarbage('count') > 0", "1,1", {}},
    // call
    {"return call(max, {1, 4, 5; n = 2})", "4", {}},
    {"local r = call(max, {1, 4, 5}, 'p') return r.n, r[1]", "1,5", {}},
    {"local t = {x = 1} local r = call(next, {t, nil; n = 2}, 'p') return r.n, r[1], r[2]", "2,x,1", {}},
    {"return call(error, {'boom'}, 'x')", "nil", {"Lua error: boom"}},
    {"return call(error, {'boom'}, 'x', nil)", "nil", {}},
    {"local seen local r = call(error, {'boom'}, 'x', function(m) seen = m end) "
     "return r, seen, _ERRORMESSAGE ~= nil",
     "nil,boom,1", {}},
    {"local seen call(error, {'inner'}, '', function(m) seen = m end) messageBox('never')", "<error>", {}},
    // chunks
    {"return dostring('return 1 + 1'), dostring('x = 1')", "2,1", {}},
    {"return dostring('error(\"bad\")')", "nil", {"Lua error: bad"}},
    {"return dostring('return +')", "nil", {"Lua error: [string \"return +\"]:1: unexpected symbol near '+'"}},
    {"return dofile('no such file.lua')", "nil",
     {"Lua error: cannot open no such file.lua: No such file or directory"}},
    // errors
    {"error('plain')", "<error>", {"Lua error: plain"}},
    {"error()", "<error>", {}},
    {"error('at', 1)", "<error>", {"Lua error: test:1: at"}},
    {"local x = nil + 1", "<error>", {"Lua error: test:1: attempt to perform arithmetic on a nil value"}},
    {"settagmethod(1, 'index', print)", "<error>",
     {"Lua error: 1 is not a valid tag"}},
    {"return type(newtag), type(copytagmethods)", "function,function", {}},
    // the 3.2 meaning where 3.2 itself has no answer: true and false are 1
    // and nil, 5.1's functions give no booleans, 5.1's syntax keeps working
    {"return true, false, type(true), true == 1, not false", "1,nil,number,1,1", {}},
    {"local t = {} t[false] = 1", "<error>", {"Lua error: test:1: table index is nil"}},
    {"local ok, message = pcall(error, 'x') return rawequal(1, 1), rawequal(1, 2), ok, message, (pcall(type, 1))",
     "1,nil,nil,x,1,number", {}},
    {"return string.find('a.b', '.', 1, true)", "2,2", {}},
    {"local s = 0 for i = 1, 3 do s = s + i end return s, #'abc', 7 % 3, 7 %\n 2", "6,3,1,1", {}},
    {"local function n(...) return select('#', ...) end return n(1, 2, 3), n(unpack({1, 2})), #{...}", "3,1,0", {}},
    {"local x = 1 local function f() return x end x = 2 return f()", "2", {}},
    {"function f() local y = 7 return function() return function() return %y end end end return f()()()", "7", {}},
    {"local i = 1 local fs = {} while i <= 2 do fs[i] = function() return %i end i = i + 1 end "
     "return fs[1](), fs[2](), i",
     "1,2,3", {}},
    // what a script cannot reach
    {"return io, os, debug, package, require, loadlib, coroutine", "nil,nil,nil,nil,nil,nil,nil", {}},
};

// Adds nothing to CoreTest; it gives the suite its name in the test report.
class LuaEnvironment : public CoreTest {};

// All rows count as one test, so a failure in an early row can carry over into later ones through
// the shared state; look at the first failing row first.
TEST_F(LuaEnvironment, SnippetsGiveTheirLua32Results)
{
    for (const EnvCase &c : kEnvCases) {
        // The snippet is streamed into the failure message because the row has no other name.
        EXPECT_EQ(Eval(c.code), c.results) << c.code;
        // Reached even when the results differ, since EXPECT_EQ does not leave the test. If it
        // were skipped, this row's boxes would be counted against the next row.
        EXPECT_EQ(Boxes(), c.boxes) << c.code;
    }
}

}  // namespace
