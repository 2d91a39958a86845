// The Annex library's application object: its info block texts and its
// three interfaces (object type 0, scene services 1, auxiliary 2).
#include "annex_interfaces.h"
#include "framework/plugin_app.h"
#include "resource.h"

namespace {

const CPluginTexts kTexts = {
    "Annex",
    "Copyright (c) 2026 the Moray plug-ins authors",
    "plugins@example.org",
    "https://example.org/moray-plugins",
    "Include a POV file in a Moray scene.",
    IDI_ANNEX,
};

}  // namespace

// The application of the Annex library.
class CAnnexApp : public CPluginApp {
public:
    CAnnexApp() : CPluginApp(INFO_VERSION_ANNEX) {}

    int FillInfo(PluginInfo *info) override { return FillInfoTexts(info, kTexts); }

    BOOL InitInstance() override
    {
        auto *objectType = new CAnnexTypeInterface();
        auto *aux = new CAnnexAuxInterface();
        auto *scene = new CAnnexSceneInterface();
        scene->m_pObjectType = objectType;
        aux->m_pObjectType = objectType;
        objectType->SetSceneInterface(scene);
        AddInterface(objectType);
        AddInterface(scene);
        AddInterface(aux);
        return CPluginApp::InitInstance();
    }
};

CAnnexApp theApp;
