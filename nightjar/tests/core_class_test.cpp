// Module class: registerClass, new, instantiate and the native operations.
#include <algorithm>

#include "core_fixture.h"

namespace {

// Tests the class table from both sides: Lua snippets call registerClass and new, and native CLS_
// calls read or change the same table. Eval runs a snippet and returns its results as text, and
// Boxes takes the messages shown since it was last called. Tests then compare the two with
// CLS_num_classes, the table order and the values behind the class and instance refs. SetUp opens
// a new script state for each test, so a test registers the classes it needs itself before it
// looks them up.
class ClassSystem : public CoreTest {
protected:
    // Names of the class table in its current order, from position first on.
    static std::vector<std::string> Names(int first = 0)
    {
        // The table is read live, so the result is a snapshot: a later CLS_get_class may sort the
        // entries. With first equal to CLS_num_classes the list is empty.
        std::vector<std::string> names;
        for (int i = first; i < CLS_num_classes; i++) names.push_back(CLS_classes[i].name);
        return names;
    }
};

// Whole box texts are compared, the number in the parentheses included, so a change of the number
// that the class module reports breaks these tests.
const char kError76[] = "error: error in CLS_lua_register_class (class at 76):\n\n"
                        "bad parameter #1 to registerClass: must be an object";
const char kError82[] = "error: error in CLS_lua_register_class (class at 82):\n\n"
                        "bad parameter #2 to registerClass: must be a string";
const char kError101[] = "error: error in CLS_lua_new (class at 101):\n\nbad parameter #1 to new: must be a string";
const char kError108[] = "error: error in CLS_lua_new (class at 108):\n\nunknown class name";

struct CallCase {
    const char *code;
    const char *results;
    const char *box;  // null: no box
    int registered;   // classes added
};

// The rows share one script state. A number counts as a string for a class name, while a table or
// false does not. registerClass returns no value at all, which gives an empty text, whereas a
// refused new returns one nil.
const CallCase kCallCases[] = {
    {"registerClass('x', 'A')", "", kError76, 0},
    {"registerClass({})", "", kError82, 0},
    {"registerClass({}, {})", "", kError82, 0},
    {"registerClass({}, false)", "", kError82, 0},
    {"registerClass({init = function() end}, 5) return new(5) ~= nil, new('5') ~= nil", "1,1", nullptr, 1},
    {"return registerClass({}, 'R')", "", nullptr, 1},
    {"return new()", "nil", kError101, 0},
    {"return new({})", "nil", kError101, 0},
    {"return new('Nope')", "nil", kError108, 0},
};

TEST_F(ClassSystem, RegisterAndNewCheckTheirArguments)
{
    for (const CallCase &c : kCallCases) {
        // Taken anew for each row, because classes registered by earlier rows stay in the table.
        const int before = CLS_num_classes;
        EXPECT_EQ(Eval(c.code), c.results) << c.code;
        // Boxes also empties the capture, so a message is charged to the row that caused it.
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.code;
        EXPECT_EQ(CLS_num_classes - before, c.registered) << c.code;
    }
    // The row that registered with the number 5 stored the text "5", which native code can look
    // up.
    EXPECT_NE(CLS_get_class("5"), nullptr);
}

TEST_F(ClassSystem, RegistrationAppendsAndALookupSortsByteWise)
{
    const int builtIn = CLS_num_classes;
    const std::vector<std::string> before = Names();
    // None of these names is in sorted order, so appending and sorting give different tables.
    Eval("registerClass({}, 'b') registerClass({}, 'a') registerClass({}, 'C')");
    EXPECT_EQ(Names(builtIn), (std::vector<std::string>{"b", "a", "C"}));
    // Must be checked before the first CLS_get_class, which sorts the table and sets this flag to
    // 1.
    EXPECT_EQ(CLS_classes_ordered, 0);
    ASSERT_NE(CLS_get_class("a"), nullptr);
    EXPECT_EQ(CLS_classes_ordered, 1);
    std::vector<std::string> sorted = before;
    // Upper case comes first in byte order: C is 67, a is 97 and b is 98. The built-in names are
    // sorted in with them, so a position in the table noted before a lookup may hold another class
    // afterwards.
    sorted.insert(sorted.end(), {"C", "a", "b"});
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Names(), sorted);
    // "C" is registered but "c" is not: names are matched with their case.
    EXPECT_EQ(CLS_get_class("c"), nullptr);
}

TEST_F(ClassSystem, ADuplicateNameFindsTheFirstRegistered)
{
    // Sorting turns Twin, Other, Twin into Other, Twin, Twin. The two equal names must keep their
    // order, and the search must settle on the earlier one, or which would read 2.
    Eval("registerClass({which = 1}, 'Twin') registerClass({}, 'Other') registerClass({which = 2}, 'Twin')");
    ClassEntry *twin = CLS_get_class("Twin");
    ASSERT_NE(twin, nullptr);
    CLS_push(twin->ref);
    lua_getfield(LUA_state, -1, "which");
    EXPECT_EQ(lua_tonumber(LUA_state, -1), 1);
    // Drops both the field value and the class table that CLS_push left under it.
    lua_pop(LUA_state, 2);
}

