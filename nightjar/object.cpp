// Module object: object types written as scripts.
//
// After the scripts of the Plugins folder ran (module scripts), every class
// they registered that has the ten object methods is published as an object
// type, indexed like its interface. When the host connects a type, the block
// gets the identifier and names the script gives and the type's operations.
// The object bridge, the host's operations on scripted objects, is the second
// half of the module; it leaves the host handles to module handles, the
// reading of a panel description to module dialog and the toolbar picture to
// module toolbar.
#include "object.h"

#include "handles.h"
#include "misc.h"
#include "report.h"
#include "script_classes.h"
#include "scripts.h"
#include "toolbar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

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
// Publication and connection of the object types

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

void OBJ_connect(int index, ObjectTypeBlock *block)
{
    ObjectTypeRecord &type = OBJ_classes[index];
    type.block = block;
    const OBJ_Properties properties = OBJ_get_properties(type.className);
    RPT_type_properties(index, properties.name, properties.identifier);
    OBJ_read_hex_pairs(properties.identifier.value_or("0000000000000000").c_str(), block->head.identifier,
                       sizeof block->head.identifier);
    const std::string name = properties.name.value_or(OBJ_default_name(block->head.identifier));
    OBJ_write_names(&block->head, name.c_str());
    block->head.typeFlags = TYPE_FLAGS_NIGHTJAR;
    OBJ_write_operations(type, block);
}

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
    CLS_add_methods(entry, OBJ_methods);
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
    HDL_reset();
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
    if (const auto *scripts = RPT_scripts_override())
        SCR_run_list(*scripts);
    else if (length < sizeof path)
        SCR_run_scripts(SCR_plugins_folder(length ? path : ""));
    CLS_report_refused();
    return OBJ_publish();
}

// ---------------------------------------------------------------------------
// The object bridge: the host's operations on scripted objects. Each turns
// into calls of the script's methods, inside its own block of the script
// state; nothing a script or the interpreter raises leaves through the
// host's call, and a failed script call leaves the defaults given here.

int OBJ_redraw = 0;
InstanceRecord *OBJ_current = nullptr;

static InstanceRecord *OBJ_record(Instance instance)
{
    return static_cast<InstanceRecord *>(instance);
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
    HDL_prepare_attributes(&attributes, &extension);
    block->fnGetObjectAttributes(rec, &attributes);
    int32_t list = 0;
    if (scene->fnOpenList(attributes.listSelector, &list) != 0) return false;
    const bool found = HDL_search(scene, attributes.listSelector, list, rec);
    scene->fnCloseList(list);
    return found;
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
    LUA_push_field(L, -1, "xforms");
    const int xforms = lua_gettop(L);
    for (const char *part : parts) {
        LUA_push_field(L, xforms, part);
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
        // The function, module and number are part of the message text.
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

// Calls the script's method with an instance bound to the operation's host
// callback; the binding closes when the caller's full expression ends, right
// after the call (CLS_Bound).
static void OBJ_call_with(InstanceRecord *rec, const char *method, const CLS_Bound &auxiliary)
{
    CLS_push(auxiliary.Ref());
    CLS_call_method(rec->objectRef, method, 1, 0);
}

// Describes the type's panel into the Dialog instance kept for the type.
static void OBJ_cache_dialog(ObjectTypeRecord *type, int objectRef)
{
    type->dialogRef = DLG_describe(objectRef);
}

Instance OBJ_create(int index)
{
    ObjectTypeRecord *type = &OBJ_classes[index];
    LUA_Block block;
    ClassEntry *entry = CLS_get_class(type->className);
    auto *rec = entry ? new (std::nothrow) InstanceRecord{0, 0, 0, type} : nullptr;
    if (!rec) return nullptr;
    HDL_add(rec);
    rec->objectRef = CLS_instantiate(entry);
    CLS_set_property(rec->objectRef, "handle", rec);
    if (type->dialogRef == -1) OBJ_cache_dialog(type, rec->objectRef);
    return rec;
}

// fnInit, not the module's start-up (that is OBJ_init_object_interfaces).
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
        OBJ_call_with(rec, "load", SIO_input_stream(streamIO, streamID));
    });
}

