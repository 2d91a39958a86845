// CObjectTypeInterface and the forwarders it writes into the object-type
// block. A forwarder finds its target, calls one virtual operation and
// answers the host; nothing thrown inside gets past it.
#include "framework/object_type_interface.h"

#include "framework/fixed_field.h"
#include "framework/host_guard.h"
#include "framework/host_request.h"
#include "framework/plugin_object.h"
#include "framework/plugin_panel.h"
#include "framework/scene_interface.h"

// Serves one object type to the host. Connect fills the host's block with the type's description
// and the fw_ functions, through which later requests arrive. These reach the type through
// g_pObjectType, a single object through the instance pointer, and the shared panel through
// g_pPanel. CreateObject enters each finished object in m_instances and fw_destroy takes it out
// again. The scene must be set before objects or the panel are created, since both receive it at
// that moment.
CObjectTypeInterface *g_pObjectType = nullptr;
CPluginPanel *g_pPanel = nullptr;

namespace {

// The host holds the address as an untyped pointer. It was given out as a CPluginObject pointer,
// so casting back to that same type is correct, and casting straight to a derived class would not
// be.
CPluginObject *as_object(Instance instance)
{
    return static_cast<CPluginObject *>(instance);
}

Instance __stdcall fw_create(void *hostArg)
{
    // Null tells the host that no object was made, whether creation was refused or threw.
    return Guarded<Instance>(nullptr, [&] { return g_pObjectType->CreateObject(hostArg); });
}

void __stdcall fw_init(Instance object)
{
    // The host's entry has no result, so the value InitObject returns is dropped here.
    Guarded([&] { g_pObjectType->InitObject(as_object(object)); });
}

void __stdcall fw_load(Instance object, StreamIOFn stream, HostId streamID, int32_t extra)
{
    Guarded([&] {
        // Only the context changes for a load. Passing g_writer back in keeps the current output
        // callback.
        CHostRequest request(streamID, g_writer);
        // The object is given its stream before Load runs, because Load itself takes no arguments.
        as_object(object)->BeginStream(stream, extra);
        as_object(object)->Load();
    });
}

void __stdcall fw_save(Instance object, StreamIOFn stream, HostId streamID)
{
    Guarded([&] {
        CHostRequest request(streamID, g_writer);
        // The host sends no extra value when saving, so the object gets 0.
        as_object(object)->BeginStream(stream, 0);
        as_object(object)->Save();
    });
}

int32_t __stdcall fw_get_stream_size(Instance object)
{
    return Guarded<int32_t>(0, [&] { return as_object(object)->GetStreamSize(); });
}

void __stdcall fw_copy(Instance destination, Instance source)
{
    Guarded([&] { g_pObjectType->CopyObject(as_object(destination), as_object(source)); });
}

void __stdcall fw_destroy(Instance object)
{
    // A null instance is accepted, and nothing happens.
    if (!object) return;
    Guarded([&] {
        // The object leaves the list before it is deleted, so m_instances does not keep the
        // address of a dead object.
        g_pObjectType->ForgetObject(as_object(object));
        delete as_object(object);
    });
}

void __stdcall fw_get_inside(Instance object, double *x, double *y, double *z, int32_t *result, int32_t e)
{
    Guarded([&] { as_object(object)->GetInside(x, y, z, result, e); });
}

void __stdcall fw_get_wireframe_info(Instance object, int32_t *a, int32_t *b)
{
    Guarded([&] { as_object(object)->GetWireframeInfo(a, b); });
}

void __stdcall fw_build_wireframe(Instance object, int32_t a, int32_t b, int32_t c)
{
    Guarded([&] { as_object(object)->BuildWireframe(a, b, c); });
}

int32_t __stdcall fw_print(Instance object, HostId fileID, const char *name, OutputFn output)
{
    return Guarded<int32_t>(0, [&] {
        // The request must live until Print has returned, as the object finds its file and output
        // callback in the globals it sets. Its destructor then restores the earlier pair, also
        // after an exception.
        CHostRequest request(fileID, output);
        // A missing name becomes an empty text, so Print can rely on a valid pointer.
        return as_object(object)->Print(name ? name : "");
    });
}

int32_t __stdcall fw_post_print(Instance object, HostId fileID, OutputFn output)
{
    return Guarded<int32_t>(0, [&] {
        CHostRequest request(fileID, output);
        return as_object(object)->PostPrint();
    });
}

int32_t __stdcall fw_print_again(Instance object, HostId fileID, int32_t a, OutputFn output)
{
    return Guarded<int32_t>(0, [&] {
        // The second printing pass sets up the request in the same way as the first, since the
        // earlier one ended with its own call.
        CHostRequest request(fileID, output);
        return as_object(object)->PrintAgain(a);
    });
}

int32_t __stdcall fw_post_print_again(Instance object, HostId fileID, OutputFn output)
{
    return Guarded<int32_t>(0, [&] {
        CHostRequest request(fileID, output);
        return as_object(object)->PostPrintAgain();
    });
}

int32_t __stdcall fw_change_state(Instance object, uint32_t keepMask, uint32_t setBits)
{
    CPluginObject *o = as_object(object);
    // Bits outside keepMask are cleared first, then setBits are added, so a bit in both ends up
    // set. State 0x0D with mask 0xFFFFFFFE and bits 0x10 gives 0x0C and then 0x1C. A full mask
    // with no bits to set just reads the state.
    o->m_nState = static_cast<int32_t>((static_cast<uint32_t>(o->m_nState) & keepMask) | setBits);
    return o->m_nState;
}

void __stdcall fw_build_lazy_wireframe(Instance object, HostId objectID, AddVertexEdgeFn addVertexEdge)
{
    Guarded([&] { as_object(object)->BuildLazyWireframe(objectID, addVertexEdge); });
}

int32_t __stdcall fw_get_texture_name(Instance object, int32_t index, char *buffer)
{
    // After an exception the host is told that there is no such texture, not handed a success code
    // with an unfilled buffer.
    return Guarded<int32_t>(PR_NO_SUCH_ITEM, [&] { return as_object(object)->GetTextureName(index, buffer); });
}

int32_t __stdcall fw_build_mesh(Instance object, int32_t a, MeshBuilderRecord *builder)
{
    return Guarded<int32_t>(0, [&] { return as_object(object)->BuildMesh(a, builder); });
}

int32_t __stdcall fw_get_control_info(Instance object, int32_t id, ControlInfoRecord *info)
{
    // Control requests go through the object type and not to the object, because the controls
    // belong to the one shared panel. The object is passed along to say whose values are meant.
    return Guarded<int32_t>(0, [&] { return g_pObjectType->PanelGetControlInfo(as_object(object), id, info); });
}

int32_t __stdcall fw_value_changed(Instance object, int32_t id, double value)
{
    return Guarded<int32_t>(0, [&] { return g_pObjectType->PanelValueChanged(as_object(object), id, value); });
}

// One panel per library: later requests get the same one, whatever window they name.
void *__stdcall fw_create_panel(void *parent)
{
    // The fallback is read before the body runs. If creating the panel throws, the host therefore
    // gets null, g_pPanel stays null, and the next request tries again.
    return Guarded<void *>(g_pPanel, [&] {
        if (!g_pPanel) g_pPanel = g_pObjectType->CreatePanel(static_cast<HWND>(parent));
        return static_cast<void *>(g_pPanel);
    });
}

int32_t __stdcall fw_free_panel(void *panel)
{
    if (!panel) return 0;
    // The global is cleared before the delete, so no later request reaches the dead panel and the
    // next fw_create_panel builds a new one.
    if (panel == g_pPanel) g_pPanel = nullptr;
    Guarded([&] { delete static_cast<CPluginPanel *>(panel); });
    return 0;
}

int32_t __stdcall fw_attach_panel(Instance object)
{
    // The panel may not exist yet, and AttachPanel then does nothing. The host gets 0 in either
    // case.
    Guarded([&] { g_pObjectType->AttachPanel(g_pPanel, as_object(object)); });
    return 0;
}

int32_t __stdcall fw_notify(Instance object, int32_t code)
{
    return Guarded<int32_t>(0, [&] { return as_object(object)->Notify(code); });
}

}  // namespace

