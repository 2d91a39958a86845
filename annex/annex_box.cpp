// The Annex object in the editor views: the box between its two corners,
// as twelve segments and as a solid of six four-sided faces. The orders of
// segments, edges, normals and faces are fixed; the host relies on them.
#include <cstring>

#include "annex_object.h"

namespace {

// Segments as (start vertex, end vertex).
const int kSegments[12][2] = {
    {0, 1}, {0, 3}, {1, 2}, {3, 2}, {4, 5}, {4, 7}, {5, 6}, {7, 6}, {0, 4}, {1, 5}, {3, 7}, {2, 6},
};
const int32_t kEdges[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {7, 3}, {4, 0}, {5, 1}, {6, 2},
};
const double kNormals[6][3] = {
    {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0},
};
// Corners of each face; face i wears normal i at every corner.
const int32_t kFaces[6][4] = {
    {3, 2, 1, 0}, {4, 5, 6, 7}, {4, 7, 3, 0}, {1, 2, 6, 5}, {0, 1, 5, 4}, {2, 3, 7, 6},
};

constexpr int FACE_RECORD_INTS = 48;
constexpr int FACE_CORNERS = 4;

}  // namespace

void CAnnexObject::Vertices(double vertices[8][3]) const
{
    // Which coordinates of each vertex come from corner 2: vertices 0 to 3
    // run around the face at z1, 4 to 7 around the face at z2.
    const int pick[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int v = 0; v < 8; ++v)
        for (int axis = 0; axis < 3; ++axis) vertices[v][axis] = pick[v][axis] ? m_corner2[axis] : m_corner1[axis];
}

int CAnnexObject::GetWireframeInfo(int32_t *a, int32_t *b)
{
    if (a) *a = WIREFRAME_INFO_ANNEX;
    if (b) *b = WIREFRAME_INFO_ANNEX;
    return 0;
}

// The host takes each segment over during its call; the array is refilled
// for the next one. The answer is that of the last call: the callback's
// result word, which the host's own declaration leaves unused (same call,
// same clean-up, the result in the return register).
int CAnnexObject::BuildLazyWireframe(HostId objectID, AddVertexEdgeFn addVertexEdge)
{
    typedef int32_t(__stdcall * AnsweringAddVertexEdgeFn)(HostId objectID, const double *segment);
    if (!addVertexEdge) return 0;
    const auto add = reinterpret_cast<AnsweringAddVertexEdgeFn>(addVertexEdge);
    double vertices[8][3];
    Vertices(vertices);
    int32_t result = 0;
    for (const auto &segment : kSegments) {
        double points[6];
        std::memcpy(points, vertices[segment[0]], sizeof vertices[0]);
        std::memcpy(points + 3, vertices[segment[1]], sizeof vertices[0]);
        result = add(objectID, points);
    }
    return result;
}

// A builder that lacks one of the operations the box needs gets no call.
int CAnnexObject::BuildMesh(int32_t, MeshBuilderRecord *builder)
{
    if (!builder) return 0;
    if (!builder->SetMeshSizes || !builder->SetVertices || !builder->SetEdges || !builder->SetNormals ||
        !builder->BeginFaces || !builder->AddFace)
        return PR_NO_SERVICE;
    const int32_t context = builder->context;
    const int32_t sizes = builder->SetMeshSizes(context, 8, 12, 6, 0);
    if (sizes != 0) return sizes;
    double vertices[8][3];
    Vertices(vertices);
    builder->SetVertices(context, 8, &vertices[0][0]);
    builder->SetEdges(context, 12, &kEdges[0][0]);
    builder->SetNormals(context, 6, &kNormals[0][0]);
    builder->BeginFaces(context, 0, 6);
    int32_t face[FACE_RECORD_INTS] = {};
    face[0] = FACE_CORNERS;
    for (int i = 9; i <= 12; ++i) face[i] = -1;
    int32_t result = 0;
    for (int f = 0; f < 6; ++f) {
        for (int c = 0; c < FACE_CORNERS; ++c) {
            face[1 + c] = kFaces[f][c];
            face[5 + c] = f;
        }
        int32_t answer = 0;
        result = builder->AddFace(context, face, &answer);
    }
    return result;
}
