// The Verbatim library's application object: its info block texts and its
// two interfaces (object type at index 0, scene services at index 1).
#include "framework/plugin_app.h"
#include "resource.h"
#include "verbatim_interfaces.h"

// The application of the Verbatim library.
class CVerbatimApp : public CDescribedPluginApp {
public:
    CVerbatimApp()
        : CDescribedPluginApp(INFO_VERSION_VERBATIM, "Verbatim", "This plugin insert direct code in povray export",
                              IDI_VERBATIM)
    {
    }

    BOOL InitInstance() override
    {
        AddInterfaces(new CVerbatimTypeInterface(), new CVerbatimSceneInterface());
        return CPluginApp::InitInstance();
    }
};

CVerbatimApp theApp;