CObjectTypeInterface::CObjectTypeInterface(int32_t version, const uint8_t *id, const CObjectTypeInfo &info)
    : CPluginInterface(IT_OBJECT_TYPE, version, id), m_info(info)
{
    // The forwarders have no object of their own, so the type must be registered here before the
    // host can call one.
    g_pObjectType = this;
    Reset();
}

CObjectTypeInterface::~CObjectTypeInterface()
{
    // The list holds addresses only. Emptying it deletes no object, as that is left to fw_destroy.
    m_instances.RemoveAll();
}

int CObjectTypeInterface::Connect(void *block)
{
    // Nothing is written into a block that Accept refuses, and its code goes back to the caller.
    const int result = Accept(block, OBJECT_TYPE_BLOCK_MIN, IT_OBJECT_TYPE);
    if (result != PR_OK) return result;
    FillBlock(static_cast<ObjectTypeBlock *>(block));
    return PR_OK;
}

// fnGetBitmap and the host's own services keep what the host put there.
void CObjectTypeInterface::FillBlock(ObjectTypeBlock *block)
{
    // The width comes from the field itself, so longer texts are cut: a field of 8 bytes would
    // keep 7 characters and the ending zero.
    CopyToField(block->head.typeName, sizeof block->head.typeName, GetTypeName());
    CopyToField(block->head.namePattern, sizeof block->head.namePattern, GetNamePattern());
    block->head.typeFlags = GetTypeFlags();
    // This entry is declared as a plain address, so the compiler does not check fw_create's
    // signature against it, as it does for the entries assigned without a cast.
    block->fnCreate = reinterpret_cast<void *>(fw_create);
    block->fnInit = fw_init;
    block->fnLoad = fw_load;
    block->fnSave = fw_save;
    block->fnGetStreamSize = fw_get_stream_size;
    block->fnCopy = fw_copy;
    block->fnDestroy = fw_destroy;
    block->fnGetInside = fw_get_inside;
    block->fnGetWireframeInfo = fw_get_wireframe_info;
    block->fnBuildWireframe = fw_build_wireframe;
    block->fnPrint = fw_print;
    block->fnPostPrint = fw_post_print;
    block->fnPrintAgain = fw_print_again;
    block->fnPostPrintAgain = fw_post_print_again;
    block->fnChangeState = fw_change_state;
    block->fnBuildLazyWireframe = fw_build_lazy_wireframe;
    block->fnGetTextureName = fw_get_texture_name;
    block->fnBuildMesh = fw_build_mesh;
    // The older-style dialog entries are set to null explicitly, and the panel entries below are
    // filled instead.
    block->fnGetDialog = nullptr;
    block->fnFreeDialog = nullptr;
    block->fnGetControlInfo = fw_get_control_info;
    block->fnValueChanged = fw_value_changed;
    block->bitmapId = GetBitmapId();
    block->fnDialogProc = nullptr;
    block->fnCreatePanel = fw_create_panel;
    block->fnFreePanel = fw_free_panel;
    block->fnAttachPanel = fw_attach_panel;
    block->fnNotify = fw_notify;
}

