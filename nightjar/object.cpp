// Module object: object types written as scripts.
//
// Start-up runs the scripts of the Plugins folder beside the host's
// executable; every class they register that has the ten object methods is
// published as an object type, indexed like its interface. When the host
// connects a type, the block gets the identifier and names the script gives
// and the type's operations. The object bridge, the host's operations on
// scripted objects, is the second half of the module.
#include "object.h"

#include "misc.h"
#include "script_classes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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

// The type's operations in its block (the object bridge, below).
static void OBJ_write_operations(const ObjectTypeRecord &type, ObjectTypeBlock *block);

// t[name] of the table at index, raw; nil when it is no table.
static void OBJ_push_field(lua_State *L, int index, const char *name)
{
    if (!lua_istable(L, index)) {
        lua_pushnil(L);
        return;
    }
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    lua_pushstring(L, name);
    lua_rawget(L, index);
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
    block->head.typeFlags = TYPE_FLAGS_NIGHTJAR;
    OBJ_write_operations(type, block);
}

// ---------------------------------------------------------------------------
// The object bridge: the host's operations on scripted objects. Each turns
// into calls of the script's methods, inside its own block of the script
// state; nothing a script or the interpreter raises leaves through the
// host's call, and a failed script call leaves the defaults given here.

int OBJ_redraw = 0;
InstanceRecord *OBJ_current = nullptr;
long OBJ_attribute_calls = 0;

// Every record of ours that is alive, and the host handles learned so far:
// a search caches every record of ours it passes and starts where the last
// one stopped, so that touching N objects costs O(N) attribute calls in all,
// also when the list holds objects that are not ours.
static std::unordered_set<InstanceRecord *> OBJ_live;
static std::unordered_map<HostHandle, InstanceRecord *> OBJ_known_handles;

static InstanceRecord *OBJ_record(Instance instance)
{
    return static_cast<InstanceRecord *>(instance);
}

static void OBJ_forget_handle(InstanceRecord *rec)
{
    auto known = OBJ_known_handles.find(rec->hostHandle);
    if (known != OBJ_known_handles.end() && known->second == rec) OBJ_known_handles.erase(known);
    rec->hostHandle = 0;
}

static void OBJ_prepare_attributes(AttributeRecord *attributes, AttributeExtension *extension)
{
    std::memset(attributes, 0, sizeof *attributes);
    std::memset(extension, 0, sizeof *extension);
    attributes->size = sizeof *attributes;
    attributes->version = ATTRIBUTE_RECORD_VERSION_NIGHTJAR;
    attributes->extension = extension;
    extension->size = sizeof *extension;
    extension->version = ATTRIBUTE_EXTENSION_VERSION_NIGHTJAR;
}

// The live record of ours that a host object of a plug-in holds, if any.
static InstanceRecord *OBJ_our_record(const AttributeRecord &attributes, const AttributeExtension &extension)
{
    if (attributes.kind != KIND_PLUGIN_OBJECT) return nullptr;
    auto *rec = static_cast<InstanceRecord *>(extension.pluginInstance);
    return OBJ_live.count(rec) ? rec : nullptr;
}

// Where the last search of each list found its record: objects mostly join
// the end of the host's list, so the next search starts there and wraps
// around to the start, instead of walking the whole list every time.
static std::unordered_map<int32_t, int32_t> OBJ_list_hints;

// Walks the items from..to (to < 0: to the end of the list), caching every
// record of ours it passes. Stops at rec (its position becomes the hint) or
// when the host cannot give an item's attributes (failed is set).
static bool OBJ_search_items(SceneServicesBlock *scene, int32_t list, int32_t from, int32_t to, InstanceRecord *rec,
                             int32_t &hint, bool &failed)
{
    AttributeRecord attributes;
    AttributeExtension extension;
    HostHandle handle = 0;
    for (int32_t index = from; (to < 0 || index < to) && scene->fnGetListItem(list, index, &handle) == 0; index++) {
        if (OBJ_known_handles.count(handle)) continue;  // one of ours, found before
        OBJ_prepare_attributes(&attributes, &extension);
        OBJ_attribute_calls++;
        if (scene->fnGetAttributes(handle, &attributes) != 0) {
            MSC_error("OBJ_get_moray_handle", "object", 246, "scene->fnGetAttributes failed");
            failed = true;
            return true;
        }
        InstanceRecord *found = OBJ_our_record(attributes, extension);
        if (!found || found->hostHandle != 0) continue;
        found->hostHandle = handle;
        OBJ_known_handles[handle] = found;
        if (found == rec) {
            hint = index + 1;
            return true;
        }
    }
    return false;
}

