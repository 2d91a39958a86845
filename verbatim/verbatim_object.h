// A Verbatim object: a block of raw POV-Ray text written into the export
// unchanged, either where the host writes the object or at one of four
// fixed points of the export (see verbatim_scene.h).
#pragma once

#include "classlib/cstring.h"
#include "framework/plugin_object.h"

// Where the text goes; the value is what is stored.
enum VerbatimLocation {
    LOCATION_ANYWHERE = 0,          // among the objects, where the host prints this one
    LOCATION_BEGINNING = 1,         // export phase 110
    LOCATION_BEFORE_REFERENCES = 2, // phase 119
    LOCATION_BEFORE_OBJECTS = 3,    // phase 121
    LOCATION_ENDING = 4,            // phase 122
};

// The raw-code object.
class CVerbatimObject : public CPluginObject {
public:
    explicit CVerbatimObject(ObjectTypeBlock *typeBlock);  // empty text; the rest from Init or Load

    int Init() override;                                      // empty text, export on, anywhere
    int GetWireframeInfo(int32_t *a, int32_t *b) override;    // 0 and 0: no geometry
    int BuildLazyWireframe(HostId objectID, AddVertexEdgeFn addVertexEdge) override;  // nothing
    int BuildMesh(int32_t reserved, MeshBuilderRecord *builder) override;  // nothing
    int Load() override;                                      // version, export, location, text
    int Save() override;                                      // 17 + length bytes
    int Print(const char *name) override;                     // the text, when placed anywhere

    void CopyFrom(const CVerbatimObject &source);  // text, location and export flag
    bool IsWrittenAt(double location) const;       // exported, and placed at location
    CString GetHostName();                         // the object's name, asked of the host
    // The text as it is written and shown: whole, each zero byte (which the
    // host's output and an edit control would take for the text's end,
    // dropping the rest) as a blank. The stored text keeps its bytes.
    CString WrittenCode() const;

    CString m_strCode;          // the raw POV-Ray text
    double m_dLocation = 0.0;   // a VerbatimLocation value
    int32_t m_nExport = 1;      // 1: written; 0: the object writes nothing
};
