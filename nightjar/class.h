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
// A host callback with its id is valid only during the operation that handed
// it over: the constructors of the built-in instances open it, the bridge
// closes it when the script call returns.
void CLS_open_callback(void *callback, void *id);
void CLS_close_callback(void *callback, void *id);
// The callback and id kept under the two names in the instance at index.
// Raises a Lua error naming the method when the instance carries none (an
// object made with new) or when the pair is no longer valid (an instance, or
// a copy of one, kept after its call).
void *CLS_check_callback(lua_State *L, int index, const char *callbackName, const char *idName, const char *method,
                         void **id);
// Calls the instance's method with the instance and the nargs values on top
// of the stack as arguments, protected (LUA_call). Returns 0 on success.
int CLS_call_method(int ref, const char *method, int nargs, int nresults);
