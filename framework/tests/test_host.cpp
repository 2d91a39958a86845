/*
 * Plays the host for plug-in tests: it loads a plug-in library, hands it blocks filled with fake
 * services, and keeps what the plug-in passes back. The services and callbacks take no pointer to
 * a test, so they meet the tests in the global g_record, which holds both the received arguments
 * and the answers to give. CPluginFixture::SetUp clears that record, then connects the object type
 * and the scene services; Create, SaveObject, LoadObject and PrintObject then drive an object
 * through the operations the plug-in wrote into its block.
 */
#include "test_host.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <sstream>

CHostRecord g_record;

namespace {

constexpr uint8_t FILL = 0xCD;  // what the host leaves in its blocks' unused words

// The test program's folder; the plug-ins under test are in its "plugins".
std::string test_folder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Cuts the executable's path before its last separator: "C:\t\tests.exe" gives "C:\t".
    return folder.substr(0, folder.find_last_of("\\/"));
}

int32_t __stdcall get_object_attributes(Instance instance, AttributeRecord *record)
{
    // Copied before anything is answered, so the test sees the record as the plug-in filled it.
    // 260 is the whole AttributeRecord.
    g_record.m_attributeRequests.emplace_back(reinterpret_cast<uint8_t *>(record),
                                              reinterpret_cast<uint8_t *>(record) + 260);
    // Two entries per call, size then version, or 0 and 0 without a linked record; call k (from 0)
    // is at 2k and 2k + 1.
    g_record.m_extensionHeads.push_back(record->extension ? static_cast<int32_t *>(record->extension)[0] : 0);
    g_record.m_extensionHeads.push_back(record->extension ? static_cast<int32_t *>(record->extension)[1] : 0);
    g_record.m_thirdHeads.push_back(record->thirdRecord ? static_cast<int32_t *>(record->thirdRecord)[0] : 0);
    g_record.m_thirdHeads.push_back(record->thirdRecord ? static_cast<int32_t *>(record->thirdRecord)[1] : 0);
    const auto found = g_record.m_names.find(instance);
    // An instance the test did not name is refused with 1 and its record left as it came, though
    // the request is already noted.
    if (found == g_record.m_names.end()) return 1;
    record->kind = KIND_PLUGIN_OBJECT;
    // Cuts a name to 127 characters and the closing zero, the size of the field.
    std::snprintf(record->name, sizeof record->name, "%s", found->second.c_str());
    if (record->extension) static_cast<AttributeExtension *>(record->extension)->pluginInstance = instance;
    return 0;
}

// Unlike get_object_attributes, this looks up a handle, writes no name and does not note the
// linked records' heads.
int32_t __stdcall get_attributes(HostHandle handle, AttributeRecord *record)
{
    g_record.m_attributeRequests.emplace_back(reinterpret_cast<uint8_t *>(record),
                                              reinterpret_cast<uint8_t *>(record) + 260);
    const auto found = g_record.m_handles.find(handle);
    if (found == g_record.m_handles.end()) return 1;
    record->kind = KIND_PLUGIN_OBJECT;
    if (record->extension) static_cast<AttributeExtension *>(record->extension)->pluginInstance = found->second;
    return 0;
}

int32_t __stdcall object_changed(Instance, int32_t code)
{
    ++g_record.m_objectChanged;
    g_record.m_objectChangedCodes.push_back(code);
    return 0;
}

int32_t __stdcall invalidate(int32_t a, int32_t b)
{
    g_record.m_invalidates.emplace_back(a, b);
    return 0;
}

int32_t __stdcall browse_file(int32_t a, char *buffer, int32_t b)
{
    g_record.m_browseArgs.emplace_back(a, b);
    // Taken before the answer overwrites the buffer; strnlen stops at 512 if the text has no
    // closing zero.
    g_record.m_browseBuffers.emplace_back(buffer, strnlen(buffer, BROWSE_FILE_BUFFER));
    if (g_record.m_browseAnswer == 0)
        std::snprintf(buffer, BROWSE_FILE_BUFFER, "%s", g_record.m_browseChoice.c_str());
    return g_record.m_browseAnswer;
}

// Uses the stream's default six significant digits, so 1.0 becomes "1" and a third "0.333333";
// expected mesh texts must be written that way.
std::string list(const double *v, int n)
{
    std::ostringstream text;
    for (int i = 0; i < n; ++i) text << (i ? " " : "") << v[i];
    return text.str();
}

int32_t __stdcall mesh_sizes(int32_t, int32_t v, int32_t e, int32_t n, int32_t f)
{
    g_record.m_mesh.push_back("sizes " + std::to_string(v) + " " + std::to_string(e) + " " + std::to_string(n) +
                              " " + std::to_string(f));
    return g_record.m_meshSizesAnswer;
}

int32_t __stdcall mesh_begin_faces(int32_t, int32_t a, int32_t faces)
{
    g_record.m_mesh.push_back("faces " + std::to_string(a) + " " + std::to_string(faces));
    return 0;
}