bool OBJ_get_moray_handle(InstanceRecord *rec)
{
    if (rec->hostHandle != 0) return true;
    ObjectTypeBlock *block = rec->type->block;
    SceneServicesBlock *scene = SCN_scene;
    if (!scene || !block || !block->fnGetObjectAttributes || !scene->fnOpenList || !scene->fnGetListItem ||
        !scene->fnGetAttributes || !scene->fnCloseList)
        return false;
    AttributeRecord attributes;
    AttributeExtension extension;
    OBJ_prepare_attributes(&attributes, &extension);
    block->fnGetObjectAttributes(rec, &attributes);
    int32_t list = 0;
    if (scene->fnOpenList(attributes.listSelector, &list) != 0) return false;
    int32_t &hint = OBJ_list_hints[attributes.listSelector];
    const int32_t start = hint;
    bool failed = false;
    if (!OBJ_search_items(scene, list, start, -1, rec, hint, failed) && start > 0)
        OBJ_search_items(scene, list, 0, start, rec, hint, failed);
    scene->fnCloseList(list);
    return !failed && rec->hostHandle != 0;
}

// Writes the host's transforms into xforms with raw stores; nothing is
// written unless xforms and its three tables are all tables.
static void OBJ_store_transforms(lua_State *L, int ref, const TransformRecord &transforms)
{
    static const char *const parts[] = {"scale", "rotate", "translate"};
    static const char *const axes[] = {"x", "y", "z"};
    const double *values[] = {transforms.scale, transforms.rotate, transforms.translate};
    LUA_Block block;
    CLS_push(ref);
    OBJ_push_field(L, -1, "xforms");
    const int xforms = lua_gettop(L);
    for (const char *part : parts) {
        OBJ_push_field(L, xforms, part);
        if (!lua_istable(L, -1)) return;
    }
    for (int p = 0; p < 3; p++)
        for (int a = 0; a < 3; a++) {
            lua_pushstring(L, axes[a]);
            lua_pushnumber(L, values[p][a]);
            lua_rawset(L, xforms + 1 + p);
        }
}

void OBJ_set_transforms(InstanceRecord *rec)
{
    if (!OBJ_get_moray_handle(rec) || !SCN_scene->fnGetTransforms) return;
    TransformRecord transforms;
    std::memset(&transforms, 0, sizeof transforms);
    transforms.version = TRANSFORM_RECORD_VERSION;
    if (SCN_scene->fnGetTransforms(rec->hostHandle, &transforms) != 0) {
        MSC_error("OBJ_set_transforms", "object", 269, "scene->fnGetTransforms failed");
        return;
    }
    OBJ_store_transforms(LUA_state, rec->objectRef, transforms);
}

// Runs the body of a host operation in a block of the script state, keeping
// every failure inside the plug-in.
template <typename Body>
static void OBJ_guard(Body body)
{
    try {
        LUA_Block block;
        body();
    } catch (...) {
    }
}

// An instance of a built-in class handed to one script call, with the host
// callback and id it carries and the callback's property name. The callback
// is valid only during the operation: it is closed and cleared before the
// instance is released, so that a script that kept the instance, or a copy
// of it, gets an error instead of a call through a stale pointer.
struct OBJ_Auxiliary {
    int ref;
    void *callback;
    HostId id;
    const char *callbackName;
};

static void OBJ_call_with(InstanceRecord *rec, const char *method, OBJ_Auxiliary auxiliary)
{
    CLS_push(auxiliary.ref);
    CLS_call_method(rec->objectRef, method, 1, 0);
    CLS_close_callback(auxiliary.callback, auxiliary.id);
    CLS_set_property(auxiliary.ref, auxiliary.callbackName, nullptr);
    CLS_destroy(auxiliary.ref);
}

// A fresh description of the object's panel from its getDialog: a Dialog
// instance reference, pushed as well.
static int OBJ_describe(InstanceRecord *rec)
{
    const int dialog = DLG_dialog();
    CLS_push(dialog);
    CLS_call_method(rec->objectRef, "getDialog", 1, 0);
    CLS_push(dialog);
    return dialog;
}

// Describes the type's panel into the Dialog instance kept for the type.
static void OBJ_cache_dialog(ObjectTypeRecord *type, int objectRef)
{
    type->dialogRef = DLG_dialog();
    CLS_push(type->dialogRef);
    CLS_call_method(objectRef, "getDialog", 1, 0);
}

