// Annex's interfaces and their registration values.
#include "annex_interfaces.h"

#include "annex_object.h"
#include "annex_panel.h"
#include "resource.h"

namespace {

const uint8_t kTypeId[8] = {0xb9, 0xeb, 0x41, 0x53, 0x33, 0x14, 0xa3, 0x45};
const uint8_t kSceneId[8] = {0x12, 0x21, 0x9a, 0x53, 0x33, 0x15, 0x40, 0xdc};
const uint8_t kAuxId[8] = {0x12, 0x50, 0x4b, 0x53, 0x33, 0x15, 0x4c, 0x64};

}  // namespace

CAnnexTypeInterface::CAnnexTypeInterface() : CObjectTypeInterface(REVISION_OBJECT_TYPE_ANNEX, kTypeId) {}

int CAnnexTypeInterface::CopyObject(CPluginObject *destination, CPluginObject *source)
{
    static_cast<CAnnexObject *>(destination)->CopyFrom(*static_cast<CAnnexObject *>(source));
    return 0;
}

int CAnnexTypeInterface::GetPanelTemplateId() { return IDD_ANNEX_PANEL; }
int CAnnexTypeInterface::GetBitmapId() { return IDB_ANNEX; }
const char *CAnnexTypeInterface::GetTypeName() { return "Annex"; }
const char *CAnnexTypeInterface::GetNamePattern() { return "Annex%d"; }
int32_t CAnnexTypeInterface::GetTypeFlags() { return TYPE_FLAGS_ANNEX; }

CPluginObject *CAnnexTypeInterface::NewObject(ObjectTypeBlock *typeBlock)
{
    return new CAnnexObject(typeBlock);
}

CPluginPanel *CAnnexTypeInterface::NewPanel()
{
    return new CAnnexPanel();
}

CAnnexSceneInterface::CAnnexSceneInterface() : CSceneInterface(REVISION_SCENE_ANNEX, kSceneId) {}

int CAnnexSceneInterface::OnSceneNotify(HostHandle handle, int32_t code)
{
    return PassRemovalToObjectType(handle, code);
}

CAnnexAuxInterface::CAnnexAuxInterface() : CObjectAuxInterface(REVISION_AUXILIARY_ANNEX, kAuxId) {}
