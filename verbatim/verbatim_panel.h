// The Verbatim properties panel (dialog 131). It shows the shown object's
// export location and flag; the code editor opens from its button.
#pragma once

#include "framework/plugin_panel.h"

// Panel of the Verbatim type.
class CVerbatimPanel : public CPluginPanel {
public:
    CVerbatimPanel();            // template 131, no parent
    void LoadFromObject() override;  // object's data into the panel's fields
};
