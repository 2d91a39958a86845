// Verbatim's interfaces: its object type and the located export.
#include "verbatim_interfaces.h"

#include <algorithm>
#include <iterator>

#include "verbatim_attributes.h"
#include "verbatim_object.h"
#include "verbatim_panel.h"
#include "resource.h"

namespace {

const uint8_t kTypeId[8] = {0xf0, 0xb6, 0xb1, 0x4d, 0x9c, 0xae, 0x89, 0x41};
const uint8_t kSceneId[8] = {0xed, 0x82, 0x0e, 0x4d, 0x9c, 0xae, 0x77, 0x83};

// Export phases and the locations written at them.
const struct {
    int32_t phase;
    double location;
} kPhases[] = {
    {PHASE_BEGIN, LOCATION_BEGINNING},
    {PHASE_BEFORE_REFERENCES, LOCATION_BEFORE_REFERENCES},
    {PHASE_BEFORE_OBJECTS, LOCATION_BEFORE_OBJECTS},
    {PHASE_END, LOCATION_ENDING},
};

CVerbatimObject *as_verbatim(CPluginObject *object)
{
    return static_cast<CVerbatimObject *>(object);
}

}  // namespace

CVerbatimTypeInterface::CVerbatimTypeInterface() : CObjectTypeInterface(REVISION_OBJECT_TYPE_VERBATIM, kTypeId) {}

int CVerbatimTypeInterface::CopyObject(CPluginObject *destination, CPluginObject *source)
{
    as_verbatim(destination)->CopyFrom(*as_verbatim(source));
    return 0;
}

int CVerbatimTypeInterface::GetPanelTemplateId() { return IDD_VERBATIM_PANEL; }
int CVerbatimTypeInterface::GetBitmapId() { return IDB_VERBATIM; }
const char *CVerbatimTypeInterface::GetTypeName() { return "Verbatim"; }
const char *CVerbatimTypeInterface::GetNamePattern() { return "Verbatim%03d"; }
int32_t CVerbatimTypeInterface::GetTypeFlags() { return TYPE_FLAGS_VERBATIM; }

CPluginObject *CVerbatimTypeInterface::NewObject(ObjectTypeBlock *typeBlock)
{
    return new CVerbatimObject(typeBlock);
}

CPluginPanel *CVerbatimTypeInterface::NewPanel()
{
    return new CVerbatimPanel();
}

// The host names the object going away by its handle; its attributes tell
// which of our instances it holds.
void CVerbatimTypeInterface::OnObjectRemoved(HostHandle handle)
{
    if (m_instances.IsEmpty()) return;
    m_pSceneBlock = m_pScene ? m_pScene->GetSceneBlock() : nullptr;
    if (!m_pSceneBlock || !m_pSceneBlock->fnGetAttributes) return;
    CVerbatimAttributes attributes(false);
    if (m_pSceneBlock->fnGetAttributes(handle, &attributes.m_record) != 0) return;
    if (attributes.IsPluginObject())
        m_instances.RemoveValue(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(attributes.PluginInstance())));
}

CVerbatimSceneInterface::CVerbatimSceneInterface() : CSceneInterface(REVISION_SCENE_VERBATIM, kSceneId) {}

int CVerbatimSceneInterface::OnSceneNotify(HostHandle handle, int32_t code)
{
    return PassRemovalToObjectType(handle, code);
}

// Located texts are written at their phase in every export; the printed
// state bit plays no part here.
int CVerbatimSceneInterface::OnExport(HostId fileID, int32_t phase, OutputFn output)
{
    const auto found = std::find_if(std::begin(kPhases), std::end(kPhases),
                                    [&](const auto &entry) { return entry.phase == phase; });
    if (found == std::end(kPhases) || !m_pObjectType || !output) return 0;
    for (int i = 0; i < m_pObjectType->m_instances.GetSize(); ++i) {
        CVerbatimObject *object = as_verbatim(m_pObjectType->GetInstance(i));
        if (!object->IsWrittenAt(found->location)) continue;
        const CString name = object->GetHostName();
        output(fileID, "\n\n// ");
        output(fileID, name);
        output(fileID, "\n");
        output(fileID, object->m_strCode);
        output(fileID, "\n\n");
    }
    return 0;
}
