// Module object: object types written as scripts.
//
// Start-up runs the scripts of the Plugins folder beside the host's
// executable; every class they register that has the ten object methods is
// published as an object type, indexed like its interface. When the host
// connects a type, the block gets the identifier and names the script gives
// and the type's operations. The object bridge, the host's operations on
// scripted objects, is the second half of the module.
#include "object.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

ObjectTypeRecord OBJ_classes[OBJ_MAX_TYPES];
int OBJ_num_classes = 0;

const char *const OBJ_required_methods[] = {
    "getProperties", "getDialog", "valueChanged", "init", "destroy",
    "load", "save", "getInside", "wireframe", "toPOV", nullptr,
};

// ---------------------------------------------------------------------------
// Per-type entry points. The tables are constant data: no code is written
// at run time, so no memory is both writable and executable.

void *OBJ_guarded(OBJ_Handler handler, int index)
{
    try {
        return handler(index);
    } catch (...) {
        return nullptr;
    }
}

static constexpr auto OBJ_create_entries = OBJ_entry_table<OBJ_create>();
static constexpr auto OBJ_bitmap_entries = OBJ_entry_table<OBJ_get_bitmap>();
static constexpr auto OBJ_dialog_entries = OBJ_entry_table<OBJ_get_dialog>();

// ---------------------------------------------------------------------------
// Script discovery

std::string OBJ_plugins_folder(const char *exePath)
{
    const char *slash = std::strrchr(exePath, '\\');
    return slash ? std::string(exePath, slash + 1) + "Plugins" : std::string(".\\Plugins");
}

static std::vector<std::string> OBJ_list_folder(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do
        names.push_back(entry.cFileName);
    while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return names;
}

// True when the first occurrence of the extension ends the name; case counts.
static bool OBJ_has_extension(const std::string &name, const char *extension)
{
    const size_t at = name.find(extension);
    return at != std::string::npos && at + std::strlen(extension) == name.size();
}

static void OBJ_run_plain(const std::string &path)
{
    LUA_Block block;
    LUA_run_file(path.c_str());
}

// The content of a compressed script, read with zlib's gzip reader, which
// passes a file without a gzip header through unchanged. False when the file
// cannot be opened or the reader did not reach a clean end.
static bool OBJ_read_compressed(const std::string &path, std::string &text)
{
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) return false;
    char chunk[16384];
    int n;
    while ((n = gzread(file.get(), chunk, sizeof chunk)) > 0) text.append(chunk, n);
    int error = Z_OK;
    gzerror(file.get(), &error);
    return n == 0 && error == Z_OK;
}

