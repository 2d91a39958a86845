// A plug-in for plughost's tests: object types that record, in a log the
// tests read through TP_Log, every call the host makes and every answer its
// services give. Numeric controls (fnValueChanged) make an object misbehave
// on purpose: lie about its stored size, open message boxes, browse for a
// file, misuse the host's callbacks, crash. Like Nightjar, it asks for a
// redraw (fnObjectChanged) only for the object the host made current
// (fnNotify), and a box writes its texture as "material { NAME }".
//
//   TestBox    revision 107: fnCreate without argument; a box of edge `size`,
//              printed whole (result 0), wireframe of 12 segments, a mesh
//   TestUnion  revision 113: fnCreate with the block; an open union (result 1)
//   TestRefuse revision 107: fnCreate returns null
//   TestTiny   revision 107: refuses the host's block as too small
//   then scene services (210), an auxiliary interface (100), an unknown type
//   and TestPlain (revision 113: a union without a panel, whose fnLoad
//   crashes when the stored version byte is 0).
// TestBox shows a panel from a template (fnGetDialog), TestUnion one of its
// own (fnCreatePanel); both are in panels.cpp.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "testplugin.h"

namespace tp {

// Control ids of fnValueChanged.
enum Control {
    CONTROL_SIZE = 101,         // edge of the box, radius of the union
    CONTROL_SIZE_LIE = 102,     // added to fnGetStreamSize's answer
    CONTROL_BOXES = 103,        // message boxes shown at each print
    CONTROL_BROWSE = 104,       // asks fnBrowseFile for a label
    CONTROL_CHANGED = 105,      // calls fnObjectChanged (when current), fnInvalidate, fnHostService148
    CONTROL_COUNT_LOADS = 106,  // the stored data counts the loads
    CONTROL_MISUSE = 107,       // at print: a wrong fileID, a list closed twice, a list left open
    CONTROL_CRASH = 108,        // at print: writes through a null pointer
    CONTROL_TEXTURE = 109,      // a box's texture: the scene's texture of that number (from 0)
    CONTROL_FLOOD_TEXT = 110,   // at print: that many bytes of comment lines more, in 64 KiB calls
    CONTROL_FLOOD_SEGMENTS = 111,  // that many segments more in the wireframe
    CONTROL_WIDE = 118,         // the box panel's number of any size
};

struct TypeSpec {
    const char *name;
    const char *pattern;
    uint8_t id[8];
    int32_t flags;
    int32_t revision;
};

const TypeSpec kTypes[TYPE_COUNT] = {
    {"TestBox", "TestBox%d", {0x74, 0x65, 0x73, 0x74, 0x62, 0x6f, 0x78, 0x31}, TYPE_FLAGS_NIGHTJAR, REVISION_OBJECT_TYPE_NIGHTJAR},
    {"TestUnion", "Union%03d", {0x74, 0x65, 0x73, 0x74, 0x75, 0x6e, 0x69, 0x32}, TYPE_FLAGS_ANNEX, REVISION_OBJECT_TYPE_ANNEX},
    {"TestRefuse", "Refuse%d", {0x74, 0x65, 0x73, 0x74, 0x72, 0x65, 0x66, 0x33}, 0, REVISION_OBJECT_TYPE_NIGHTJAR},
    {"TestTiny", "Tiny%d", {0x74, 0x65, 0x73, 0x74, 0x74, 0x69, 0x6e, 0x34}, 0, REVISION_OBJECT_TYPE_NIGHTJAR},
    {"TestPlain", "Plain%d", {0x74, 0x65, 0x73, 0x74, 0x70, 0x6c, 0x6e, 0x37}, 0, REVISION_OBJECT_TYPE_ANNEX},
};
const uint8_t kSceneId[8] = {0x74, 0x65, 0x73, 0x74, 0x73, 0x63, 0x6e, 0x35};
const uint8_t kAuxId[8] = {0x74, 0x65, 0x73, 0x74, 0x61, 0x75, 0x78, 0x36};

// The types' entries in kTypes order, then the other interfaces; type 5 is
// one no host knows; TestPlain comes last.
const InterfaceEntry kInterfaces[] = {{IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_NIGHTJAR},
                                      {IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_ANNEX},
                                      {IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_NIGHTJAR},
                                      {IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_NIGHTJAR},
                                      {IT_SCENE_SERVICES, REVISION_SCENE_ANNEX},
                                      {IT_AUXILIARY, REVISION_AUXILIARY_ANNEX},
                                      {5, 500},
                                      {IT_OBJECT_TYPE, REVISION_OBJECT_TYPE_ANNEX}};
constexpr int PLAIN_INTERFACE = 7;
constexpr int INTERFACE_COUNT = sizeof kInterfaces / sizeof kInterfaces[0];
alignas(4) uint8_t g_info[plugin_info_size(INTERFACE_COUNT)];

ObjectTypeBlock *g_blocks[TYPE_COUNT];
SceneServicesBlock *g_scene;
std::string g_log;
bool g_logging = true;
int32_t g_hint;  // where the next self lookup starts: objects are mostly created in order
Instance g_current;  // the object the host made current (fnNotify)

void note(const std::string &line)
{
    if (g_logging) g_log += line + "\n";
}

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string triple(const double *v) { return "<" + num(v[0]) + "," + num(v[1]) + "," + num(v[2]) + ">"; }

// A request for a host object's attributes as Nightjar makes it: the
// record's size and revision, and the extension (when one is wanted).
void prepare_attributes(AttributeRecord &record, AttributeExtension *extension)
{
    record.size = ATTRIBUTE_RECORD_SIZE;
    record.version = ATTRIBUTE_RECORD_VERSION_NIGHTJAR;
    record.extension = extension;
    if (!extension) return;
    extension->size = ATTRIBUTE_EXTENSION_SIZE;
    extension->version = ATTRIBUTE_EXTENSION_VERSION_NIGHTJAR;
}

// Finds the object's own handle and name, the way a scripted plug-in does:
// its attributes give the list it is in, the list is searched for the entry
// whose attributes name this instance.
bool find_self(TestObject *object)
{
    if (object->handle) return true;
    AttributeRecord record = {};
    AttributeExtension extension = {};
    prepare_attributes(record, &extension);
    if (g_blocks[object->type]->fnGetObjectAttributes(object, &record) != 0) return false;
    int32_t list = 0;
    if (g_scene->fnOpenList(record.listSelector, &list) != 0) return false;
    auto check = [&](int32_t index) {
        HostHandle handle = 0;
        if (g_scene->fnGetListItem(list, index, &handle) != 0) return -1;
        AttributeRecord item = {};
        AttributeExtension itemExtension = {};
        prepare_attributes(item, &itemExtension);
        if (g_scene->fnGetAttributes(handle, &item) != 0) return 0;
        if (item.kind != KIND_PLUGIN_OBJECT || itemExtension.pluginInstance != object) return 0;
        object->handle = handle;
        object->name = item.name;
        g_hint = index + 1;
        return 1;
    };
    int found = 0;
    for (int32_t i = g_hint; !found; ++i) found = check(i);
    for (int32_t i = 0; found != 1 && i < g_hint; ++i) found = check(i);
    g_scene->fnCloseList(list);
    note("lookup " + object->name + " handle=" + std::to_string(object->handle));
    return object->handle != 0;
}

bool transforms(TestObject *object, TransformRecord &record)
{
    std::memset(&record, 0, sizeof record);
    record.version = TRANSFORM_RECORD_VERSION;
    return find_self(object) && g_scene->fnGetTransforms(object->handle, &record) == 0;
}

void note_textures()
{
    int32_t list = 0;
    if (g_scene->fnOpenList(LIST_TEXTURES, &list) != 0) return;
    std::string names;
    HostHandle handle = 0;
    for (int32_t i = 0; g_scene->fnGetListItem(list, i, &handle) == 0; ++i) {
        AttributeRecord item = {};
        prepare_attributes(item, nullptr);
        if (g_scene->fnGetAttributes(handle, &item) == 0)
            names += (names.empty() ? "" : ",") + std::string(item.name) + "/" + std::to_string(item.kind);
    }
    g_scene->fnCloseList(list);
    note("textures " + names);
}

Instance __stdcall create_box()
{
    note("create TestBox arg=none");
    TestObject *object = new TestObject;
    object->type = BOX;
    return object;
}

Instance __stdcall create_union(void *hostArg)
{
    const int type = hostArg == g_blocks[PLAIN] ? PLAIN : UNION;
    note(std::string("create ") + kTypes[type].name + " arg=" + (hostArg == g_blocks[type] ? "block" : "other"));
    TestObject *object = new TestObject;
    object->type = type;
    return object;
}

Instance __stdcall create_refuse()
{
    note("create TestRefuse -> null");
    return nullptr;
}

void __stdcall init_object(Instance instance)
{
    TestObject *object = static_cast<TestObject *>(instance);
    TransformRecord record;
    transforms(object, record);
    note("init " + object->name + " translate=" + triple(record.translate));
    if (object->type == BOX) note_textures();
}

// Stored data: version byte 1, the size, the load count and whether it is
// kept, the label's length and its characters.
void put(std::string &data, const void *bytes, size_t n) { data.append(static_cast<const char *>(bytes), n); }

std::string stored(const TestObject *object)
{
    std::string data(1, '\1');
    put(data, &object->size, 8);
    put(data, &object->countLoads, 4);
    put(data, &object->loads, 4);
    const int32_t length = static_cast<int32_t>(object->label.size());
    put(data, &length, 4);
    data += object->label;
    return data;
}

void __stdcall load_object(Instance instance, StreamIOFn streamIO, HostId streamID, int32_t)
{
    TestObject *object = static_cast<TestObject *>(instance);
    find_self(object);
    uint8_t version = 0;
    int32_t length = 0;
    streamIO(streamID, &version, 1);
    // A plain object whose data lost its version byte (cut, zeroed) crashes,
    // so that the fuzz command has crashes to catch and write down.
    if (object->type == PLAIN && version == 0) *static_cast<volatile int *>(nullptr) = 2;
    streamIO(streamID, &object->size, 8);
    streamIO(streamID, &object->countLoads, 4);
    streamIO(streamID, &object->loads, 4);
    streamIO(streamID, &length, 4);
    if (length > 0 && length < 4096) {
        object->label.assign(static_cast<size_t>(length), ' ');
        streamIO(streamID, &object->label[0], length);
    }
    if (object->countLoads) ++object->loads;
    note("load " + object->name + " version=" + std::to_string(version) + " size=" + num(object->size) +
         " label=" + object->label);
}

void __stdcall save_object(Instance instance, StreamIOFn streamIO, HostId streamID)
{
    TestObject *object = static_cast<TestObject *>(instance);
    std::string data = stored(object);
    streamIO(streamID, &data[0], static_cast<int32_t>(data.size()));
    note("save " + object->name + " bytes=" + std::to_string(data.size()));
}

int32_t __stdcall stream_size(Instance instance)
{
    TestObject *object = static_cast<TestObject *>(instance);
    return static_cast<int32_t>(stored(object).size()) + object->lie;
}

void __stdcall destroy_object(Instance instance)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("destroy " + object->name);
    if (g_current == instance) g_current = nullptr;
    delete object;
}

