// The Annex properties panel (dialog 102): the include file's name with its
// browse button, and the button that opens the settings.
#pragma once

#include "framework/plugin_panel.h"

// Panel of the Annex type.
class CAnnexPanel : public CPluginPanel {
public:
    CAnnexPanel();                   // template 102, no parent
    void LoadFromObject() override;  // object's data into the panel's fields
};
