// Module report: start-up's account of the scripts, and the extra exports
// through which the stand-in host reads it.
#include "report.h"

#include <cstdio>
#include <cstring>

#include "class.h"
#include "handles.h"
#include "lua_services.h"
#include "nightjar.h"
#include "object.h"
#include "script_classes.h"

// luaO_chunkid: the name of a chunk made of a string, as messages give it.
#include "lobject.h"

namespace {

// One script start-up met, in the order they began; its position in RPT_scripts is the number that
// class and note records give as SCRIPT.
struct RPT_Script {
    std::string path;
    int status = 0;
    std::string message;
    std::vector<const char *> classes;  // the class table's copies of the names
    std::vector<std::string> notes;     // places newer Lua reads another way
};

// An absent text differs from an empty one: the report writes 0 for the first and 1 for the
// second.
struct RPT_Type {
    std::optional<std::string> name, identifier;
};

std::vector<RPT_Script> RPT_scripts;
// An index, not a pointer, because RPT_scripts may move its elements when it grows; -1 while no
// script runs.
int RPT_running = -1;  // the script being run, during start-up
std::vector<RPT_Type> RPT_types;
std::vector<std::string> RPT_override;
// Kept apart from the list, so that an empty list still counts as a request and replaces the
// Plugins folder.
bool RPT_overridden = false;
const char *RPT_method = nullptr;
bool RPT_started = false;
// The three text exports share this buffer, so a call to one of them ends the life of the text
// another returned.
std::string RPT_text;  // what the last export returned, kept until the next

// Keeps a field from breaking the line and tab layout; a carriage return is dropped, so a CR LF
// pair becomes just \n.
std::string RPT_field(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// Seventeen significant digits read back as the same double: 0.1 gives 0.10000000000000001. The
// longest result, about 24 characters, fits the buffer.
std::string RPT_number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The published type of the class, or -1.
int RPT_type_of(const char *name)
{
    // Compares addresses, not characters: className is shared with the class table, so name must
    // be the table's own copy too.
    for (int i = 0; i < OBJ_num_classes; i++)
        if (OBJ_classes[i].className == name) return i;
    return -1;
}

ClassEntry *RPT_entry_of(const char *name)
{
    for (int c = 0; c < CLS_num_classes; c++)
        if (CLS_classes[c].name == name) return &CLS_classes[c];
    return nullptr;
}

// A field of the template whose name is the method's in another case
// (toPov for toPOV): the usual slip behind a missing method.
std::string RPT_near_miss(ClassEntry *entry, const char *method)
{
    lua_State *L = LUA_state;
    LUA_Block block;
    CLS_push(entry->ref);
    const int table = lua_gettop(L);
    if (!lua_istable(L, table)) return "";
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // Drops the value and leaves the key, which the next lua_next needs to go on.
        lua_pop(L, 1);
        // Must come before lua_tostring, which would turn a number key into a string in place and
        // upset lua_next.
        if (lua_type(L, -1) != LUA_TSTRING) continue;
        const char *key = lua_tostring(L, -1);
        if (std::strcmp(key, method) != 0 && _stricmp(key, method) == 0) return key;
    }
    return "";
}

// Lists the absent methods in the order of OBJ_required_methods, separated by commas. A class
// without toPOV but with a field toPov contributes "toPOV=toPov"; with no such field, just
// "toPOV".
std::string RPT_missing(ClassEntry *entry)
{
    std::string missing;
    for (const char *const *method = OBJ_required_methods; *method; method++) {
        if (CLS_is_method(entry, *method)) continue;
        if (!missing.empty()) missing += ",";
        missing += *method;
        const std::string similar = RPT_near_miss(entry, *method);
        if (!similar.empty()) missing += "=" + similar;
    }
    return missing;
}

// The parser found an until that names a local of its loop's body: in a
// 3.2 script the body's locals end before until, so the name there is the
// one around the loop; an author of newer Lua expects the body's local.
void RPT_until_note(lua_State *, const char *chunk, int line, const char *name)
{
    if (RPT_running < 0) return;
    RPT_Script &script = RPT_scripts[RPT_running];
    char text[LUA_IDSIZE];
    if (*chunk != '@' && *chunk != '=') luaO_chunkid(text, chunk, sizeof text);  // [string "..."]
    const std::string where = *chunk == '@' || *chunk == '=' ? chunk + 1 : script.path + ": " + text;
    script.notes.push_back(where + ":" + std::to_string(line) + ": until names " + name +
                           ", a local of the loop's body: until reads the " + name +
                           " around the loop (a script is read as Lua 3.2 reads it, whose loop body ends "
                           "before until; newer Lua would read the body's local)");
}

}  // namespace

// Called before the chunk is parsed, so that the until hook is in place for it. From here on
// NightjarUseScripts refuses a new list.
void RPT_script_begins(const std::string &path)
{
    RPT_started = true;
    lua_setuntilnote(RPT_until_note);
    RPT_scripts.push_back(RPT_Script{path, 0, "", {}});
    RPT_running = static_cast<int>(RPT_scripts.size()) - 1;
}

// A null reason keeps the message RPT_error_reported stored. Resetting RPT_running stops later
// errors and registrations from being put down to this script.
void RPT_script_ends(int status, const char *reason)
{
    if (RPT_running < 0) return;
    RPT_Script &script = RPT_scripts[RPT_running];
    script.status = status;
    if (reason) script.message = reason;
    RPT_running = -1;
}

void RPT_class_registered(const char *name)
{
    if (RPT_running >= 0) RPT_scripts[RPT_running].classes.push_back(name);
}