TEST_F(ClassSystem, InstancesAreDeepCopiesSharingFunctions)
{
    // Writing 5 and 6 into a leaves 2 in the template and 2 and 3 in b, so nested tables are
    // copied at both depths. The function compares equal to the template's, so it is shared, not
    // copied.
    EXPECT_EQ(Eval("t = {n = 1, sub = {x = 2, deep = {y = 3}}, f = function() end, init = function() end} "
                   "registerClass(t, 'D') a = new('D') b = new('D') a.sub.x = 5 a.sub.deep.y = 6 "
                   "return t.sub.x, b.sub.x, b.sub.deep.y, a.f == t.f, a.sub ~= t.sub, a.n"),
              "2,2,3,1,1,1");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(ClassSystem, InstantiateIsTheGlobalAtEachUse)
{
    // new fetches instantiate from the globals when it runs, so the script's replacement takes
    // effect even for a class registered before it.
    EXPECT_EQ(Eval("registerClass({init = function() end}, 'G') "
                   "function instantiate(t) return {made = 'mine'} end return new('G').made"),
              "mine");
}

TEST_F(ClassSystem, NewRunsInitOnceAndKeepsTheInstanceWhenInitFails)
{
    // count would be 2 if new ran init twice. The field ok shows that init received the very
    // instance that new returns.
    EXPECT_EQ(Eval("registerClass({init = function(self) count = (count or 0) + 1 self.ok = 1 end}, 'I') "
                   "local i = new('I') return count, i.ok"),
              "1,1");
    // An error in init is reported in a box but does not cost the caller the instance: v is still
    // the template's 4.
    EXPECT_EQ(Eval("registerClass({init = function(self) error('init failed') end, v = 4}, 'F') return new('F').v"),
              "4");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lua error: init failed"});
    // A class without init takes the same path: calling nil fails, one box is shown and the
    // instance is returned.
    EXPECT_EQ(Eval("registerClass({v = 5}, 'NoInit') return new('NoInit').v"), "5");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lua error: attempt to call a nil value"});
}

TEST_F(ClassSystem, ASelfHoldingTemplateEndsInOneStackOverflow)
{
    // Copying follows t.me back into t without end, so the recursion runs until the stack
    // overflows. new then returns nil.
    EXPECT_EQ(Eval("local t = {init = function() end} t.me = t registerClass(t, 'Loop') return new('Loop')"), "nil");
    ExpectBox("stack overflow");
}

TEST_F(ClassSystem, NativeInstancesRunInitButDestroyRunsNoMethod)
{
    Eval("registerClass({init = function(self) inits = (inits or 0) + 1 end, "
         "destroy = function() destroyed = 1 end}, 'N')");
    ClassEntry *entry = CLS_get_class("N");
    ASSERT_NE(entry, nullptr);
    // CLS_instantiate runs init just as new does, hence inits is 1.
    const int ref = CLS_instantiate(entry);
    // Only the ref is given up here. A caller that wants the script's destroy method to run has to
    // call it first.
    CLS_destroy(ref);
    EXPECT_EQ(Eval("return inits, destroyed"), "1,nil");
}

TEST_F(ClassSystem, The257thRegistrationIsIgnoredSilently)
{
    // Built-in classes take up slots too, so the loop fills just the remainder. With 6 built in
    // and a limit of 256, i would run to 250, and 'Extra' would be one too many.
    const std::string code = "for i = 1, " + std::to_string(CLS_MAX_CLASSES - CLS_num_classes) +
                             " do registerClass({}, 'K' .. i) end registerClass({}, 'Extra')";
    Eval(code);
    EXPECT_EQ(CLS_num_classes, CLS_MAX_CLASSES);
    EXPECT_EQ(CLS_get_class("Extra"), nullptr);
    // A full table can still be sorted and searched.
    EXPECT_NE(CLS_get_class("K1"), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

int Native(lua_State *)
{
    // This test never calls it; it only has to be a function stored in the class.
    return 0;
}

TEST_F(ClassSystem, MethodsAreRawFunctionFieldsOfTheTemplate)
{
    // The field inherited is reachable only through the metatable's __index, so a lookup that
    // honoured metatables would wrongly count it as a method.
    Eval("local base = {inherited = function() end} "
         "registerClass(setmetatable({lua = function() end, number = 1, tab = {}}, {__index = base}), 'M')");
    ClassEntry *entry = CLS_get_class("M");
    ASSERT_NE(entry, nullptr);
    CLS_add_method(entry, "native", Native);
    const struct {
        const char *name;
        bool method;
    } cases[] = {{"lua", true}, {"native", true}, {"number", false}, {"tab", false}, {"inherited", false},
                 {"absent", false}};
    for (const auto &c : cases) EXPECT_EQ(CLS_is_method(entry, c.name), c.method) << c.name;
    // Both lists end with a null pointer. In the second, number exists as a field but is no
    // function, and that one entry makes the whole answer false.
    const char *const all[] = {"lua", "native", nullptr};
    const char *const some[] = {"lua", "number", "native", nullptr};
    EXPECT_TRUE(CLS_has_methods(entry, all));
    EXPECT_FALSE(CLS_has_methods(entry, some));
}

int Probe(lua_State *L)
{
    // A failed check raises a Lua error and does not come back here, so Eval reports "<error>".
    CLS_check_property(L, 1, "handle", "probe");
    return 0;
}

TEST_F(ClassSystem, NativePropertiesCarryAddresses)
{
    Eval("registerClass({init = function() end}, 'P')");
    const int ref = CLS_instantiate(CLS_get_class("P"));
    int target = 0;
    CLS_set_property(ref, "handle", &target);
    CLS_push(ref);
    lua_setglobal(LUA_state, "p");
    lua_register(LUA_state, "probe", Probe);
    {
        // Takes p and the property lookups off the stack again before the snippets below run.
        LUA_Block block;
        lua_getglobal(LUA_state, "p");
        EXPECT_EQ(CLS_get_property(LUA_state, -1, "handle"), &target);
        // Reading an absent property gives null without an error, unlike CLS_check_property.
        EXPECT_EQ(CLS_get_property(LUA_state, -1, "other"), nullptr);
    }
    // A plain table holding the copied userdata passes: the check looks at the field, not at which
    // class made the table.
    EXPECT_EQ(Eval("probe(p) copy = {handle = p.handle} probe(copy) return type(p.handle)"), "userdata");
    EXPECT_EQ(Eval("probe({handle = 5})"), "<error>");
    // The handle was set on one instance and not on the template, so a new P has none.
    EXPECT_EQ(Eval("probe(new('P'))"), "<error>");
    EXPECT_EQ(Eval("probe(5)"), "<error>");  // not a table
    EXPECT_EQ(Eval("probe()"), "<error>");   // no argument at all
    const char kNoHandle[] = "Lua error: test:1: probe: the object has no handle (an object made with new cannot do this)";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoHandle, kNoHandle, kNoHandle, kNoHandle}));
    CLS_destroy(ref);
}