// The name of the scene's texture number index, as a texture picker finds it.
std::string texture_name(int32_t index)
{
    int32_t list = 0;
    if (g_scene->fnOpenList(LIST_TEXTURES, &list) != 0) return "";
    HostHandle handle = 0;
    AttributeRecord item = {};
    prepare_attributes(item, nullptr);
    const bool found = g_scene->fnGetListItem(list, index, &handle) == 0 && g_scene->fnGetAttributes(handle, &item) == 0;
    g_scene->fnCloseList(list);
    return found ? item.name : "";
}

void misuse(HostId fileID, OutputFn output)
{
    output(reinterpret_cast<HostId>(reinterpret_cast<uintptr_t>(fileID) + 1), "lost text\n");
    int32_t list = 0;
    g_scene->fnOpenList(LIST_TEXTURES, &list);
    g_scene->fnCloseList(list);
    g_scene->fnCloseList(list);
    g_scene->fnOpenList(LIST_TEXTURES, &list);
}

int32_t __stdcall print_object(Instance instance, HostId fileID, const char *name, OutputFn output)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("print " + std::string(name) + " state=" + std::to_string(object->state));
    for (int32_t i = 0; i < object->boxes; ++i)
        MessageBoxA(nullptr, ("printing " + std::string(name)).c_str(), "TestBox says", MB_OK | MB_TASKMODAL);
    if (object->misuse) misuse(fileID, output);
    if (object->crash) *static_cast<volatile int *>(nullptr) = 1;
    if (object->floodText > 0) {
        std::string piece(65535, '/');
        piece.back() = '\n';
        for (double sent = 0; sent < object->floodText; sent += piece.size()) output(fileID, piece.c_str());
        note("flooded " + std::string(name) + " with " + num(object->floodText) + " bytes");
    }
    const std::string n = name;
    if (object->state & STATE_PRINTED) {
        output(fileID, ("  object { " + n + " }\n").c_str());
        return 0;
    }
    const bool declare = object->state & STATE_DECLARE;
    const std::string s = num(object->size);
    if (object->type == UNION) {
        output(fileID, (declare ? "#declare " + n + " = union {\n" : "union {  // " + n + "\n").c_str());
        output(fileID, ("  sphere { <0,0,0>, " + s + " }\n  cylinder { <0,0,0>, <0,0," + num(2 * object->size) +
                        ">, " + num(object->size / 2) + " }\n")
                           .c_str());
        return 1;
    }
    TransformRecord record;
    transforms(object, record);
    const double rotate[3] = {-record.rotate[0], -record.rotate[1], -record.rotate[2]};
    output(fileID, (declare ? "#declare " + n + " = object {\n" : "// " + n + "\n").c_str());
    output(fileID, ("box { <0,0,0>, <" + s + "," + s + "," + s + ">\n  scale " + triple(record.scale) +
                    " rotate " + triple(rotate) + " translate " + triple(record.translate) + "\n")
                       .c_str());
    const std::string texture = object->texture < 0 ? "" : texture_name(object->texture);
    if (!texture.empty()) output(fileID, ("  material { " + texture + " }\n").c_str());
    output(fileID, "}\n");
    if (declare) output(fileID, "}\n");
    return 0;
}

