// The Verbatim library's application object: its info block texts and its
// two interfaces (object type at index 0, scene services at index 1).
#include "framework/plugin_app.h"
#include "verbatim_interfaces.h"
#include "resource.h"

namespace {

const CPluginTexts kTexts = {
    "Verbatim",
    "Copyright (c) 2026 the Moray plug-ins authors",
    "plugins@example.org",
    "https://example.org/moray-plugins",
    "This plugin insert direct code in povray export",
    IDI_VERBATIM,
};

}  // namespace

// The application of the Verbatim library.
class CVerbatimApp : public CPluginApp {
public:
    CVerbatimApp() : CPluginApp(INFO_VERSION_VERBATIM) {}

    int FillInfo(PluginInfo *info) override { return FillInfoTexts(info, kTexts); }

    BOOL InitInstance() override
    {
        auto *objectType = new CVerbatimTypeInterface();
        auto *scene = new CVerbatimSceneInterface();
        scene->m_pObjectType = objectType;
        objectType->SetSceneInterface(scene);
        AddInterface(objectType);
        AddInterface(scene);
        return CPluginApp::InitInstance();
    }
};

CVerbatimApp theApp;
