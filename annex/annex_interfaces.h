// Annex's three interfaces: the object type, the scene services and the
// auxiliary interface bound to the object type. Only the object type has
// anything of its own; the other two keep every framework default.
#pragma once

#include "annex_object.h"
#include "annex_panel.h"
#include "framework/aux_interface.h"
#include "framework/object_type_interface.h"
#include "framework/scene_interface.h"

// The "Annex" object type.
class CAnnexTypeInterface : public CObjectTypeOf<CAnnexObject, CAnnexPanel> {
public:
    CAnnexTypeInterface();
};

// Annex's scene services.
class CAnnexSceneInterface : public CSceneInterface {
public:
    CAnnexSceneInterface();
};

// Annex's auxiliary interface.
class CAnnexAuxInterface : public CObjectAuxInterface {
public:
    CAnnexAuxInterface();
};