// Runs from memory under the file's own name, so that its error messages
// name it; no temporary file is made. A damaged or truncated file runs
// nothing at all.
static void OBJ_run_compressed(const std::string &path)
{
    std::string text;
    try {
        if (!OBJ_read_compressed(path, text)) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    LUA_Block block;
    LUA_run_buffer(text.data(), text.size(), ("@" + path).c_str());
}

static const struct {
    const char *extension;
    void (*run)(const std::string &path);
} OBJ_script_kinds[] = {
    {".lua", OBJ_run_plain},
    {".tamp", OBJ_run_compressed},
};

// Sorted names make the order of the object types, and so their interface
// indexes, the same on every machine.
void OBJ_run_scripts(const std::string &folder)
{
    std::vector<std::string> names = OBJ_list_folder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        for (const auto &kind : OBJ_script_kinds)
            if (OBJ_has_extension(name, kind.extension)) kind.run(folder + "\\" + name);
}

// ---------------------------------------------------------------------------
// Connecting an object type

// What a class's getProperties gives for the block: each text absent when
// the script gives none.
struct OBJ_Properties {
    std::optional<std::string> name;
    std::optional<std::string> identifier;
};

static std::optional<std::string> OBJ_text(int index)
{
    size_t length = 0;
    const char *text = LUA_get_text(LUA_state, index, &length);
    if (!text) return std::nullopt;
    return std::string(text, length);
}

// Asks a temporary instance of the class (its init runs, its destroy never).
// Should the state itself fail (out of memory), the defaults stand: the block
// is filled all the same.
static OBJ_Properties OBJ_get_properties(const char *className)
{
    OBJ_Properties properties;
    try {
        LUA_Block block;
        ClassEntry *entry = CLS_get_class(className);
        if (!entry) return properties;
        const int ref = CLS_instantiate(entry);
        CLS_call_method(ref, "getProperties", 0, 2);
        properties.name = OBJ_text(-2);
        properties.identifier = OBJ_text(-1);
        CLS_destroy(ref);
    } catch (...) {
    }
    return properties;
}

void OBJ_read_hex_pairs(const char *text, uint8_t *bytes, size_t count)
{
    const size_t length = std::strlen(text);
    for (size_t k = 0; k < count; k++) {
        char pair[3] = {0, 0, 0};
        for (size_t c = 0; c < 2 && 2 * k + c < length; c++) pair[c] = text[2 * k + c];
        bytes[k] = static_cast<uint8_t>(std::strtol(pair, nullptr, 16));
    }
}

std::string OBJ_default_name(const uint8_t identifier[8])
{
    char name[17];
    for (int k = 0; k < 8; k++) std::snprintf(name + 2 * k, 3, "%2X", identifier[k]);
    return name;
}

void OBJ_write_names(BlockHead *head, const char *name)
{
    std::memset(head->typeName, 0, sizeof head->typeName);
    std::memcpy(head->typeName, name, std::min(std::strlen(name), sizeof head->typeName - 1));

    static const char suffix[] = "%03d";
    char pattern[sizeof head->namePattern] = {};
    size_t length = 0;
    for (const char *c = name; *c; c++) {
        const size_t width = *c == '%' ? 2 : 1;
        if (length + width > sizeof pattern - sizeof suffix) break;
        std::memset(pattern + length, *c, width);
        length += width;
    }
    std::memcpy(pattern + length, suffix, sizeof suffix);
    std::memcpy(head->namePattern, pattern, sizeof pattern);
}

// The type's operations in its block: the three that concern the type itself
// are its own entry points; the bridge's instance operations join them here.
static void OBJ_write_operations(const ObjectTypeRecord &type, ObjectTypeBlock *block)
{
    block->fnCreate = reinterpret_cast<void *>(type.createEntry);
    block->fnGetBitmap = type.bitmapEntry;
    block->fnGetDialog = type.dialogEntry;
}

void OBJ_connect(int index, ObjectTypeBlock *block)
{
    ObjectTypeRecord &type = OBJ_classes[index];
    type.block = block;
    const OBJ_Properties properties = OBJ_get_properties(type.className);
    OBJ_read_hex_pairs(properties.identifier.value_or("0000000000000000").c_str(), block->head.identifier,
                       sizeof block->head.identifier);
    const std::string name = properties.name.value_or(OBJ_default_name(block->head.identifier));
    OBJ_write_names(&block->head, name.c_str());
    block->head.typeFlags = OBJ_TYPE_FLAGS;
    OBJ_write_operations(type, block);
}

// ---------------------------------------------------------------------------
// The object bridge: the host's operations on scripted objects.
//
// The operations on instances come with the bridge. Until then a type has no
// objects: create makes none, and a type has neither bitmap nor panel.

int OBJ_redraw = 0;

Instance OBJ_create(int)
{
    return nullptr;
}

void *OBJ_get_bitmap(int)
{
    return nullptr;
}

void *OBJ_get_dialog(int)
{
    return nullptr;
}

int OBJ_lua_redraw(lua_State *)
{
    OBJ_redraw = 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Publication

// A fresh xforms for a template: scale 1, no rotation, no translation. Each
// instance gets its own deep copy.
static void OBJ_push_xforms(lua_State *L)
{
    static const struct {
        const char *name;
        lua_Number value;
    } parts[] = {{"scale", 1}, {"rotate", 0}, {"translate", 0}};
    lua_createtable(L, 0, 3);
    for (const auto &part : parts) {
        lua_pushstring(L, part.name);
        lua_createtable(L, 0, 3);
        for (const char *axis : {"x", "y", "z"}) {
            lua_pushstring(L, axis);
            lua_pushnumber(L, part.value);
            lua_rawset(L, -3);
        }
        lua_rawset(L, -3);
    }
}

// The methods every published class gets, replacing the script's own.
static const luaL_Reg OBJ_methods[] = {
    {"redraw", OBJ_lua_redraw},
    {nullptr, nullptr},
};

static void OBJ_complete_template(ClassEntry *entry)
{
    for (const luaL_Reg *m = OBJ_methods; m->name; m++) CLS_add_method(entry, m->name, m->func);
    lua_State *L = LUA_state;
    CLS_push(entry->ref);
    lua_pushliteral(L, "xforms");
    OBJ_push_xforms(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int OBJ_publish()
{
    OBJ_num_classes = 0;
    for (int c = 0; c < CLS_num_classes && OBJ_num_classes < OBJ_MAX_TYPES; c++) {
        ClassEntry *entry = &CLS_classes[c];
        if (!CLS_has_methods(entry, OBJ_required_methods)) continue;
        OBJ_complete_template(entry);
        const int i = OBJ_num_classes++;
        OBJ_classes[i] = ObjectTypeRecord{OBJ_create_entries[i], OBJ_bitmap_entries[i], OBJ_dialog_entries[i],
                                          -1, nullptr, entry->name, nullptr};
    }
    return OBJ_num_classes;
}

int OBJ_init_object_interfaces()
{
    char path[1025];  // at most 1024 characters; a longer path would be cut to another folder
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length < sizeof path) OBJ_run_scripts(OBJ_plugins_folder(length ? path : ""));
    return OBJ_publish();
}
