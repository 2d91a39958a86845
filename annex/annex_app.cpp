// The Annex library's application object: its info block texts and its
// three interfaces (object type 0, scene services 1, auxiliary 2).
#include "annex_interfaces.h"
#include "framework/plugin_app.h"
#include "resource.h"

// The application of the Annex library.
class CAnnexApp : public CDescribedPluginApp {
public:
    CAnnexApp() : CDescribedPluginApp(INFO_VERSION_ANNEX, "Annex", "Include a POV file in a Moray scene.", IDI_ANNEX) {}

    // The interfaces are made in this order: object type, auxiliary, scene services.
    BOOL InitInstance() override
    {
        auto *objectType = new CAnnexTypeInterface();
        auto *aux = new CAnnexAuxInterface();
        AddInterfaces(objectType, new CAnnexSceneInterface(), aux);
        return CPluginApp::InitInstance();
    }
};

CAnnexApp theApp;