Instance OBJ_create(int index)
{
    ObjectTypeRecord *type = &OBJ_classes[index];
    LUA_Block block;
    ClassEntry *entry = CLS_get_class(type->className);
    auto *rec = entry ? new (std::nothrow) InstanceRecord{0, 0, 0, type} : nullptr;
    if (!rec) return nullptr;
    OBJ_live.insert(rec);
    rec->objectRef = CLS_instantiate(entry);
    CLS_set_property(rec->objectRef, "handle", rec);
    if (type->dialogRef == -1) OBJ_cache_dialog(type, rec->objectRef);
    return rec;
}

static void __stdcall OBJ_init(Instance instance)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        CLS_call_method(rec->objectRef, "init", 0, 0);
    });
}

static void __stdcall OBJ_load(Instance instance, StreamIOFn streamIO, HostId streamID, int32_t)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        OBJ_call_with(rec, "load", {SIO_input_stream(streamIO, streamID), reinterpret_cast<void *>(streamIO), streamID, "streamIO"});
    });
}

static void __stdcall OBJ_save(Instance instance, StreamIOFn streamIO, HostId streamID)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        OBJ_call_with(rec, "save", {SIO_output_stream(streamIO, streamID), reinterpret_cast<void *>(streamIO), streamID, "streamIO"});
    });
}

// A number a script produced as a 32-bit integer, cut toward zero; 0 when it
// is no number or out of range.
static int32_t OBJ_to_int32(lua_State *L, int index)
{
    double v = 0;
    if (!LUA_get_number(L, index, &v) || !(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

static int32_t __stdcall OBJ_get_stream_size(Instance instance)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t size = 0;
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        const int counter = SIO_counter_stream();
        CLS_push(counter);
        CLS_call_method(rec->objectRef, "save", 1, 0);
        CLS_push(counter);
        OBJ_push_field(LUA_state, -1, "count");
        size = OBJ_to_int32(LUA_state, -1);
        CLS_destroy(counter);
    });
    return size;
}

static void __stdcall OBJ_copy(Instance destination, Instance source)
{
    InstanceRecord *to = OBJ_record(destination);
    InstanceRecord *from = OBJ_record(source);
    OBJ_guard([&] {
        OBJ_set_transforms(from);
        lua_State *L = LUA_state;
        lua_getglobal(L, "instantiate");
        CLS_push(from->objectRef);
        // A copy that fails leaves the destination's own data in place.
        if (LUA_call(1, 1) != 0 || !lua_istable(L, -1)) return;
        const int copy = luaL_ref(L, LUA_REGISTRYINDEX);
        CLS_destroy(to->objectRef);
        to->objectRef = copy;
        OBJ_forget_handle(to);
        CLS_set_property(to->objectRef, "handle", to);
    });
}

static void __stdcall OBJ_destroy(Instance instance)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] { CLS_destroy(rec->objectRef); });
    OBJ_forget_handle(rec);
    OBJ_live.erase(rec);
    if (OBJ_current == rec) OBJ_current = nullptr;  // a redraw must not reach a freed record
    delete rec;
}

static void __stdcall OBJ_get_inside(Instance instance, double *x, double *y, double *z, int32_t *result, int32_t)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t answer = 0;
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        for (const double *coordinate : {x, y, z}) lua_pushnumber(LUA_state, *coordinate);
        CLS_call_method(rec->objectRef, "getInside", 3, 1);
        double r = 0;
        if (LUA_get_number(LUA_state, -1, &r)) answer = r != 0 ? -1 : 1;
    });
    *result = answer;
}

static void __stdcall OBJ_get_wireframe_info(Instance, int32_t *a, int32_t *b)
{
    *b = WIREFRAME_INFO_NIGHTJAR;
    *a = WIREFRAME_INFO_NIGHTJAR;
}

static void __stdcall OBJ_build_wireframe(Instance, int32_t, int32_t, int32_t) {}

static void __stdcall OBJ_build_lazy_wireframe(Instance instance, HostId objectID, AddVertexEdgeFn addVertexEdge)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        OBJ_call_with(rec, "wireframe", {WRF_wireframe(addVertexEdge, objectID), reinterpret_cast<void *>(addVertexEdge), objectID, "addVertexEdge"});
    });
}

static void OBJ_output(OutputFn output, HostId fileID, std::initializer_list<const char *> pieces)
{
    for (const char *piece : pieces) output(fileID, piece);
}

