// CPluginApp and the library's two exports.
#include "framework/plugin_app.h"

#include <cstdlib>
#include <new>

#include "classlib/resources.h"
#include "framework/fixed_field.h"
#include "framework/host_guard.h"
#include "framework/aux_interface.h"
#include "framework/object_type_interface.h"
#include "framework/scene_interface.h"

// Serves the host from one registered interface list. GetDLLInfo describes the entries in a newly
// allocated block, and GetInterfaceFunctions hands the host's own block to Connect of the entry it
// names. Both go by position in m_interfaces, so interfaces must be registered before the host
// calls in, and their order must then stay fixed.
CPluginApp::CPluginApp(int32_t infoVersion) : CWinApp(nullptr), m_nInfoVersion(infoVersion) {}

CPluginApp::~CPluginApp()
{
    std::free(m_pInfo);
    m_pInfo = nullptr;
    // BuildInfo moves a block here only as it replaces m_pInfo, so no block is in both places and
    // none is freed twice.
    for (PluginInfo *info : m_earlierInfos) std::free(info);
    for (int i = 0; i < m_interfaces.GetSize(); ++i) delete m_interfaces.GetAt(i);
    m_interfaces.RemoveAll();
}

int CPluginApp::FillInfo(PluginInfo *)
{
    return 0;
}

int CPluginApp::GetInterfaceCount()
{
    return m_interfaces.GetSize();
}

int CPluginApp::FillInterface(int index, void *block)
{
    CPluginInterface *iface = GetInterface(index);
    return iface ? iface->Connect(block) : PR_BAD_INDEX;
}

// A fresh block on every call; m_pInfo keeps the latest.
int CPluginApp::BuildInfo(PluginInfo **out)
{
    const int n = GetInterfaceCount();
    // calloc zeroes the block, so fields that neither this method nor FillInfo writes read as 0.
    auto *info = static_cast<PluginInfo *>(std::calloc(1, plugin_info_size(static_cast<size_t>(n))));
    if (!info) return 0;
    if (m_pInfo) m_earlierInfos.push_back(m_pInfo);
    m_pInfo = info;
    info->infoVersion = m_nInfoVersion;
    *out = info;
    info->interfaceCount = n;
    for (int i = 0; i < n; ++i) {
        info->interfaces[i].type = GetInterfaceType(i);
        info->interfaces[i].version = GetInterfaceVersion(i);
    }
    // The caller already holds the block through *out here, even when FillInfo returns 0.
    return FillInfo(info);
}

void CPluginApp::AddInterface(CPluginInterface *iface)
{
    m_interfaces.Add(iface);
}

void CPluginApp::AddInterfaces(CObjectTypeInterface *objectType, CSceneInterface *scene, CObjectAuxInterface *aux)
{
    // Scene and object type point at each other before either is registered, so the host cannot
    // reach a half-linked pair.
    scene->m_pObjectType = objectType;
    objectType->SetSceneInterface(scene);
    AddInterface(objectType);
    AddInterface(scene);
    if (!aux) return;
    aux->m_pObjectType = objectType;
    AddInterface(aux);
}

CPluginInterface *CPluginApp::GetInterface(int index)
{
    // With two interfaces, 0 and 1 pass, while -1 and 2 give null, which the callers turn into
    // PR_BAD_INDEX.
    if (index < 0 || index >= GetInterfaceCount()) return nullptr;
    return static_cast<CPluginInterface *>(m_interfaces.GetAt(index));
}

int32_t CPluginApp::GetInterfaceType(int index)
{
    CPluginInterface *iface = GetInterface(index);
    return iface ? iface->m_type : PR_BAD_INDEX;
}

int32_t CPluginApp::GetInterfaceVersion(int index)
{
    CPluginInterface *iface = GetInterface(index);
    return iface ? iface->m_version : PR_BAD_INDEX;
}

CDescribedPluginApp::CDescribedPluginApp(int32_t infoVersion, const char *name, const char *description,
                                         unsigned iconId)
    : CPluginApp(infoVersion), m_pszName(name), m_pszDescription(description), m_nIconId(iconId)
{
}

int CDescribedPluginApp::FillInfo(PluginInfo *info)
{
    // Each width is the sizeof of its own array member, so resizing a field in PluginInfo needs no
    // change here.
    struct Field {
        char *field;
        size_t width;
        const char *text;
    } fields[] = {
        {info->name, sizeof info->name, m_pszName},
        {info->copyright, sizeof info->copyright, "Copyright (c) 2026 the Moray plug-ins authors"},
        {info->email, sizeof info->email, "plugins@example.org"},
        {info->url, sizeof info->url, "https://example.org/moray-plugins"},
        {info->description, sizeof info->description, m_pszDescription},
    };
    for (const Field &f : fields) CopyToField(f.field, f.width, f.text);
    info->icon = LoadIconResource(m_nIconId);
    // The result is 1 whether or not the icon could be loaded.
    return 1;
}

namespace {

CPluginApp *current_plugin_app()
{
    return static_cast<CPluginApp *>(GetCurrentApp());
}

}  // namespace

extern "C" int32_t __cdecl GetDLLInfo(PluginInfo **out)
{
    CPluginApp *app = current_plugin_app();
    if (!app || !out) return 0;
    return Guarded<int32_t>(0, [&] { return app->BuildInfo(out); });
}

extern "C" int32_t __cdecl GetInterfaceFunctions(int32_t index, void *block)
{
    // A null block is reported first, so a call with both a null block and a bad index returns
    // PR_MISSING_BLOCK.
    if (!block) return PR_MISSING_BLOCK;
    CPluginApp *app = current_plugin_app();
    if (!app || index < 0 || index >= app->GetInterfaceCount()) return PR_BAD_INDEX;
    return Guarded<int32_t>(PR_MISSING_BLOCK, [&] { return app->FillInterface(index, block); });
}