int32_t __stdcall post_print(Instance instance, HostId, OutputFn)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("postprint " + object->name);
    object->state |= STATE_PRINTED;
    return 0;
}

int32_t __stdcall change_state(Instance instance, uint32_t keep, uint32_t set)
{
    TestObject *object = static_cast<TestObject *>(instance);
    object->state = (object->state & keep) | set;
    char text[80];
    std::snprintf(text, sizeof text, " keep=%08x set=%x -> %x", keep, set, object->state);
    note("state " + object->name + text);
    return static_cast<int32_t>(object->state);
}

void segment(HostId id, AddVertexEdgeFn add, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const double line[6] = {x0, y0, z0, x1, y1, z1};
    add(id, line);
}

void __stdcall box_wireframe(Instance instance, HostId id, AddVertexEdgeFn add)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("wireframe " + object->name);
    const double s = object->size;
    for (double i = 0; i < object->floodSegments; ++i) segment(id, add, 0, 0, 0, s, s, s);
    for (int z = 0; z < 2; ++z) {
        segment(id, add, 0, 0, z * s, s, 0, z * s);
        segment(id, add, s, 0, z * s, s, s, z * s);
        segment(id, add, s, s, z * s, 0, s, z * s);
        segment(id, add, 0, s, z * s, 0, 0, z * s);
    }
    for (int c = 0; c < 4; ++c) segment(id, add, (c == 1 || c == 2) * s, (c >= 2) * s, 0, (c == 1 || c == 2) * s, (c >= 2) * s, s);
}