void RPT_error_reported(const char *text)
{
    // The first error of a script is the one that ended it.
    if (RPT_running >= 0 && RPT_scripts[RPT_running].message.empty()) RPT_scripts[RPT_running].message = text;
}

void RPT_type_properties(int index, const std::optional<std::string> &name,
                         const std::optional<std::string> &identifier)
{
    if (index < 0) return;
    // Types may connect in any order: index 3 arriving first makes blank entries 0 to 2, reported
    // as having neither text until they are filled.
    if (RPT_types.size() <= static_cast<size_t>(index)) RPT_types.resize(index + 1);
    RPT_types[index] = RPT_Type{name, identifier};
}

// Asking is enough to close the choice, so the list behind the returned pointer no longer changes.
const std::vector<std::string> *RPT_scripts_override()
{
    RPT_started = true;
    return RPT_overridden ? &RPT_override : nullptr;
}

// Scopes nest: the outer name is put back when the inner scope ends. Only the pointer is kept, so
// the text must outlive the scope.
RPT_MethodScope::RPT_MethodScope(const char *method) : m_outer(RPT_method) { RPT_method = method; }
RPT_MethodScope::~RPT_MethodScope() { RPT_method = m_outer; }

int32_t __cdecl NightjarUseScripts(const char *paths)
{
    if (RPT_started || !paths) return 0;
    RPT_override.clear();
    const char *line = paths;
    while (*line) {
        const char *end = std::strchr(line, '\n');
        // For "a\n\nb" the lengths are 1, 0 and 1: the empty line is skipped, and the last path
        // needs no line break.
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (length) RPT_override.emplace_back(line, length);
        line += length + (end ? 1 : 0);
    }
    RPT_overridden = true;
    return 1;
}

const char *__cdecl NightjarScriptReport()
{
    try {
        // Built apart and swapped in at the end, so a failure gives an empty report, not half of
        // one.
        std::string text;
        static const char *const outcomes[] = {"ran", "error", "not-run"};
        for (size_t s = 0; s < RPT_scripts.size(); s++) {
            const RPT_Script &script = RPT_scripts[s];
            text += "script\t" + RPT_field(script.path) + "\t" +
                    outcomes[script.status == 0 ? 0 : script.status > 0 ? 1 : 2] + "\t" + RPT_field(script.message) +
                    "\n";
        }
        for (size_t s = 0; s < RPT_scripts.size(); s++)
            for (const char *name : RPT_scripts[s].classes) {
                ClassEntry *entry = RPT_entry_of(name);
                const int type = RPT_type_of(name);
                // A class can show "-" with nothing missing, when it has every method but the 256
                // types were already taken.
                text += "class\t" + RPT_field(name) + "\t" + std::to_string(s) + "\t" +
                        (type < 0 ? std::string("-") : std::to_string(type)) + "\t" +
                        (entry && type < 0 ? RPT_field(RPT_missing(entry)) : std::string()) + "\n";
            }
        for (size_t s = 0; s < RPT_scripts.size(); s++)
            for (const std::string &note : RPT_scripts[s].notes)
                text += "note\t" + std::to_string(s) + "\t" + RPT_field(note) + "\n";
        for (size_t i = 0; i < RPT_types.size() && static_cast<int>(i) < OBJ_num_classes; i++) {
            const RPT_Type &type = RPT_types[i];
            // The 0 is followed by an empty field, so the columns after it keep their places.
            text += "type\t" + std::to_string(i) + "\t" + RPT_field(OBJ_classes[i].className) + "\t" +
                    (type.name ? "1\t" + RPT_field(*type.name) : std::string("0\t")) + "\t" +
                    (type.identifier ? "1\t" + RPT_field(*type.identifier) : std::string("0\t")) + "\n";
        }
        RPT_text.swap(text);
    } catch (...) {
        RPT_text.clear();
    }
    return RPT_text.c_str();
}

const char *__cdecl NightjarActivity()
{
    try {
        // A method in progress takes precedence over the script being run.
        if (RPT_method)
            RPT_text = RPT_method;
        else if (RPT_running >= 0)
            RPT_text = "the script " + RPT_scripts[RPT_running].path;
        else
            RPT_text.clear();
    } catch (...) {
        RPT_text.clear();
    }
    return RPT_text.c_str();
}

const char *__cdecl NightjarControls(Instance instance)
{
    RPT_text.clear();
    InstanceRecord *rec = static_cast<InstanceRecord *>(instance);
    // The liveness test comes before the first read through rec, whose address comes from the
    // caller.
    if (!rec || !LUA_state || !HDL_is_live(rec)) return "";
    try {
        lua_State *L = LUA_state;
        LUA_Block block;
        // Leaves the description on top of the stack, where lua_gettop finds it; the reference is
        // released only after the walk.
        const int dialog = DLG_describe(rec->objectRef);
        std::string text;
        DLG_each_control(L, lua_gettop(L), [&](const DLG_ControlFields &c) {
            text += std::to_string(c.id) + "\t" + RPT_field(c.type ? c.type : "") + "\t" +
                    RPT_field(c.label ? c.label : "");
            if (c.editBox)
                text += "\t" + RPT_number(c.min) + "\t" + RPT_number(c.max) + "\t" + std::to_string(c.decimals);
            text += "\n";
        });
        CLS_destroy(dialog);
        RPT_text.swap(text);
    } catch (...) {
        RPT_text.clear();
    }
    return RPT_text.c_str();
}
