// CAnnexObject: data, copy, stored form and export text.
#include "annex_object.h"

namespace {

constexpr uint8_t STORED_VERSION = 4;
// From these versions on the stored form holds the option bytes.
constexpr uint8_t VERSION_WITH_XFORM = 2;
constexpr uint8_t VERSION_WITH_RESERVED = 3;
constexpr uint8_t VERSION_WITH_NO_UNION = 4;

}  // namespace

CAnnexObject::CAnnexObject(ObjectTypeBlock *typeBlock) : CPluginObject(typeBlock) {}

int CAnnexObject::Init()
{
    SetCorner1(0, 0, 0);
    SetCorner2(1, 1, 1);
    m_bXform = 0;
    m_bNoUnion = 0;
    return 0;
}


void CAnnexObject::SetSceneBlock(SceneServicesBlock *block)
{
    m_pSceneBlock = block;
}

void CAnnexObject::CopyFrom(const CAnnexObject &source)
{
    m_strFileName = source.m_strFileName;
    source.GetCorner1(&m_corner1[0], &m_corner1[1], &m_corner1[2]);
    source.GetCorner2(&m_corner2[0], &m_corner2[1], &m_corner2[2]);
    m_bXform = source.m_bXform;
    m_bNoUnion = source.m_bNoUnion;
}

void CAnnexObject::GetCorner1(double *x, double *y, double *z) const
{
    *x = m_corner1[0];
    *y = m_corner1[1];
    *z = m_corner1[2];
}

void CAnnexObject::GetCorner2(double *x, double *y, double *z) const
{
    *x = m_corner2[0];
    *y = m_corner2[1];
    *z = m_corner2[2];
}

void CAnnexObject::SetCorner1(double x, double y, double z)
{
    m_corner1[0] = x;
    m_corner1[1] = y;
    m_corner1[2] = z;
}

void CAnnexObject::SetCorner2(double x, double y, double z)
{
    m_corner2[0] = x;
    m_corner2[1] = y;
    m_corner2[2] = z;
}

int CAnnexObject::Save()
{
    const uint8_t version = STORED_VERSION;
    const uint8_t options[3] = {static_cast<uint8_t>(m_bXform), 0, static_cast<uint8_t>(m_bNoUnion)};
    WriteByte(&version);
    WriteString(m_strFileName);
    for (const double &v : m_corner1) WriteDouble(&v);
    for (const double &v : m_corner2) WriteDouble(&v);
    WriteBytes(options, sizeof options);
    return 0;
}

// Older versions lack the trailing option bytes; a newer one is read as the
// newest known.
int CAnnexObject::Load()
{
    uint8_t version = 0;
    ReadByte(&version);
    ReadString(m_strFileName);
    for (double &v : m_corner1) ReadDouble(&v);
    for (double &v : m_corner2) ReadDouble(&v);
    uint8_t byte = 0;
    m_bXform = 0;
    if (version >= VERSION_WITH_XFORM) {
        ReadByte(&byte);
        m_bXform = byte;
    }
    if (version >= VERSION_WITH_RESERVED) ReadByte(&byte);
    m_bNoUnion = 0;
    if (version >= VERSION_WITH_NO_UNION) {
        byte = 0;
        ReadByte(&byte);
        m_bNoUnion = byte;
    }
    return 0;
}

// Result 1: an open union, which the host completes and closes.
int CAnnexObject::Print(const char *name)
{
    if (m_bNoUnion) {
        Emit("#include \"%s\"\n", m_strFileName.GetString());
        return 0;
    }
    if (m_nState & STATE_PRINTED) {
        Emit("  object { %s }\n", name);
        return 0;
    }
    if (m_nState & STATE_DECLARE)
        Emit("#declare %s = union {\n", name);
    else
        Emit("union {  // %s\n", name);
    Emit("  #include \"%s\"\n", m_strFileName.GetString());
    if (m_bXform) {
        // Mirror Z, then turn about X: the included geometry's Y and Z swap.
        Emit("  scale <1,1,-1>\n");
        Emit("  rotate <90,0,0>\n");
    }
    return 1;
}