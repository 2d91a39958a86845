// Annex's interfaces and their registration values.
#include "annex_interfaces.h"

#include "resource.h"

namespace {

// The ids are static arrays, so a base class that keeps the pointer it is given can still read
// them after the constructor returns.
const uint8_t kTypeId[8] = {0xb9, 0xeb, 0x41, 0x53, 0x33, 0x14, 0xa3, 0x45};
const uint8_t kSceneId[8] = {0x12, 0x21, 0x9a, 0x53, 0x33, 0x15, 0x40, 0xdc};
const uint8_t kAuxId[8] = {0x12, 0x50, 0x4b, 0x53, 0x33, 0x15, 0x4c, 0x64};
// CAnnexPanel's constructor names the same panel template, so the two have to change together.
const CObjectTypeInfo kTypeInfo = {"Annex", "Annex%d", TYPE_FLAGS_ANNEX, IDD_ANNEX_PANEL, IDB_ANNEX};

}  // namespace

CAnnexTypeInterface::CAnnexTypeInterface() : CObjectTypeOf(REVISION_OBJECT_TYPE_ANNEX, kTypeId, kTypeInfo) {}

CAnnexSceneInterface::CAnnexSceneInterface() : CSceneInterface(REVISION_SCENE_ANNEX, kSceneId) {}

CAnnexAuxInterface::CAnnexAuxInterface() : CObjectAuxInterface(REVISION_AUXILIARY_ANNEX, kAuxId) {}