// The window's creation is not checked: a panel without window still takes
// its objects, and the host finds no child to show.
CPluginPanel *CObjectTypeInterface::CreatePanel(HWND parent)
{
    CWnd host;  // the host's window, wrapped for the call and then let go
    host.Attach(parent);
    CPluginPanel *panel = NewPanel();
    // The window is created first, so the panel already has its controls, if creation succeeded,
    // when it is told the scene.
    panel->Create(static_cast<UINT>(GetPanelTemplateId()), &host);
    panel->SetSceneInterface(m_pScene);
    // The wrapper must release the handle before it goes out of scope, because the window belongs
    // to the host.
    host.Detach();
    return panel;
}

int CObjectTypeInterface::AttachPanel(CPluginPanel *panel, CPluginObject *object)
{
    // Without a panel there is nothing to show the object in, and the request still counts as
    // answered.
    if (panel) panel->SetObject(object);
    return 0;
}

int CObjectTypeInterface::PanelValueChanged(CPluginObject *object, int32_t id, double value)
{
    // With no panel the change is ignored and the answer is 0.
    return g_pPanel ? g_pPanel->OnValueChanged(object, id, value) : 0;
}

int CObjectTypeInterface::PanelGetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info)
{
    return g_pPanel ? g_pPanel->GetControlInfo(object, id, info) : 0;
}

void CObjectTypeInterface::ReservedOperation(int32_t, int32_t) {}

CPluginObject *CObjectTypeInterface::CreateObject(void *hostArg)
{
    CPluginObject *object = NewObject(static_cast<ObjectTypeBlock *>(hostArg));
    if (!object) return nullptr;
    // OnCreated can refuse the object. It is not in the list yet at this point, so deleting it is
    // all the clean-up needed.
    if (!object->OnCreated()) {
        delete object;
        return nullptr;
    }
    // The list stores 32-bit numbers, so this relies on pointers of 32 bits. ForgetObject and
    // GetInstance use the same conversion and must change together with it.
    m_instances.Add(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)));
    // An object created before the scene is known gets null as its scene block.
    object->SetSceneBlock(m_pScene ? m_pScene->GetSceneBlock() : nullptr);
    return object;
}

int CObjectTypeInterface::InitObject(CPluginObject *object)
{
    return object->Init();
}

void CObjectTypeInterface::Reset()
{
    // Both pointers are only let go, not deleted. Until a scene is set again, new objects and
    // panels start without one.
    m_pScene = nullptr;
    m_pSceneBlock = nullptr;
}

void CObjectTypeInterface::OnObjectRemoved(HostHandle) {}

// FillBlock and CreatePanel take the description through these getters and do not read m_info
// directly.
int CObjectTypeInterface::GetPanelTemplateId() { return m_info.panelTemplateId; }
int CObjectTypeInterface::GetBitmapId() { return m_info.bitmapId; }
const char *CObjectTypeInterface::GetTypeName() { return m_info.typeName; }
const char *CObjectTypeInterface::GetNamePattern() { return m_info.namePattern; }
int32_t CObjectTypeInterface::GetTypeFlags() { return m_info.typeFlags; }

void CObjectTypeInterface::ForgetObject(CPluginObject *object)
{
    // An object that is not in the list is no error, and nothing is removed.
    m_instances.RemoveValue(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)));
}

CPluginObject *CObjectTypeInterface::GetInstance(int index) const
{
    // An index out of range reads as 0 from the array and so comes back as a null pointer, which
    // callers have to test for.
    return reinterpret_cast<CPluginObject *>(static_cast<uintptr_t>(m_instances.GetAt(index)));
}
