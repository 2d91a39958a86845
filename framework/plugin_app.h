// The application object of a framework plug-in: answers the library's two
// exports, builds the info block from the registered interfaces and owns
// those interfaces. A plug-in derives its application from CPluginApp,
// fills in its texts in FillInfo and registers its interfaces in
// InitInstance; exactly one global instance lives in the library.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/obarray.h"
#include "classlib/winapp.h"
#include "plugin_info.h"

class CPluginInterface;
class CObjectTypeInterface;
class CSceneInterface;
class CObjectAuxInterface;

// Base of a framework plug-in's application object.
class CPluginApp : public CWinApp {
public:
    explicit CPluginApp(int32_t infoVersion);  // the info block's layout version; no block yet
    ~CPluginApp() override;  // frees the info block and deletes every interface

    virtual int FillInfo(PluginInfo *info);        // plug-in's texts and icon; 1 when written (base: 0)
    virtual int GetInterfaceCount();               // number of registered interfaces
    virtual int FillInterface(int index, void *block);  // connects interface index to block

    int BuildInfo(PluginInfo **out);               // GetDLLInfo's work: 1, or 0 when out of memory
    void AddInterface(CPluginInterface *iface);    // registers the next interface (takes ownership)
    // Links the plug-in's interfaces to each other and registers them as
    // object type (index 0), scene services (1) and, when given, auxiliary (2).
    void AddInterfaces(CObjectTypeInterface *objectType, CSceneInterface *scene, CObjectAuxInterface *aux = nullptr);
    int32_t GetInterfaceType(int index);           // type of entry index, or -4
    int32_t GetInterfaceVersion(int index);        // version of entry index, or -4
    CPluginInterface *GetInterface(int index);     // entry index, or null

    int32_t m_nInfoVersion;         // infoVersion written into every info block
    PluginInfo *m_pInfo = nullptr;  // the latest info block (owned)
    CObArray m_interfaces;          // registered interfaces; position = the host's index (owned)

private:
    // Blocks handed out before the latest: the host may still read them, so
    // they live until the library is unloaded.
    std::vector<PluginInfo *> m_earlierInfos;
};

// An application whose info block shows the name, description and icon
// given at construction; the maker's copyright line, e-mail and web address
// are the same for every plug-in built on the framework.
class CDescribedPluginApp : public CPluginApp {
public:
    CDescribedPluginApp(int32_t infoVersion, const char *name, const char *description, unsigned iconId);
    int FillInfo(PluginInfo *info) override;  // the texts and the icon; 1

private:
    const char *m_pszName;
    const char *m_pszDescription;
    unsigned m_nIconId;
};
