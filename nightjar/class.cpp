// Module class: the class table shared by the scripts and the built-in
// modules. A class is a template table registered under a name; an instance
// is a deep copy of the template made by the script function instantiate; a
// method is a field of the instance holding a function, called with the
// instance first. Every field access here is raw: there is no inheritance
// and no metatable machinery.
#include "class.h"
#include "class_fast.h"

// The property lookup reads the tables of the Lua 5.1.5 built here directly.
#include "lobject.h"
#include "lstate.h"
#include "ltable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/class.h"
#include "misc.h"
#include "report.h"

ClassEntry CLS_classes[CLS_MAX_CLASSES];
int CLS_num_classes = 0;
int CLS_classes_ordered = 1;

// Byte-wise order of the names, as strcmp gives it (upper case first).
static bool CLS_compare_classes(const ClassEntry &a, const ClassEntry &b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// Calls the method of the instance on top of the stack, with the nargs values
// below the instance as the further arguments: fetches the instance's raw
// field (nil for anything but a table, so that calling it fails as calling
// nil does) and calls it protected.
static int CLS_call_top(const char *method, int nargs, int nresults)
{
    lua_State *L = LUA_state;
    RPT_MethodScope running(method);
    LUA_push_field(L, -1, method);
    lua_insert(L, -(nargs + 2));  // method, arguments, instance
    lua_insert(L, -(nargs + 1));  // method, instance, arguments
    return LUA_call(nargs + 1, nresults);
}

// Pushes a new copy of the class's template made by the global instantiate,
// and runs the copy's init. When instantiate fails (its error reported), nil
// is pushed and no init runs on it.
static void CLS_push_instance(const ClassEntry *entry)
{
    lua_State *L = LUA_state;
    lua_getglobal(L, "instantiate");
    CLS_push(entry->ref);
    if (LUA_call(1, 1) != 0) return;
    lua_pushvalue(L, -1);
    CLS_call_top("init", 0, 0);
}

ClassEntry *CLS_get_class(const char *name)
{
    ClassEntry *first = CLS_classes;
    ClassEntry *last = CLS_classes + CLS_num_classes;
    if (!CLS_classes_ordered) {
        // Stable, so that of two classes with one name the first registered is found.
        std::stable_sort(first, last, CLS_compare_classes);
        CLS_classes_ordered = 1;
    }
    ClassEntry *entry = std::lower_bound(first, last, name, [](const ClassEntry &e, const char *n) {
        return std::strcmp(e.name, n) < 0;
    });
    return entry != last && std::strcmp(entry->name, name) == 0 ? entry : nullptr;
}

int CLS_instantiate(ClassEntry *entry)
{
    CLS_push_instance(entry);
    return luaL_ref(LUA_state, LUA_REGISTRYINDEX);
}

void CLS_destroy(int ref)
{
    luaL_unref(LUA_state, LUA_REGISTRYINDEX, ref);
}

void CLS_push(int ref)
{
    lua_rawgeti(LUA_state, LUA_REGISTRYINDEX, ref);
}

void CLS_add_method(ClassEntry *entry, const char *name, lua_CFunction fn)
{
    lua_State *L = LUA_state;
    CLS_push(entry->ref);
    lua_pushstring(L, name);
    lua_pushcfunction(L, fn);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void CLS_add_methods(ClassEntry *entry, const luaL_Reg *methods)
{
    for (const luaL_Reg *m = methods; m->name; m++) CLS_add_method(entry, m->name, m->func);
}

// The text with every placeholder's name replaced by its value.
static std::string CLS_fill(const char *text, std::initializer_list<CLS_Placeholder> placeholders)
{
    std::string filled = text;
    for (const CLS_Placeholder &p : placeholders) {
        const std::string name = p.name, value = std::to_string(p.value);
        for (size_t at = filled.find(name); at != std::string::npos; at = filled.find(name, at + value.size()))
            filled.replace(at, name.size(), value);
    }
    return filled;
}

// numbers(method, required, ...): the argument check of a class text's own
// methods, in the style of a native method's (luaL_checknumber): the first
// `required` values must be numbers (or numeric strings, as line takes
// them), the others numbers or nil. The error is raised at the line of the
// script that called the method, not inside the class text, so that the
// script author sees where the mistake is.
static int CLS_lua_numbers(lua_State *L)
{
    const char *method = luaL_checkstring(L, 1);
    const int required = static_cast<int>(luaL_checkinteger(L, 2));
    for (int i = 3; i <= lua_gettop(L); i++) {
        const int type = lua_type(L, i);
        if (lua_isnumber(L, i) || (type == LUA_TNIL && i - 2 > required)) continue;
        luaL_where(L, 2);  // level 1 is the class text's method, 2 its caller
        lua_pushfstring(L, "bad argument #%d to '%s' (number expected, got %s)", i - 2, method,
                        lua_typename(L, type));
        lua_concat(L, 2);
        return lua_error(L);
    }
    return 0;
}

// The name under which a class text finds CLS_lua_numbers while it runs; it
// takes it into a local, and scripts never see the global.
static const char CLS_NUMBERS_GLOBAL[] = "__numbers";

ClassEntry *CLS_define_class(const char *text, const char *chunkName, const char *className,
                             const luaL_Reg *methods, std::initializer_list<CLS_Placeholder> placeholders)
{
    const std::string filled = CLS_fill(text, placeholders);
    lua_State *L = LUA_state;
    lua_pushcfunction(L, CLS_lua_numbers);
    lua_setglobal(L, CLS_NUMBERS_GLOBAL);
    LUA_run_buffer(filled.data(), filled.size(), chunkName);
    lua_pushnil(L);
    lua_setglobal(L, CLS_NUMBERS_GLOBAL);
    ClassEntry *entry = CLS_get_class(className);
    if (entry && methods) CLS_add_methods(entry, methods);
    return entry;
}

bool CLS_is_method(ClassEntry *entry, const char *name)
{
    LUA_Block block;
    CLS_push(entry->ref);
    LUA_push_field(LUA_state, -1, name);
    return lua_isfunction(LUA_state, -1);
}

bool CLS_has_methods(ClassEntry *entry, const char *const *names)
{
    for (; *names; names++)
        if (!CLS_is_method(entry, *names)) return false;
    return true;
}

void CLS_set_property(int ref, const char *name, void *address)
{
    lua_State *L = LUA_state;
    CLS_push(ref);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_pushlightuserdata(L, address);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Property names are string literals of the modules, a handful in all. Each
// is interned once and kept in the registry, so that a native method called
// for every segment or piece of text pushes its key without hashing it.
struct CLS_Key {
    const char *name;
    int ref;
    TString *string;  // the interned key, kept alive by ref
};
static CLS_Key CLS_keys[16];
static int CLS_num_keys = 0;

// The interned key of a property name, made once per state; null when the
// table of keys is full (then the caller pushes the name itself).
static TString *CLS_key(lua_State *L, const char *name)
{
    for (int k = 0; k < CLS_num_keys; k++)
        if (CLS_keys[k].name == name) return CLS_keys[k].string;
    if (CLS_num_keys == static_cast<int>(sizeof CLS_keys / sizeof CLS_keys[0])) return nullptr;
    lua_pushstring(L, name);
    TString *string = rawtsvalue(L->top - 1);
    CLS_keys[CLS_num_keys++] = CLS_Key{name, luaL_ref(L, LUA_REGISTRYINDEX), string};
    return string;
}

// Only the plug-in makes light userdata, so a script cannot pass off another
// value as a native pointer (it can only copy one the plug-in stored).
// Native methods read their host callback from argument 1 for every segment
// or piece of text, so a property of a value on the stack is looked up in the
// table directly, without moving the key and the result over the stack.
void *CLS_get_property(lua_State *L, int index, const char *name)
{
    TString *key = CLS_key(L, name);
    if (key && index > 0 && L->base + (index - 1) < L->top) {
        const TValue *table = L->base + (index - 1);
        if (!ttistable(table)) return nullptr;
        const TValue *value = luaH_getstr(hvalue(table), key);
        return ttislightuserdata(value) ? pvalue(value) : nullptr;
    }
    LUA_push_field(L, index, name);
    void *address = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return address;
}

void *CLS_check_property(lua_State *L, int index, const char *name, const char *method)
{
    void *address = CLS_get_property(L, index, name);
    if (!address) luaL_error(L, "%s: the object has no %s (an object made with new cannot do this)", method, name);
    return address;
}

// The bindings open now: one per operation in progress, so a handful at
// most. An open binding's instance is referenced by its owner, so its table
// cannot be collected and its address cannot be reused while it is open.
struct CLS_Binding {
    const CLS_BoundKind *kind;
    void *callback;
    void *id;
    const Table *instance;
};
static std::vector<CLS_Binding> CLS_bindings;
CLS_BoundCache CLS_bound_cache = {nullptr, nullptr, nullptr, nullptr};

static const Table *CLS_table_of(int ref)
{
    CLS_push(ref);
    const TValue *top = LUA_state->top - 1;
    const Table *table = ttistable(top) ? hvalue(top) : nullptr;
    lua_pop(LUA_state, 1);
    return table;
}

CLS_Bound::CLS_Bound(const CLS_BoundKind &kind, void *callback, void *id)
    : m_ref(LUA_NOREF), m_callbackName(kind.callbackName)
{
    ClassEntry *entry = CLS_get_class(kind.className);
    if (!entry) return;
    m_ref = CLS_instantiate(entry);
    CLS_set_property(m_ref, kind.callbackName, callback);
    CLS_set_property(m_ref, kind.idName, id);
    if (const Table *instance = CLS_table_of(m_ref))
        CLS_bindings.push_back(CLS_Binding{&kind, callback, id, instance});
}

// Closes the binding before anything else, then takes the callback out of
// the instance (a kept instance then says it has none) and releases it.
CLS_Bound::~CLS_Bound()
{
    if (m_ref == LUA_NOREF) return;
    const Table *instance = CLS_table_of(m_ref);
    if (CLS_bound_cache.instance == instance) CLS_bound_cache = CLS_BoundCache{nullptr, nullptr, nullptr, nullptr};
    for (size_t k = CLS_bindings.size(); k-- > 0;)
        if (CLS_bindings[k].instance == instance) {
            CLS_bindings.erase(CLS_bindings.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    try {
        CLS_set_property(m_ref, m_callbackName, nullptr);
        CLS_destroy(m_ref);
    } catch (...) {
        // The state failed (out of memory): the binding is closed all the
        // same, and nothing leaves a destructor.
    }
}

// Why argument 1 may not use the kind's callback, as the script author reads it.
// Raises the error (luaL_error does not return).
static void CLS_refuse_callback(lua_State *L, const CLS_BoundKind &kind, const char *method)
{
    const Table *instance = L->base < L->top && ttistable(L->base) ? hvalue(L->base) : nullptr;
    for (const CLS_Binding &binding : CLS_bindings)
        if (binding.instance == instance)
            luaL_error(L, "%s: the object is a%s %s; %s is a method of %s", method,
                       std::strchr("AEIOU", binding.kind->className[0]) ? "n" : "", binding.kind->className,
                       method, kind.className);
    if (!CLS_get_property(L, 1, kind.callbackName))
        luaL_error(L, "%s: the object has no %s (an object made with new, or one kept after its call, cannot do this)",
                   method, kind.callbackName);
    luaL_error(L, "%s: the host's %s is no longer valid (keep no stream, writer or wireframe after its call)",
               method, kind.callbackName);
}

void *CLS_bound_callback(lua_State *L, const CLS_BoundKind &kind, const char *method, void **id)
{
    if (L->base < L->top && ttistable(L->base)) {
        const Table *instance = hvalue(L->base);
        // The latest binding first: the operation in progress.
        for (size_t k = CLS_bindings.size(); k-- > 0;) {
            const CLS_Binding &binding = CLS_bindings[k];
            if (binding.instance == instance && binding.kind == &kind) {
                CLS_bound_cache = CLS_BoundCache{instance, &kind, binding.callback, binding.id};
                *id = binding.id;
                return binding.callback;
            }
        }
    }
    CLS_refuse_callback(L, kind, method);
    return nullptr;
}

int CLS_call_method(int ref, const char *method, int nargs, int nresults)
{
    CLS_push(ref);
    return CLS_call_top(method, nargs, nresults);
}

// Registrations the full table refused: how many, and where the first was
// made, so that the user learns why a type is missing and which script
// asked for it.
static bool CLS_starting = true;
static int CLS_num_refused = 0;
static std::string CLS_first_refused;

static void CLS_refuse_class(lua_State *L, const char *name)
{
    if (CLS_num_refused++ == 0) {
        luaL_where(L, 1);  // "source:line: " of the script that called, or nothing
        std::string where = lua_tostring(L, -1);
        lua_pop(L, 1);
        if (where.size() > 2) where = " at " + where.substr(0, where.size() - 2);
        CLS_first_refused = "'" + std::string(name) + "'" + where;
    }
    if (!CLS_starting) CLS_report_refused();
}

void CLS_report_refused()
{
    CLS_starting = false;
    if (CLS_num_refused == 0) return;
    const std::string message = "the class table is full (" + std::to_string(CLS_MAX_CLASSES) +
                                " classes): " + std::to_string(CLS_num_refused) +
                                (CLS_num_refused == 1 ? " class was" : " classes were") +
                                " not registered, the first " + CLS_first_refused;
    CLS_num_refused = 0;
    MSC_error("CLS_lua_register_class", "class", 88, message.c_str());
}

// registerClass(template, name). The numbers of the MSC_error calls here and
// in new are part of the message texts (misc.h), not line numbers.
static int CLS_lua_register_class(lua_State *L)
{
    if (!lua_istable(L, 1)) {
        MSC_error("CLS_lua_register_class", "class", 76, "bad parameter #1 to registerClass: must be an object");
        return 0;
    }
    const char *name = LUA_get_text(L, 2);
    if (!name) {
        MSC_error("CLS_lua_register_class", "class", 82, "bad parameter #2 to registerClass: must be a string");
        return 0;
    }
    if (CLS_num_classes >= CLS_MAX_CLASSES) {
        CLS_refuse_class(L, name);
        return 0;
    }
    // The reference first: it is what may run out of the state's memory,
    // and the copy of the name is then not yet made.
    lua_pushvalue(L, 1);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const size_t size = std::strlen(name) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (!copy) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return luaL_error(L, "not enough memory");
    }
    std::memcpy(copy, name, size);
    CLS_classes[CLS_num_classes] = ClassEntry{copy, ref};
    CLS_num_classes++;
    CLS_classes_ordered = 0;
    RPT_class_registered(copy);
    return 0;
}

// new(name): an instance of the named class, its init already run.
static int CLS_lua_new(lua_State *L)
{
    const char *name = LUA_get_text(L, 1);
    ClassEntry *entry = name ? CLS_get_class(name) : nullptr;
    if (!entry) {
        if (name)
            MSC_error("CLS_lua_new", "class", 108, "unknown class name");
        else
            MSC_error("CLS_lua_new", "class", 101, "bad parameter #1 to new: must be a string");
        lua_pushnil(L);
        return 1;
    }
    CLS_push_instance(entry);
    return 1;
}

static const luaL_Reg CLS_functions[] = {
    {"registerClass", CLS_lua_register_class},
    {"new", CLS_lua_new},
    {nullptr, nullptr},
};

void CLS_init()
{
    LUA_register_functions(CLS_functions);
    LUA_run_buffer(class_class_text, sizeof class_class_text - 1, "=class.lua");
    CLS_num_classes = 0;
    CLS_classes_ordered = 1;
    CLS_num_keys = 0;  // keys belong to the state they were made in
    CLS_starting = true;
    CLS_num_refused = 0;
}
