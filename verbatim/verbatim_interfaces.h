// Verbatim's two interfaces: the object type and the scene services, whose
// export hook writes the located texts.
#pragma once

#include "framework/object_type_interface.h"
#include "framework/scene_interface.h"
#include "verbatim_object.h"
#include "verbatim_panel.h"

// The "Verbatim" object type.
class CVerbatimTypeInterface : public CObjectTypeOf<CVerbatimObject, CVerbatimPanel> {
public:
    CVerbatimTypeInterface();
    void OnObjectRemoved(HostHandle handle) override;  // drops the host object's instance
};

// Verbatim's scene services: the located export.
class CVerbatimSceneInterface : public CSceneInterface {
public:
    CVerbatimSceneInterface();
    // Writes every exported object placed at the phase's location, in creation order.
    int OnExport(HostId fileID, int32_t phase, OutputFn output) override;
};