// Three circles of twelve segments, one in each axis plane.
void __stdcall union_wireframe(Instance instance, HostId id, AddVertexEdgeFn add)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("wireframe " + object->name);
    const double r = object->size, step = 3.14159265358979 / 6;
    for (int plane = 0; plane < 3; ++plane)
        for (int i = 0; i < 12; ++i) {
            double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            a[plane] = r * std::cos(i * step);
            a[(plane + 1) % 3] = r * std::sin(i * step);
            b[plane] = r * std::cos((i + 1) * step);
            b[(plane + 1) % 3] = r * std::sin((i + 1) * step);
            segment(id, add, a[0], a[1], a[2], b[0], b[1], b[2]);
        }
}

int32_t __stdcall box_mesh(Instance instance, int32_t, MeshBuilderRecord *builder)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("mesh " + object->name);
    const int32_t ctx = builder->context;
    const int32_t result = builder->SetMeshSizes(ctx, 8, 12, 6, 0);
    if (result) return result;
    const double s = object->size;
    double vertices[24];
    for (int i = 0; i < 8; ++i) {
        vertices[3 * i] = ((i & 1) ^ ((i >> 1) & 1)) * s;
        vertices[3 * i + 1] = ((i >> 1) & 1) * s;
        vertices[3 * i + 2] = (i >> 2) * s;
    }
    builder->SetVertices(ctx, 8, vertices);
    const int32_t edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 7, 3, 4, 0, 5, 1, 6, 2};
    builder->SetEdges(ctx, 12, edges);
    const double normals[18] = {0, 0, -1, 0, 0, 1, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0};
    builder->SetNormals(ctx, 6, normals);
    builder->BeginFaces(ctx, 0, 6);
    const int32_t faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {4, 7, 3, 0}, {1, 2, 6, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    int32_t record[48] = {4};
    for (int k = 9; k <= 12; ++k) record[k] = -1;
    int32_t last = 0, out = 0;
    for (int f = 0; f < 6; ++f) {
        for (int c = 0; c < 4; ++c) {
            record[1 + c] = faces[f][c];
            record[5 + c] = f;
        }
        last = builder->AddFace(ctx, record, &out);
    }
    return last;
}