static int32_t __stdcall OBJ_print(Instance instance, HostId fileID, const char *name, OutputFn output)
{
    InstanceRecord *rec = OBJ_record(instance);
    if (!name) name = "";
    if (rec->state & STATE_PRINTED) {
        OBJ_output(output, fileID, {"  object { ", name, " }\n"});
        return 0;
    }
    const bool declare = (rec->state & STATE_DECLARE) != 0;
    if (declare)
        OBJ_output(output, fileID, {"#declare ", name, " = object {\n"});
    else
        OBJ_output(output, fileID, {"// ", name, "\n"});
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        OBJ_call_with(rec, "toPOV", {POV_pov(output, fileID), reinterpret_cast<void *>(output), fileID, "output"});
    });
    if (declare) output(fileID, "}\n");
    return 0;
}

static int32_t __stdcall OBJ_post_print(Instance instance, HostId, OutputFn)
{
    OBJ_record(instance)->state |= STATE_PRINTED;
    return 0;
}

static int32_t __stdcall OBJ_change_state(Instance instance, uint32_t keep, uint32_t set)
{
    InstanceRecord *rec = OBJ_record(instance);
    rec->state = static_cast<int32_t>((static_cast<uint32_t>(rec->state) & keep) | set);
    return rec->state;
}

// The control table at position k of a description's controls (raw), or nil.
static void OBJ_push_control(lua_State *L, int controls, double k)
{
    if (!lua_istable(L, controls)) {
        lua_pushnil(L);
        return;
    }
    lua_pushnumber(L, k);
    lua_rawget(L, controls);
}

static bool OBJ_is_kind(lua_State *L, int control, const char *kind)
{
    OBJ_push_field(L, control, "type");
    const bool same = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), kind) == 0;
    lua_pop(L, 1);
    return same;
}

static double OBJ_number_field(lua_State *L, int table, const char *name)
{
    OBJ_push_field(L, table, name);
    double v = 0;
    if (!LUA_get_number(L, -1, &v)) v = 0;
    lua_pop(L, 1);
    return v;
}

// Texture names go to the host cut to the 63 characters that the panel's
// texture field and picker hold, so that no longer name overruns a host buffer.
constexpr size_t OBJ_TEXTURE_NAME_MAX = 63;

static int32_t __stdcall OBJ_get_texture_name(Instance instance, int32_t index, char *buffer)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t result = PR_NO_SUCH_ITEM;
    OBJ_guard([&] {
        lua_State *L = LUA_state;
        const int dialog = OBJ_describe(rec);
        OBJ_push_field(L, -1, "controls");
        const int controls = lua_gettop(L);
        const int32_t n = OBJ_to_int32(L, (OBJ_push_field(L, controls, "n"), -1));
        for (int32_t k = 0, textures = 0; k < n; k++, lua_settop(L, controls)) {
            OBJ_push_control(L, controls, k);
            const int control = lua_gettop(L);
            if (!OBJ_is_kind(L, control, "texture") || textures++ != index) continue;
            OBJ_push_field(L, control, "value");
            size_t length = 0;
            const char *text = LUA_get_text(L, -1, &length);
            if (!text) length = 0;
            length = std::min(length, OBJ_TEXTURE_NAME_MAX);
            std::memcpy(buffer, text ? text : "", length);
            buffer[length] = 0;
            result = PR_OK;
            break;
        }
        CLS_destroy(dialog);
    });
    return result;
}

static int32_t __stdcall OBJ_get_control_info(Instance instance, int32_t id, ControlInfoRecord *info)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t filled = 0;
    OBJ_guard([&] {
        lua_State *L = LUA_state;
        const int dialog = OBJ_describe(rec);
        OBJ_push_field(L, -1, "byID");
        OBJ_push_control(L, lua_gettop(L), id);
        const int control = lua_gettop(L);
        if (lua_istable(L, control) && OBJ_is_kind(L, control, "editBox")) {
            info->word0 = CONTROL_INFO_WORD0;
            info->word4 = CONTROL_INFO_WORD4;
            info->value = OBJ_number_field(L, control, "value");
            info->minimum = OBJ_number_field(L, control, "min");
            info->maximum = OBJ_number_field(L, control, "max");
            info->decimals = OBJ_to_int32(L, (OBJ_push_field(L, control, "decimals"), -1));
            info->range = info->maximum - info->minimum;
            info->word44 = CONTROL_INFO_WORD44_NIGHTJAR;
            filled = 1;
        }
        CLS_destroy(dialog);
    });
    return filled;
}

void OBJ_do_redraw()
{
    if (!OBJ_redraw || !OBJ_current) return;
    LUA_Block block;
    CLS_push(OBJ_current->objectRef);
    auto *rec = static_cast<InstanceRecord *>(CLS_get_property(LUA_state, -1, "handle"));
    if (rec && OBJ_live.count(rec)) {
        ObjectTypeBlock *type = rec->type->block;
        if (type && type->fnObjectChanged) type->fnObjectChanged(rec, OBJECT_CHANGED_REDRAW);
    }
    OBJ_redraw = 0;
}

