// Annex's three interfaces: the object type, the scene services (all hooks
// at their defaults) and the auxiliary interface bound to the object type.
#pragma once

#include "framework/aux_interface.h"
#include "framework/object_type_interface.h"
#include "framework/scene_interface.h"

// The "Annex" object type.
class CAnnexTypeInterface : public CObjectTypeInterface {
public:
    CAnnexTypeInterface();

    int CopyObject(CPluginObject *destination, CPluginObject *source) override;  // CopyFrom
    int GetPanelTemplateId() override;          // 102
    int GetBitmapId() override;                 // 102
    const char *GetTypeName() override;         // "Annex"
    const char *GetNamePattern() override;      // "Annex%d"
    int32_t GetTypeFlags() override;            // 4127
    CPluginObject *NewObject(ObjectTypeBlock *typeBlock) override;  // a CAnnexObject
    CPluginPanel *NewPanel() override;          // the Annex panel
};

// Annex's scene services: a removal notice goes to the object type, which
// keeps nothing about the host's objects.
class CAnnexSceneInterface : public CSceneInterface {
public:
    CAnnexSceneInterface();
    int OnSceneNotify(HostHandle handle, int32_t code) override;  // code 1 to the object type
};

// Annex's auxiliary interface: every operation at its default.
class CAnnexAuxInterface : public CObjectAuxInterface {
public:
    CAnnexAuxInterface();
};
