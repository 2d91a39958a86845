// An Annex object: stands for a POV-Ray include file in the scene. It
// exports the file's #include (bare, or inside a union the host completes,
// optionally with an axis conversion) and shows the box between its two
// corners in the editor views.
#pragma once

#include "classlib/cstring.h"
#include "framework/plugin_object.h"

// The include-file object.
class CAnnexObject : public CPluginObject {
public:
    explicit CAnnexObject(ObjectTypeBlock *typeBlock);  // corners (0,0,0) and (1,1,1), options off

    int Init() override;                                   // defaults; the file name stays
    int GetWireframeInfo(int32_t *a, int32_t *b) override; // the marker 0x8FFFFFFE twice
    int BuildLazyWireframe(HostId objectID, AddVertexEdgeFn addVertexEdge) override;  // 12 box edges
    int BuildMesh(int32_t reserved, MeshBuilderRecord *builder) override;  // the solid box
    int Load() override;                                   // stored versions 1 to 4 (newer as 4)
    int Save() override;                                   // version 4: 56 + name length bytes
    int Print(const char *name) override;                  // the include, bare or in a union
    void SetSceneBlock(SceneServicesBlock *block) override;  // kept for browsing with the host

    void CopyFrom(const CAnnexObject &source);  // name, corners, options

    CString GetFileName() const { return m_strFileName; }                 // a copy of the name
    void SetFileName(CString name) { m_strFileName = name; }              // stores the name as given
    void GetCorner1(double *x, double *y, double *z) const;               // corner 1's coordinates
    void GetCorner2(double *x, double *y, double *z) const;               // corner 2's coordinates
    void SetCorner1(double x, double y, double z);
    void SetCorner2(double x, double y, double z);
    int32_t GetXform() const { return m_bXform; }                         // axis conversion option
    void SetXform(int32_t value) { m_bXform = value; }                    // stored as given
    int32_t GetNoUnion() const { return m_bNoUnion; }                     // bare include option
    void SetNoUnion(int32_t value) { m_bNoUnion = value; }                // stored as given
    // The host's file browser, started at the current name: true with the
    // chosen name in result, false (result untouched) when nothing was chosen.
    bool BrowseWithHost(CString &result);

    SceneServicesBlock *m_pSceneBlock = nullptr;  // the host's scene services (not owned)
    int32_t m_bNoUnion = 0;        // non-zero: export only the #include line
    CString m_strFileName;         // the include file, as the user gave it
    double m_corner1[3] = {0, 0, 0};
    double m_corner2[3] = {1, 1, 1};
    int32_t m_bXform = 0;          // non-zero: export the POV-Ray to Moray axis conversion

private:
    void Vertices(double vertices[8][3]) const;  // the box's corners in the mesh's numbering
};
