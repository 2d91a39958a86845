// The application object of a framework plug-in: answers the library's two
// exports, builds the info block from the registered interfaces and owns
// those interfaces. A plug-in derives its application from CPluginApp,
// fills in its texts in FillInfo and registers its interfaces in
// InitInstance; exactly one global instance lives in the library.
#pragma once

#include <cstdint>

#include "classlib/obarray.h"
#include "classlib/winapp.h"
#include "plugin_info.h"

class CPluginInterface;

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
    int32_t GetInterfaceType(int index);           // type of entry index, or -4
    int32_t GetInterfaceVersion(int index);        // version of entry index, or -4
    CPluginInterface *GetInterface(int index);     // entry index, or null

    int32_t m_nInfoVersion;         // infoVersion written into every info block
    PluginInfo *m_pInfo = nullptr;  // the latest info block (owned)
    CObArray m_interfaces;          // registered interfaces; position = the host's index (owned)
};

// Writes the plug-in's texts and icon into the info block: what FillInfo of
// a concrete application passes on.
struct CPluginTexts {
    const char *name;
    const char *copyright;
    const char *email;
    const char *url;
    const char *description;
    unsigned iconId;
};
int FillInfoTexts(PluginInfo *info, const CPluginTexts &texts);  // 1
