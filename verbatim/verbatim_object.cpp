// CVerbatimObject: stored data and the text written where the host prints
// the object.
#include "verbatim_object.h"

#include <algorithm>
#include <string>
#include <vector>

#include "verbatim_attributes.h"

namespace {

constexpr uint8_t STORED_VERSION = 1;

}  // namespace

CVerbatimObject::CVerbatimObject(ObjectTypeBlock *typeBlock) : CPluginObject(typeBlock) {}

int CVerbatimObject::Init()
{
    m_strCode.Empty();
    m_nExport = 1;
    m_dLocation = LOCATION_ANYWHERE;
    return 0;
}

int CVerbatimObject::GetWireframeInfo(int32_t *a, int32_t *b)
{
    if (a) *a = 0;
    if (b) *b = 0;
    return 0;
}

int CVerbatimObject::BuildLazyWireframe(HostId, AddVertexEdgeFn) { return 0; }
int CVerbatimObject::BuildMesh(int32_t, MeshBuilderRecord *) { return 0; }


// The version byte is read and not checked: there is only one layout.
int CVerbatimObject::Load()
{
    uint8_t version = 0;
    ReadByte(&version);
    ReadInt(&m_nExport);
    ReadDouble(&m_dLocation);
    ReadString(m_strCode);
    return 0;
}

int CVerbatimObject::Save()
{
    const uint8_t version = STORED_VERSION;
    WriteByte(&version);
    WriteInt(&m_nExport);
    WriteDouble(&m_dLocation);
    WriteString(m_strCode);
    return 0;
}

// The text is handed over as it stands: it is no format, and "%" in it
// reaches the export unchanged.
int CVerbatimObject::Print(const char *name)
{
    if ((m_nState & STATE_PRINTED) || !IsWrittenAt(LOCATION_ANYWHERE)) return 0;
    Emit("\n\n// %s\n", name);
    EmitText(WrittenCode());
    Emit("\n\n");
    return 0;
}

void CVerbatimObject::CopyFrom(const CVerbatimObject &source)
{
    m_strCode = source.m_strCode;
    m_dLocation = source.m_dLocation;
    m_nExport = source.m_nExport;
}

bool CVerbatimObject::IsWrittenAt(double location) const
{
    return m_nExport == 1 && m_dLocation == location;
}

CString CVerbatimObject::WrittenCode() const
{
    std::string text(m_strCode.GetString(), static_cast<size_t>(m_strCode.GetLength()));
    std::replace(text.begin(), text.end(), '\0', ' ');
    return CString(text.data(), static_cast<int>(text.size()));
}

// A failed request leaves the record's host fields undefined: no name then.
CString CVerbatimObject::GetHostName()
{
    CVerbatimAttributes attributes(true);
    if (GetHostAttributes(&attributes.m_record) != 0) return CString();
    return attributes.Name();
}