static int32_t __stdcall OBJ_value_changed(Instance instance, int32_t id, double value)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        OBJ_redraw = 0;
        lua_pushnumber(LUA_state, id);
        lua_pushnumber(LUA_state, value);
        CLS_call_method(rec->objectRef, "valueChanged", 2, 0);
        OBJ_do_redraw();
    });
    return VALUE_CHANGED_NIGHTJAR;
}

// The panel window exists only once the dialog procedure creates it; until
// then becoming current only sets the current object.
static int32_t __stdcall OBJ_notify(Instance instance, int32_t event)
{
    if (event == NOTIFY_CURRENT)
        OBJ_current = OBJ_record(instance);
    else if (event == NOTIFY_NOT_CURRENT)
        OBJ_current = nullptr;
    return 0;
}

void *OBJ_get_dialog(int index)
{
    ObjectTypeRecord *type = &OBJ_classes[index];
    LUA_Block block;
    if (type->dialogRef == -1) {
        // No object of the type yet: a temporary one describes the panel, as
        // the first object would have.
        ClassEntry *entry = CLS_get_class(type->className);
        if (!entry) return nullptr;
        const int temporary = CLS_instantiate(entry);
        OBJ_cache_dialog(type, temporary);
        CLS_destroy(temporary);
    }
    return DLG_get_dialog(type->dialogRef);
}

static void __stdcall OBJ_free_dialog(void *) {}

// The toolbar palette, red, green, blue.
static const uint8_t OBJ_icon_palette[16][3] = {
    {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

struct OBJ_IconInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
};

// A 16 x 16 screen bitmap from 128 bytes of 4-bit pixels, top row first.
static HBITMAP OBJ_make_bitmap(const uint8_t pixels[128])
{
    OBJ_IconInfo info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = 16;
    info.header.biHeight = -16;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = 128;
    info.header.biClrUsed = 16;
    info.header.biClrImportant = 16;
    for (int c = 0; c < 16; c++)
        info.colours[c] = RGBQUAD{OBJ_icon_palette[c][2], OBJ_icon_palette[c][1], OBJ_icon_palette[c][0], 0};
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO *>(&info),
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void *OBJ_get_bitmap(int index)
{
    LUA_Block block;
    ClassEntry *entry = CLS_get_class(OBJ_classes[index].className);
    if (!entry) return nullptr;
    const int temporary = CLS_instantiate(entry);
    CLS_call_method(temporary, "getProperties", 0, 3);
    const char *icon = LUA_get_text(LUA_state, -1);
    uint8_t pixels[128];
    OBJ_read_hex_pairs(icon ? icon : "", pixels, sizeof pixels);
    CLS_destroy(temporary);
    return OBJ_make_bitmap(pixels);
}

int OBJ_lua_redraw(lua_State *)
{
    OBJ_redraw = 1;
    return 0;
}

// The operations Nightjar writes into a type's block; every other field
// keeps the host's value.
static void OBJ_write_operations(const ObjectTypeRecord &type, ObjectTypeBlock *block)
{
    block->fnCreate = reinterpret_cast<void *>(type.createEntry);
    block->fnInit = OBJ_init;
    block->fnLoad = OBJ_load;
    block->fnSave = OBJ_save;
    block->fnGetStreamSize = OBJ_get_stream_size;
    block->fnCopy = OBJ_copy;
    block->fnDestroy = OBJ_destroy;
    block->fnGetInside = OBJ_get_inside;
    block->fnGetWireframeInfo = OBJ_get_wireframe_info;
    block->fnBuildWireframe = OBJ_build_wireframe;
    block->fnPrint = OBJ_print;
    block->fnPostPrint = OBJ_post_print;
    block->fnChangeState = OBJ_change_state;
    block->fnBuildLazyWireframe = OBJ_build_lazy_wireframe;
    block->fnGetTextureName = OBJ_get_texture_name;
    block->fnGetDialog = type.dialogEntry;
    block->fnFreeDialog = OBJ_free_dialog;
    block->fnGetControlInfo = OBJ_get_control_info;
    block->fnValueChanged = OBJ_value_changed;
    block->bitmapId = 0;
    block->fnDialogProc = DLG_dialog_proc;
    block->fnCreatePanel = nullptr;
    block->fnFreePanel = nullptr;
    block->fnAttachPanel = nullptr;
    block->fnNotify = OBJ_notify;
    block->fnGetBitmap = type.bitmapEntry;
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
    OBJ_list_hints.clear();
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
