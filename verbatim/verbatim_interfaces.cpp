// Verbatim's interfaces: its object type and the located export.
#include "verbatim_interfaces.h"

#include <algorithm>
#include <iterator>

#include "resource.h"
#include "verbatim_attributes.h"

namespace {

const uint8_t kTypeId[8] = {0xf0, 0xb6, 0xb1, 0x4d, 0x9c, 0xae, 0x89, 0x41};
const uint8_t kSceneId[8] = {0xed, 0x82, 0x0e, 0x4d, 0x9c, 0xae, 0x77, 0x83};
const CObjectTypeInfo kTypeInfo = {"Verbatim", "Verbatim%03d", TYPE_FLAGS_VERBATIM, IDD_VERBATIM_PANEL, IDB_VERBATIM};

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

CVerbatimTypeInterface::CVerbatimTypeInterface()
    : CObjectTypeOf(REVISION_OBJECT_TYPE_VERBATIM, kTypeId, kTypeInfo)
{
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
    if (attributes.IsPluginObject()) ForgetObject(static_cast<CPluginObject *>(attributes.PluginInstance()));
}

CVerbatimSceneInterface::CVerbatimSceneInterface() : CSceneInterface(REVISION_SCENE_VERBATIM, kSceneId) {}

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
        output(fileID, object->WrittenCode());
        output(fileID, "\n\n");
    }
    return 0;
}
