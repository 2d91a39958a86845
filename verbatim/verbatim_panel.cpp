// CVerbatimPanel.
#include "verbatim_panel.h"

#include "resource.h"

CVerbatimPanel::CVerbatimPanel() : CPluginPanel(IDD_VERBATIM_PANEL) {}

void CVerbatimPanel::LoadFromObject() {}
