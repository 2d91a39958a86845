// Module class: the class table, instances as deep copies of class templates,
// native methods and native pointer properties.
#pragma once

#include <initializer_list>

#include "lua_services.h"

constexpr int CLS_MAX_CLASSES = 256;

struct ClassEntry {
    char *name;  // private copy, never freed
    int ref;     // locked reference to the template table
};

extern ClassEntry CLS_classes[CLS_MAX_CLASSES];
extern int CLS_num_classes;
extern int CLS_classes_ordered;

// Registers registerClass and new, runs the text that defines instantiate.
void CLS_init();
// The table holds at most CLS_MAX_CLASSES classes; a registration past that
// is refused. Refusals while the scripts load at start-up are told in one box
// when this is called at the end of it; later ones are told at once.
void CLS_report_refused();
// Finds a class by name (sorts the table first when it is not known to be sorted).
ClassEntry *CLS_get_class(const char *name);
// A new instance of the class (global instantiate, then its init): a locked reference.
int CLS_instantiate(ClassEntry *entry);
// Releases an instance reference; runs no script method.
void CLS_destroy(int ref);
// Pushes the instance an instance reference stands for.
void CLS_push(int ref);
// Stores a native function in the template under the name (raw).
void CLS_add_method(ClassEntry *entry, const char *name, lua_CFunction fn);
// Stores a module's native methods (a list ended by a null name) in the template.
void CLS_add_methods(ClassEntry *entry, const luaL_Reg *methods);

// A number a built-in class text takes from its module, written @NAME@ in the
// text. The text is never used as a format, so a % in it means what it means
// to Lua.
struct CLS_Placeholder {
    const char *name;  // with its @ signs
    int value;
};
// A module's built-in class: runs its class text (its placeholders filled in)
// as the chunk chunkName, then adds the native methods (or none: null) to the
// class the text registered as className. The class; null when the text
// registered none.
ClassEntry *CLS_define_class(const char *text, const char *chunkName, const char *className,
                             const luaL_Reg *methods, std::initializer_list<CLS_Placeholder> placeholders = {});
// True if the template's raw field of that name is a function.
bool CLS_is_method(ClassEntry *entry, const char *name);
// True if every name of the null-terminated list is a method.
bool CLS_has_methods(ClassEntry *entry, const char *const *names);
// Stores a userdata carrying the address in the instance under the name (raw).
void CLS_set_property(int ref, const char *name, void *address);
// The address carried by the raw field of the instance at index; null if not a
// userdata. The key of each name is made once per state and then found by the
// address of the name, not its text, so name must be text that never changes
// while the state lives: a string literal, as every property name of the
// modules is. Text at an address that later holds another name (a buffer)
// would find the first name's key.
void *CLS_get_property(lua_State *L, int index, const char *name);
// As CLS_get_property, but raises a Lua error naming the method when the
// instance carries no such property (an instance a script made with new).
void *CLS_check_property(lua_State *L, int index, const char *name, const char *method);
// One kind of instance that carries a host callback: its class and the names
// of its two native properties (the callback and the id passed back with it).
struct CLS_BoundKind {
    const char *className;
    const char *callbackName;
    const char *idName;
};

// An instance bound to a host callback for one operation. A host callback
// with its id is valid only during the operation that handed it over, so the
// one owner of the instance opens the binding when it makes the instance and
// closes it when the script call returns (at the end of its scope). Native
// methods take the callback from the binding, never from the instance's
// fields, so a script can neither keep it, copy it into another table, nor
// relabel it as another kind's.
class CLS_Bound {
public:
    CLS_Bound(const CLS_BoundKind &kind, void *callback, void *id);
    ~CLS_Bound();
    CLS_Bound(const CLS_Bound &) = delete;
    CLS_Bound &operator=(const CLS_Bound &) = delete;

    // The instance reference (valid until the end of the scope).
    int Ref() const { return m_ref; }

private:
    int m_ref;
    const char *m_callbackName;
};

// In a native method of the kind: the callback bound to argument 1, and its
// id. Raises a Lua error naming the method unless argument 1 is the instance
// of this kind bound now (an object made with new, one kept or copied after
// its call, or one of another kind).
void *CLS_bound_callback(lua_State *L, const CLS_BoundKind &kind, const char *method, void **id);
// Calls the instance's method with the instance and the nargs values on top
// of the stack as arguments, protected (LUA_call). Returns 0 on success.
int CLS_call_method(int ref, const char *method, int nargs, int nresults);