// The size each object's last fnGetStreamSize announced, which its fnSave
// then writes exactly.
static std::unordered_map<InstanceRecord *, int32_t> OBJ_announced;

// The size of the object's stored data: its save run against a counting stream.
static int32_t OBJ_count(InstanceRecord *rec)
{
    const int counter = SIO_counter_stream();
    CLS_push(counter);
    CLS_call_method(rec->objectRef, "save", 1, 0);
    CLS_push(counter);
    const int32_t size = LUA_int_field(LUA_state, -1, "count");
    CLS_destroy(counter);
    return size;
}

static int32_t __stdcall OBJ_get_stream_size(Instance instance)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t size = 0;
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        size = OBJ_count(rec);
    });
    OBJ_announced[rec] = size;
    return size;
}

// The host reserves what fnGetStreamSize announced: a save that fails or
// writes another size still hands over exactly that many bytes, so that no
// object after this one moves in the host's file. Without an announcement
// the save's bytes pass as they come.
static void __stdcall OBJ_save(Instance instance, StreamIOFn streamIO, HostId streamID)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] {
        OBJ_set_transforms(rec);
        const auto announced = OBJ_announced.find(rec);
        SIO_SizedSave save(streamIO, streamID, announced != OBJ_announced.end() ? announced->second : -1);
        OBJ_call_with(rec, "save", save.Stream());
        save.Finish();
    });
    OBJ_announced.erase(rec);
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
        HDL_forget_handle(to);
        CLS_set_property(to->objectRef, "handle", to);
    });
}

static void __stdcall OBJ_destroy(Instance instance)
{
    InstanceRecord *rec = OBJ_record(instance);
    OBJ_guard([&] { CLS_destroy(rec->objectRef); });
    HDL_remove(rec);
    OBJ_announced.erase(rec);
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
        OBJ_call_with(rec, "wireframe", WRF_wireframe(addVertexEdge, objectID));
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
        OBJ_call_with(rec, "toPOV", POV_pov(output, fileID));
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

static int32_t __stdcall OBJ_get_texture_name(Instance instance, int32_t index, char *buffer)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t result = PR_NO_SUCH_ITEM;
    OBJ_guard([&] {
        const int dialog = DLG_describe(rec->objectRef);
        if (DLG_texture_name(LUA_state, lua_gettop(LUA_state), index, buffer)) result = PR_OK;
        CLS_destroy(dialog);
    });
    return result;
}

static int32_t __stdcall OBJ_get_control_info(Instance instance, int32_t id, ControlInfoRecord *info)
{
    InstanceRecord *rec = OBJ_record(instance);
    int32_t filled = 0;
    OBJ_guard([&] {
        const int dialog = DLG_describe(rec->objectRef);
        if (DLG_control_info(LUA_state, lua_gettop(LUA_state), id, info)) filled = 1;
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
    if (rec && HDL_is_live(rec)) {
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

// An object that becomes current is shown in its type's panel when that is
// open; until the dialog procedure has made the panel, becoming current only
// sets the current object.
static int32_t __stdcall OBJ_notify(Instance instance, int32_t event)
{
    if (event == NOTIFY_CURRENT) {
        OBJ_current = OBJ_record(instance);
        if (OBJ_current->type->panelWindow) OBJ_guard([] { DLG_set_controls(OBJ_current, 0); });
    } else if (event == NOTIFY_NOT_CURRENT) {
        OBJ_current = nullptr;
    }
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

void *OBJ_get_bitmap(int index)
{
    LUA_Block block;
    ClassEntry *entry = CLS_get_class(OBJ_classes[index].className);
    if (!entry) return nullptr;
    const int temporary = CLS_instantiate(entry);
    CLS_call_method(temporary, "getProperties", 0, 3);
    const char *icon = LUA_get_text(LUA_state, -1);
    uint8_t pixels[TBR_PIXEL_BYTES];
    OBJ_read_hex_pairs(icon ? icon : "", pixels, sizeof pixels);
    CLS_destroy(temporary);
    return TBR_make_bitmap(pixels);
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