int32_t __stdcall mesh_vertices(int32_t, int32_t count, const double *xyz)
{
    g_record.m_mesh.push_back("vertices " + std::to_string(count) + ": " + list(xyz, 3 * count));
    return 0;
}

int32_t __stdcall mesh_normals(int32_t, int32_t count, const double *xyz)
{
    g_record.m_mesh.push_back("normals " + std::to_string(count) + ": " + list(xyz, 3 * count));
    return 0;
}

int32_t __stdcall mesh_edges(int32_t, int32_t count, const int32_t *pairs)
{
    std::string text = "edges " + std::to_string(count) + ":";
    // Each edge is a pair of indices, so count 2 reads four ints.
    for (int i = 0; i < 2 * count; ++i) text += " " + std::to_string(pairs[i]);
    g_record.m_mesh.push_back(text);
    return 0;
}

// Reads 48 ints whatever the face's shape, so the caller must pass a full array. The out argument
// is left unwritten.
int32_t __stdcall mesh_add_face(int32_t, const int32_t *face, int32_t *)
{
    std::string text = "face";
    for (int i = 0; i < 48; ++i) text += " " + std::to_string(face[i]);
    g_record.m_mesh.push_back(text);
    return g_record.m_addFaceAnswer;
}

}  // namespace

void CHostRecord::Reset()
{
    *this = CHostRecord();
}

void __stdcall HostOutput(HostId fileID, const char *text)
{
    ++g_record.m_outputCalls;
    g_record.m_outputIds.push_back(fileID);
    g_record.m_output += text;
}

void __stdcall HostStreamWrite(HostId, void *buffer, int32_t count)
{
    ++g_record.m_streamCalls;
    const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
    g_record.m_stream.insert(g_record.m_stream.end(), bytes, bytes + count);
}

// 0 by default: the test host then says nothing about what its read
// delivered, as the modeller does; a test sets it to act as plughost.
extern "C" {
__declspec(dllexport) int32_t streamIOReportsDelivered = 0;
}

// Delivers what is left of the stored data; past its end the buffer keeps
// its bytes. m_readAt counts every byte asked for, delivered or not.
// Returns the bytes delivered.
int32_t __stdcall HostStreamRead(HostId, void *buffer, int32_t count)
{
    ++g_record.m_streamCalls;
    // A negative count must stop here: cast to size_t below, it would become huge. The call is
    // still counted.
    if (count <= 0) return 0;
    const size_t size = g_record.m_stream.size();
    // The comparison keeps the unsigned subtraction from wrapping once m_readAt has passed the
    // end. With 10 bytes stored, a read of 4 at 8 delivers 2 and moves m_readAt to 12; the next
    // delivers 0.
    const size_t left = g_record.m_readAt < size ? size - g_record.m_readAt : 0;
    const size_t n = std::min(left, static_cast<size_t>(count));
    if (n) std::memcpy(buffer, g_record.m_stream.data() + g_record.m_readAt, n);
    g_record.m_readAt += static_cast<size_t>(count);
    return static_cast<int32_t>(n);
}

void __stdcall HostAddVertexEdge(HostId, const double *segment)
{
    g_record.m_segments.emplace_back(segment, segment + 6);
}

MeshBuilderRecord HostMeshBuilder()
{
    MeshBuilderRecord builder;
    std::memset(&builder, 0, sizeof builder);
    builder.context = 77;
    builder.SetMeshSizes = mesh_sizes;
    builder.BeginFaces = mesh_begin_faces;
    builder.SetVertices = mesh_vertices;
    builder.SetNormals = mesh_normals;
    builder.SetEdges = mesh_edges;
    builder.AddFace = mesh_add_face;
    return builder;
}

CTestPlugin::CTestPlugin(const std::string &fileName)
{
    m_module = LoadLibraryA((test_folder() + "\\plugins\\" + fileName).c_str());
}

CTestPlugin::~CTestPlugin()
{
    // Runs before m_blocks is destroyed, so the blocks still exist while the library unloads.
    if (m_module) FreeLibrary(m_module);
}

int32_t CTestPlugin::GetDLLInfo(PluginInfo **out) const
{
    auto info = reinterpret_cast<GetDLLInfoFn>(GetProcAddress(m_module, "GetDLLInfo"));
    return info(out);
}

int32_t CTestPlugin::Connect(int32_t index, void *block) const
{
    auto connect = reinterpret_cast<GetInterfaceFunctionsFn>(GetProcAddress(m_module, "GetInterfaceFunctions"));
    return connect(index, block);
}

// The block stays valid as long as this CTestPlugin: when m_blocks grows, the inner vectors move
// but their bytes stay where they are.
void *CTestPlugin::Block(uint32_t size, int32_t revision)
{
    m_blocks.emplace_back(size, FILL);
    uint8_t *block = m_blocks.back().data();
    std::memcpy(block, &size, 4);
    std::memcpy(block + 4, &revision, 4);
    return block;
}

