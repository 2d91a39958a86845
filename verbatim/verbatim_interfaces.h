// Verbatim's two interfaces: the object type and the scene services, whose
// export hook writes the located texts.
#pragma once

#include "framework/object_type_interface.h"
#include "framework/scene_interface.h"

// The "Verbatim" object type.
class CVerbatimTypeInterface : public CObjectTypeInterface {
public:
    CVerbatimTypeInterface();

    int CopyObject(CPluginObject *destination, CPluginObject *source) override;  // text, location, flag
    int GetPanelTemplateId() override;          // 131
    int GetBitmapId() override;                 // 102
    void OnObjectRemoved(HostHandle handle) override;  // drops the host object's instance
    const char *GetTypeName() override;         // "Verbatim"
    const char *GetNamePattern() override;      // "Verbatim%03d"
    int32_t GetTypeFlags() override;            // 0
    CPluginObject *NewObject(ObjectTypeBlock *typeBlock) override;  // a CVerbatimObject
    CPluginPanel *NewPanel() override;          // the Verbatim panel
};

// Verbatim's scene services: removals and the located export.
class CVerbatimSceneInterface : public CSceneInterface {
public:
    CVerbatimSceneInterface();

    int OnSceneNotify(HostHandle handle, int32_t code) override;  // code 1: the object type forgets it
    // Writes every exported object placed at the phase's location, in creation order.
    int OnExport(HostId fileID, int32_t phase, OutputFn output) override;
};