void browse(TestObject *object)
{
    char buffer[512] = {};
    std::strncpy(buffer, object->label.c_str(), sizeof buffer - 1);
    const int32_t result = g_scene->fnBrowseFile(13, buffer, 10);
    if (result == 0) object->label = buffer;
    note("browse " + object->name + " -> " + std::to_string(result) + " " + object->label);
}

int32_t __stdcall value_changed(Instance instance, int32_t id, double value)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("value " + object->name + " " + std::to_string(id) + "=" + num(value));
    switch (id) {
    case CONTROL_SIZE: object->size = value; break;
    case CONTROL_WIDE: object->wide = value; break;
    case CONTROL_SIZE_LIE: object->lie = static_cast<int32_t>(value); break;
    case CONTROL_BOXES: object->boxes = static_cast<int32_t>(value); break;
    case CONTROL_BROWSE: browse(object); break;
    case CONTROL_COUNT_LOADS: object->countLoads = value != 0; break;
    case CONTROL_MISUSE: object->misuse = value != 0; break;
    case CONTROL_CRASH: object->crash = value != 0; break;
    case CONTROL_TEXTURE: object->texture = static_cast<int32_t>(value); break;
    case CONTROL_FLOOD_TEXT: object->floodText = value; break;
    case CONTROL_FLOOD_SEGMENTS: object->floodSegments = value; break;
    case CONTROL_CHANGED:
        if (object == g_current) g_blocks[object->type]->fnObjectChanged(object, OBJECT_CHANGED_REDRAW);
        g_scene->fnInvalidate(1, 0);
        g_blocks[object->type]->fnHostService148(object, 1, 2);
        break;
    default: break;
    }
    return 17;
}

int32_t __stdcall notify_object(Instance instance, int32_t event)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("current " + object->name + " event=" + std::to_string(event));
    if (event == NOTIFY_CURRENT) g_current = instance;
    if (event == NOTIFY_NOT_CURRENT && g_current == instance) g_current = nullptr;
    if (event == NOTIFY_CURRENT) ShowCurrent();
    return 0;
}

int32_t __stdcall export_phase(HostId fileID, int32_t phase, OutputFn output)
{
    note("phase " + std::to_string(phase));
    output(fileID, ("// phase " + std::to_string(phase) + " from the test plug-in\n").c_str());
    return 0;
}

int32_t __stdcall scene_notify(HostHandle handle, int32_t code)
{
    note("notify handle=" + std::to_string(handle) + " code=" + std::to_string(code));
    return 0;
}