ObjectTypeBlock *CTestPlugin::ObjectType(int32_t index, int32_t revision)
{
    auto *block = static_cast<ObjectTypeBlock *>(Block(OBJECT_TYPE_BLOCK_MIN, revision));
    // Null replaces the fill pattern, so the plug-in can tell that this service is absent.
    block->fnHostService148 = nullptr;
    block->fnGetObjectAttributes = get_object_attributes;
    block->fnHostService164 = nullptr;
    block->fnHostService168 = nullptr;
    block->fnObjectChanged = object_changed;
    return Connect(index, block) == 0 ? block : nullptr;
}

SceneServicesBlock *CTestPlugin::Scene(int32_t index, int32_t revision)
{
    // Services not set below, such as fnGetTransforms and fnOpenList, keep the fill pattern and
    // cannot be called.
    auto *block = static_cast<SceneServicesBlock *>(Block(SCENE_SERVICES_BLOCK_MIN, revision));
    block->fnGetAttributes = get_attributes;
    block->fnInvalidate = invalidate;
    block->fnBrowseFile = browse_file;
    return Connect(index, block) == 0 ? block : nullptr;
}

AuxiliaryBlock *CTestPlugin::Auxiliary(int32_t index, int32_t revision)
{
    auto *block = static_cast<AuxiliaryBlock *>(Block(AUXILIARY_BLOCK_MIN, revision));
    return Connect(index, block) == 0 ? block : nullptr;
}

CPluginFixture::CPluginFixture(const char *dll, int32_t typeRevision, int32_t sceneRevision)
    : m_plugin(dll), m_typeRevision(typeRevision), m_sceneRevision(sceneRevision)
{
}

void CPluginFixture::SetUp()
{
    // Comes before the first call into the plug-in, so whatever it reports while connecting lands
    // in the clean record.
    g_record.Reset();
    ASSERT_TRUE(m_plugin.Loaded());
    PluginInfo *info = nullptr;
    ASSERT_EQ(m_plugin.GetDLLInfo(&info), 1);
    m_type = m_plugin.ObjectType(0, m_typeRevision);
    m_scene = m_plugin.Scene(1, m_sceneRevision);
    ASSERT_NE(m_type, nullptr);
    ASSERT_NE(m_scene, nullptr);
}

Instance CPluginFixture::Create(const std::vector<uint8_t> *data)
{
    // fnCreate is an untyped pointer; the cast fits framework plug-ins, whose create takes one
    // argument. With __stdcall the callee clears the stack, so the argument count must match.
    Instance object = reinterpret_cast<CreateFn1>(m_type->fnCreate)(m_type);
    if (!object) return nullptr;
    if (data)
        LoadObject(m_type, object, *data);
    else
        m_type->fnInit(object);
    // The fixture does not destroy the object; that is left to the test, through fnDestroy.
    return object;
}

std::vector<uint8_t> SaveObject(const ObjectTypeBlock *type, Instance object)
{
    g_record.m_stream.clear();
    g_record.m_streamCalls = 0;
    const int32_t announced = type->fnGetStreamSize(object);
    // Read before fnSave, which raises the same counter.
    const int callsWhileCounting = g_record.m_streamCalls;
    type->fnSave(object, HostStreamWrite, reinterpret_cast<HostId>(0x5151));
    EXPECT_EQ(callsWhileCounting, 0) << "fnGetStreamSize called the host's stream";
    EXPECT_EQ(announced, static_cast<int32_t>(g_record.m_stream.size())) << "fnSave wrote another size than announced";
    return g_record.m_stream;
}

void LoadObject(const ObjectTypeBlock *type, Instance object, const std::vector<uint8_t> &data)
{
    g_record.m_stream = data;
    g_record.m_readAt = 0;
    // The cast drops the int32_t result from the type; a plug-in that wants the delivered count
    // has to cast back to ReportingStreamIOFn.
    type->fnLoad(object, reinterpret_cast<StreamIOFn>(HostStreamRead), reinterpret_cast<HostId>(0x5151), 0);
}

std::string PrintObject(const ObjectTypeBlock *type, Instance object, const char *name, int32_t *result)
{
    // Clears the text alone; m_outputCalls and m_outputIds go on growing over several prints.
    g_record.m_output.clear();
    const int32_t r = type->fnPrint(object, reinterpret_cast<HostId>(0xF11E), name, HostOutput);
    if (result) *result = r;
    return g_record.m_output;
}

// Words are split at white space; one that does not start as a hex number makes std::stoul throw,
// and an empty text gives no bytes.
std::vector<uint8_t> Bytes(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(hex);
    std::string word;
    while (in >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

std::string Hex(const std::vector<uint8_t> &bytes)
{
    std::string text;
    // Room for the longest piece, a space, two digits and the closing zero.
    char two[4];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%s%02x", text.empty() ? "" : " ", b);
        text += two;
    }
    return text;
}