TEST_F(ClassSystem, MethodCallsPassTheInstanceFirst)
{
    Eval("registerClass({init = function() end, add = function(self, a, b) return self.base + a + b end, base = 10}, "
         "'Call')");
    const int ref = CLS_instantiate(CLS_get_class("Call"));
    LUA_Block block;
    lua_pushnumber(LUA_state, 1);
    lua_pushnumber(LUA_state, 2);
    // The two numbers are already on the stack, and the instance goes in before them as self: 10 +
    // 1 + 2 = 13.
    EXPECT_EQ(CLS_call_method(ref, "add", 2, 1), 0);
    EXPECT_EQ(lua_tonumber(LUA_state, -1), 13);
    // A failed call still leaves the one result asked for, as nil, so the stack height is the same
    // as after success.
    EXPECT_NE(CLS_call_method(ref, "missing", 0, 1), 0);
    EXPECT_TRUE(lua_isnil(LUA_state, -1));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Lua error: attempt to call a nil value"});
    CLS_destroy(ref);
}

int NativeAnswer(lua_State *L)
{
    lua_pushnumber(L, 42);
    return 1;
}

// A built-in class text is never a format: its placeholders are filled by
// name, and a % of a Lua pattern stays what it is.
TEST_F(ClassSystem, BuiltInClassTextsAreFilledByName)
{
    // @FIRST@ occurs twice and both places must be filled, while the %d in the gsub pattern has to
    // survive.
    static const char text[] = "Made = {first = @FIRST@, again = @FIRST@, other = @OTHER@}\n"
                               "function Made:init() end\n"
                               "function Made:digits(s) return gsub(s, '%d', '#') end\n"
                               "registerClass(Made, 'Made')\n";
    // The list ends with a null pair. Its functions join the script's own methods, so m:answer()
    // works on instances made with new.
    static const luaL_Reg methods[] = {{"answer", NativeAnswer}, {nullptr, nullptr}};
    ClassEntry *entry = CLS_define_class(text, "=made.lua", "Made", methods, {{"@FIRST@", 5}, {"@OTHER@", -12}});
    ASSERT_NE(entry, nullptr);
    // digits also passes on gsub's count of 3, but a call that is not last in the list keeps only
    // its first value.
    EXPECT_EQ(Eval("local m = new('Made') return m.first, m.again, m.other, m:digits('a1b22'), m:answer()"),
              "5,5,-12,a#b##,42");
    // This text runs but registers nothing under the name asked for, so the result is null and no
    // box appears.
    EXPECT_EQ(CLS_define_class("x = 1", "=none.lua", "Absent", methods), nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

}  // namespace
