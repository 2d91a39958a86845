// CAnnexPanel.
#include "annex_panel.h"

#include "resource.h"

CAnnexPanel::CAnnexPanel() : CPluginPanel(IDD_ANNEX_PANEL) {}

void CAnnexPanel::LoadFromObject() {}