void fill_type(ObjectTypeBlock *block, int type)
{
    const TypeSpec &spec = kTypes[type];
    std::memcpy(block->head.identifier, spec.id, 8);
    std::strcpy(block->head.typeName, spec.name);
    std::strcpy(block->head.namePattern, spec.pattern);
    block->head.typeFlags = spec.flags;
    block->fnCreate = type == BOX ? reinterpret_cast<void *>(create_box)
                    : type == UNION || type == PLAIN ? reinterpret_cast<void *>(create_union)
                                    : reinterpret_cast<void *>(create_refuse);
    block->fnInit = init_object;
    block->fnLoad = load_object;
    block->fnSave = save_object;
    block->fnGetStreamSize = stream_size;
    block->fnDestroy = destroy_object;
    block->fnPrint = print_object;
    block->fnPostPrint = post_print;
    block->fnChangeState = change_state;
    block->fnBuildLazyWireframe = type == UNION || type == PLAIN ? union_wireframe : box_wireframe;
    if (type == BOX) block->fnBuildMesh = box_mesh;
    block->fnValueChanged = value_changed;
    block->fnNotify = notify_object;
    FillPanel(block, type);
}

int32_t connect(int32_t index, void *block)
{
    const BlockHead *head = static_cast<const BlockHead *>(block);
    const InterfaceEntry &entry = kInterfaces[index];
    const uint32_t minimum = entry.type == IT_OBJECT_TYPE     ? (index == TINY ? 4000 : OBJECT_TYPE_BLOCK_MIN)
                             : entry.type == IT_SCENE_SERVICES ? SCENE_SERVICES_BLOCK_MIN
                                                                : AUXILIARY_BLOCK_MIN;
    if (head->size < minimum) return PR_BLOCK_TOO_SMALL;
    if (major_revision(head->version) != (entry.type == IT_SCENE_SERVICES ? IT_SCENE_SERVICES : IT_OBJECT_TYPE))
        return PR_WRONG_VERSION;
    note("connect " + std::to_string(index) + " size=" + std::to_string(head->size) +
         " version=" + std::to_string(head->version));
    if (entry.type == IT_OBJECT_TYPE) {
        const int type = index == PLAIN_INTERFACE ? PLAIN : index;
        g_blocks[type] = static_cast<ObjectTypeBlock *>(block);
        fill_type(g_blocks[type], type);
    } else if (entry.type == IT_SCENE_SERVICES) {
        g_scene = static_cast<SceneServicesBlock *>(block);
        std::memcpy(g_scene->identifier, kSceneId, 8);
        g_scene->fnSceneNotify = scene_notify;
        g_scene->fnExportPhase = export_phase;
    } else {
        AuxiliaryBlock *aux = static_cast<AuxiliaryBlock *>(block);
        std::memcpy(aux->identifier, kAuxId, 8);
        std::memcpy(aux->objectTypeIdentifier, kTypes[BOX].id, 8);
        aux->word32 = 0;
    }
    return PR_OK;
}

}  // namespace tp

using namespace tp;

extern "C" {

int32_t __cdecl GetDLLInfo(PluginInfo **out)
{
    std::memset(g_info, 0, sizeof g_info);
    PluginInfo &info = *reinterpret_cast<PluginInfo *>(g_info);
    info.infoVersion = INFO_VERSION_NIGHTJAR;
    std::strcpy(info.name, "plughost test plug-in");
    std::strcpy(info.copyright, "test fixture, not shipped");
    std::strcpy(info.description, "Records what the host calls it with");
    info.interfaceCount = INTERFACE_COUNT;
    std::memcpy(g_info + offsetof(PluginInfo, interfaces), kInterfaces, sizeof kInterfaces);
    *out = &info;
    note("GetDLLInfo");
    return 1;
}

int32_t __cdecl GetInterfaceFunctions(int32_t index, void *block)
{
    if (!block) return PR_MISSING_BLOCK;
    if (index < 0 || index >= INTERFACE_COUNT || kInterfaces[index].type == 5) return PR_BAD_INDEX;
    return connect(index, block);
}

const char *__cdecl TP_Log() { return g_log.c_str(); }
void __cdecl TP_ResetLog() { g_log.clear(); }
void __cdecl TP_SetLogging(int on) { g_logging = on != 0; }
}
