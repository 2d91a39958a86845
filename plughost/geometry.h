// What the plug-ins draw for the views: wireframe segments (fnBuildLazyWireframe
// through addVertexEdge) and solid meshes (fnBuildMesh through the
// mesh-builder record), both taken into scene space with the object's
// transforms, and the extent they cover.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct CSceneObject;

struct CVec3 {
    double x = 0, y = 0, z = 0;
};

// Where the three-quarter view and the export's camera look from: front
// (-Y), right (+X) and above (+Z) of the scene.
inline constexpr CVec3 VIEW_FROM{1, -2, 1.5};

// Scene-space coordinates beyond this are not drawn, laid out or framed:
// no model reaches it, POV-Ray renders nothing that far out, and sums and
// squares of such numbers (extents, distances, a grid of objects) stay far
// from where doubles overflow, so that every number derived from geometry
// and written to a file is finite.
inline constexpr double MAX_COORDINATE = 1e15;
// The most segments plughost takes of one object's wireframe: a wireframe is
// a quick picture to turn in a modeller's views, and no object draws one of
// this many (48 MB of segments kept for the views); a wireframe that goes on
// fails the request with a message.
inline constexpr size_t MAX_WIREFRAME_SEGMENTS = 1000000;

struct CSegment {
    CVec3 a, b;
};

struct CMesh {
    bool m_built = false;            // the plug-in offers fnBuildMesh
    int32_t m_result = 0;            // fnBuildMesh's result
    int32_t m_sizes[4] = {};         // SetMeshSizes: vertices, edges, normals, fourth count
    int32_t m_faceCount = 0;         // announced by BeginFaces
    std::vector<CVec3> m_vertices;   // scene space
    std::vector<CVec3> m_normals;    // as given
    std::vector<std::pair<int32_t, int32_t>> m_edges;
    std::vector<std::vector<int32_t>> m_faces;  // corner vertex indices
    int m_rejected = 0;              // calls plughost could not take
};

struct CObjectGeometry {
    const CSceneObject *m_object = nullptr;
    std::vector<CSegment> m_segments;  // scene space
    int m_skipped = 0;                 // segments with coordinates not finite or beyond MAX_COORDINATE
    CMesh m_mesh;
};

struct CBox {
    CVec3 m_min, m_max;
    bool m_empty = true;
    void Add(const CVec3 &p);
    void Add(const CBox &box);
    CVec3 Center() const;
    double Radius() const;  // half the diagonal, at least a small positive size
};

class CGeometry {
public:
    // Asks the object for its wireframe and, when withMesh, its mesh.
    static CObjectGeometry Collect(const CSceneObject &object, bool withMesh);
    // Only the extent of the object's wireframe: nothing is kept per segment.
    static CBox Bounds(const CSceneObject &object);
    // fnGetInside for the point: INSIDE, OUTSIDE, or NO_ANSWER (also for a
    // type without it, or an object whose script was stopped).
    static int32_t Inside(const CSceneObject &object, const CVec3 &p);
    static constexpr int32_t INSIDE = -1, OUTSIDE = 1, NO_ANSWER = 0;
    // Scale, then rotate as the export writes it (rotate <-x,-y,-z>), then translate.
    static CVec3 Transform(const CSceneObject &object, const CVec3 &p);
    // Whether a scene-space point may be drawn, laid out and framed: every
    // coordinate finite and within MAX_COORDINATE.
    static bool Usable(const CVec3 &p);
    // Everything drawn; a unit box around the origin when nothing was.
    static CBox Extent(const std::vector<CObjectGeometry> &geometry);
    static CBox Extent(CBox box);
};
