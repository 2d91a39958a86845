// CSceneInterface and the scene-hook forwarders it writes into the
// scene-services block. Offset 652 is left as the host set it.
#include "framework/scene_interface.h"

#include "framework/host_guard.h"
#include "framework/object_type_interface.h"

// The host calls the forwarders as plain functions with no object argument, so they find the
// interface through this pointer. It is null until a CSceneInterface is constructed, and a later
// construction replaces it, so the hooks serve one interface at a time.
CSceneInterface *g_pScene = nullptr;

namespace {

int32_t __stdcall fw_scene_notify(HostHandle handle, int32_t code)
{
    // The first argument is the host's answer if the operation throws, since no exception may
    // cross into the host.
    return Guarded<int32_t>(0, [&] { return g_pScene->OnSceneNotify(handle, code); });
}

int32_t __stdcall fw_export_phase(HostId fileID, int32_t phase, OutputFn output)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnExport(fileID, phase, output); });
}

int32_t __stdcall fw_hook656(int32_t a)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook656(a); });
}

int32_t __stdcall fw_hook660(int32_t a, int32_t b, int32_t c)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook660(a, b, c); });
}

int32_t __stdcall fw_hook664(int32_t a, int32_t b, int32_t c)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook664(a, b, c); });
}

int32_t __stdcall fw_hook668(int32_t a, int32_t b)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook668(a, b); });
}

int32_t __stdcall fw_hook672(int32_t a, int32_t b, int32_t c)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook672(a, b, c); });
}

// The operations behind 676 and 680 give no result; the host gets 0.
int32_t __stdcall fw_hook676(int32_t a, int32_t b)
{
    Guarded([&] { g_pScene->OnHook676(a, b); });
    return 0;
}

int32_t __stdcall fw_hook680(int32_t a)
{
    Guarded([&] { g_pScene->OnHook680(a); });
    return 0;
}

int32_t __stdcall fw_hook684(int32_t a, int32_t b)
{
    // The fallback is 1 here, the same as the default OnHook684, so a throwing override answers
    // like a plug-in that does nothing at this hook.
    return Guarded<int32_t>(1, [&] { return g_pScene->OnHook684(a, b); });
}

// One hook word, two operations told apart by the kind argument.
int32_t __stdcall fw_hook688(int32_t kind, int32_t a)
{
    // Kind 1 hands back its operation's own result. Kind 2 runs its operation and gives 0; other
    // kinds call nothing and give 0 too.
    return Guarded<int32_t>(0, [&] {
        if (kind == 1) return g_pScene->OnHook688First(a);
        if (kind == 2) g_pScene->OnHook688Second(a);
        return 0;
    });
}

int32_t __stdcall fw_hook692(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook692(a, b, c, d); });
}

int32_t __stdcall fw_hook696(int32_t a)
{
    return Guarded<int32_t>(0, [&] { return g_pScene->OnHook696(a); });
}

}  // namespace

CSceneInterface::CSceneInterface(int32_t version, const uint8_t *id) : CPluginInterface(IT_SCENE_SERVICES, version, id)
{
    g_pScene = this;
    // During construction a virtual call stays in this class, so this runs the empty Reset below
    // and not a derived class's override.
    Reset();
}

int CSceneInterface::Connect(void *block)
{
    // The hooks are written only after this check, so a refused block gets none of them.
    const int result = Accept(block, SCENE_SERVICES_BLOCK_MIN, IT_SCENE_SERVICES);
    if (result != PR_OK) return result;
    SceneServicesBlock *scene = static_cast<SceneServicesBlock *>(block);
    scene->fnSceneNotify = fw_scene_notify;
    scene->fnExportPhase = fw_export_phase;
    // The order is the layout: entry i goes to offset 656 + 4 * i, so fw_hook672 at index 4 lands
    // at 672. The casts drop the differing signatures, so the compiler cannot notice a swapped
    // pair.
    void *const hooks[9] = {
        reinterpret_cast<void *>(fw_hook656), reinterpret_cast<void *>(fw_hook660),
        reinterpret_cast<void *>(fw_hook664), reinterpret_cast<void *>(fw_hook668),
        reinterpret_cast<void *>(fw_hook672), reinterpret_cast<void *>(fw_hook676),
        reinterpret_cast<void *>(fw_hook680), reinterpret_cast<void *>(fw_hook684),
        reinterpret_cast<void *>(fw_hook688),
    };
    for (int i = 0; i < 9; ++i) scene->fnSceneHook[i] = hooks[i];
    scene->fnSceneHook692 = reinterpret_cast<void *>(fw_hook692);
    // m_version is the plug-in's own revision, not the block's: a plug-in of revision 204 leaves
    // offset 696 as the host set it, one of 210 fills it.
    if (m_version >= SCENE_REVISION_HOOK696) scene->fnSceneHook696 = reinterpret_cast<void *>(fw_hook696);
    return PR_OK;
}

void CSceneInterface::Reset() {}
int CSceneInterface::OnHook692(int32_t, int32_t, int32_t, int32_t) { return 0; }
int CSceneInterface::OnExport(HostId, int32_t, OutputFn) { return 0; }
int CSceneInterface::OnHook656(int32_t) { return 0; }
int CSceneInterface::OnHook660(int32_t, int32_t, int32_t) { return 0; }
int CSceneInterface::OnHook664(int32_t, int32_t, int32_t) { return 0; }
int CSceneInterface::OnHook668(int32_t, int32_t) { return 0; }
int CSceneInterface::OnHook672(int32_t, int32_t, int32_t) { return 0; }
void CSceneInterface::OnHook676(int32_t, int32_t) {}
void CSceneInterface::OnHook680(int32_t) {}
int CSceneInterface::OnHook684(int32_t, int32_t) { return 1; }
int CSceneInterface::OnHook688First(int32_t) { return 0; }
void CSceneInterface::OnHook688Second(int32_t) {}
int CSceneInterface::OnHook696(int32_t) { return 0; }

// A host object going away (code 1) concerns the object type, which may
// hold its instance.
int CSceneInterface::OnSceneNotify(HostHandle handle, int32_t code)
{
    // m_pObjectType starts null; until it is set, a removal notice is dropped.
    if (code == SCENE_NOTIFY_REMOVED && m_pObjectType) m_pObjectType->OnObjectRemoved(handle);
    return 0;
}
