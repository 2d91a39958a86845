// Collecting wireframes and meshes from the plug-ins.
#include "geometry.h"

#include <cmath>
#include <cstring>

#include "box_report.h"
#include "callback_guard.h"
#include "current.h"
#include "host_error.h"
#include "host_log.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

// Asks a plug-in for an object's wireframe and mesh and gathers the answers in scene coordinates.
// Collect and Bounds put a CRequest on the stack, make it the current one and call the plug-in,
// which answers through the callbacks here. Each callback finds the request through CCurrent and
// checks the objectID or context it was handed, so a late or misdirected call changes nothing.
// CCallbackGuard::Check runs after each plug-in call, once control is back. CBox and Extent then
// turn the collected points into a box for framing.
constexpr double PI = 3.14159265358979323846;
constexpr int32_t MAX_MESH_ITEMS = 10000000;  // beyond this a count is taken for garbage
constexpr int32_t MAX_FACE_CORNERS = 15;      // what fits a 48-int face record

// The object's transform as a matrix: rotations about X, then Y, then Z by
// the negated angles (POV-Ray's rotate), applied to the scaled point.
struct CMatrix {
    // Rotation and scale combined, one row per output coordinate; t is added afterwards.
    double m[3][3];
    double t[3];

    explicit CMatrix(const CSceneObject &object)
    {
        double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Each turn multiplies from the left, so the turn about X acts on a point first and the
        // one about Z last. A rotate of 90 about Z becomes an angle of -90 degrees and takes
        // (1,0,0) to (0,-1,0).
        for (int axis = 0; axis < 3; ++axis) Rotate(r, axis, -object.m_rotate[axis] * PI / 180);
        for (int i = 0; i < 3; ++i) {
            // Scaling column j scales the input coordinate j, which puts the scale before the
            // rotations.
            for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] * object.m_scale[j];
            t[i] = object.m_translate[i];
        }
    }

    static void Rotate(double r[3][3], int axis, double angle)
    {
        // The two rows that the turn mixes, in cyclic order: axis 1 gives u = 2 and v = 0. The row
        // of the axis itself stays as it is.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const double c = std::cos(angle), s = std::sin(angle);
        for (int j = 0; j < 3; ++j) {
            // Both old values are kept, since the first assignment overwrites one that the second
            // still needs.
            const double a = r[u][j], b = r[v][j];
            r[u][j] = c * a - s * b;
            r[v][j] = s * a + c * b;
        }
    }

    CVec3 Apply(const CVec3 &p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t[0],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t[1],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t[2]};
    }
};

// A wireframe or mesh request; its address is the objectID, its context the
// mesh builder's. Segments go to the geometry, or only widen the box.
struct CRequest {
    CObjectGeometry *m_geometry;
    // Null when segments are to be stored; set by Bounds, which wants only their extent.
    CBox *m_box;
    CMatrix m_matrix;
    int32_t m_context;  // 0 until a mesh is asked for
    size_t m_calls = 0; // addVertexEdge calls of the wireframe
};
int32_t g_lastContext = 0;  // contexts are never reused within a run

bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

void take_segment(HostId objectID, const double *segment)
{
    CRequest *request = CCurrent<CRequest>::Get();
    if (!request || objectID != request) {
        g_log.Warn("addVertexEdge was called outside its fnBuildLazyWireframe, or with another objectID; ignored");
        return;
    }
    // Counted before the segment is looked at, so skipped segments use up the limit too.
    if (++request->m_calls > MAX_WIREFRAME_SEGMENTS) {
        const CSceneObject &object = *request->m_geometry->m_object;
        throw CHostError(object.Describe() + " drew more than " + std::to_string(MAX_WIREFRAME_SEGMENTS) +
                         " segments, the most plughost takes of one wireframe");
    }
    // A segment is six doubles, the two end points one after the other. A bad one is left out and
    // counted, and the rest of the wireframe goes on.
    if (!segment || !finite(segment, 6)) {
        ++request->m_geometry->m_skipped;
        return;
    }
    const CMatrix &m = request->m_matrix;
    const CSegment taken = {m.Apply({segment[0], segment[1], segment[2]}), m.Apply({segment[3], segment[4], segment[5]})};
    // Checked again after the transform, because a large scale or translation can carry a finite
    // point beyond MAX_COORDINATE.
    if (!CGeometry::Usable(taken.a) || !CGeometry::Usable(taken.b)) {
        ++request->m_geometry->m_skipped;
        return;
    }
    if (request->m_box) {
        request->m_box->Add(taken.a);
        request->m_box->Add(taken.b);
    } else {
        request->m_geometry->m_segments.push_back(taken);
    }
}

void __stdcall add_vertex_edge(HostId objectID, const double *segment)
{
    CCallbackGuard::Serve(SVC_ADD_VERTEX_EDGE, [&] { take_segment(objectID, segment); });
}

// The builder's operations accept only their own request's context.
CMesh *mesh_for(int32_t context)
{
    const CRequest *request = CCurrent<CRequest>::Get();
    // The test for a nonzero m_context keeps a plug-in that passes 0 from reaching the mesh while
    // only the wireframe is being drawn.
    if (request && request->m_context && context == request->m_context) return &request->m_geometry->m_mesh;
    g_log.Warn("a mesh-builder operation was called outside its fnBuildMesh, or with another context; refused");
    return nullptr;
}

int32_t reject(CMesh *mesh)
{
    // The mesh is null when mesh_for has already refused and warned; then there is nothing to
    // count on. To the plug-in, 1 means refused and 0 accepted.
    if (mesh) ++mesh->m_rejected;
    return 1;
}

bool count_usable(int32_t count) { return count >= 0 && count <= MAX_MESH_ITEMS; }

// The mesh builder's operations, which the plug-in calls.
int32_t __stdcall mesh_set_sizes(int32_t context, int32_t vertices, int32_t edges, int32_t normals, int32_t fourth)
{
    return CCallbackGuard::Serve(SVC_MESH_SET_SIZES, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        if (!mesh || !count_usable(vertices) || !count_usable(edges) || !count_usable(normals)) return reject(mesh);
        const int32_t sizes[4] = {vertices, edges, normals, fourth};
        // The sizes are only recorded as announced; the lists below grow by what is really
        // delivered.
        std::memcpy(mesh->m_sizes, sizes, sizeof sizes);
        return 0;
    });
}

int32_t __stdcall mesh_begin_faces(int32_t context, int32_t, int32_t faces)
{
    return CCallbackGuard::Serve(SVC_MESH_BEGIN_FACES, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        if (!mesh) return 1;
        mesh->m_faceCount = faces;
        return 0;
    });
}

int32_t __stdcall mesh_set_vertices(int32_t context, int32_t count, const double *xyz)
{
    return CCallbackGuard::Serve(SVC_MESH_SET_VERTICES, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        // A null array is accepted only with a count of 0, which just empties the list. A refusal
        // at this point leaves the earlier vertices in place.
        if (!mesh || !count_usable(count) || (count && !xyz)) return reject(mesh);
        mesh->m_vertices.clear();
        for (int32_t i = 0; i < count; ++i) {
            // The object's transform is applied here, so vertices share the coordinates of the
            // wireframe's segments. The current request cannot be null, as mesh_for has just found
            // the mesh through it.
            const CVec3 vertex =
                CCurrent<CRequest>::Get()->m_matrix.Apply({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
            if (!CGeometry::Usable(vertex)) {
                // One unusable vertex discards the whole list: leaving out just that one would
                // shift the indexes by which faces name their corners. Faces are then refused
                // until a usable list arrives.
                mesh->m_vertices.clear();
                return reject(mesh);
            }
            mesh->m_vertices.push_back(vertex);
        }
        return 0;
    });
}

int32_t __stdcall mesh_set_normals(int32_t context, int32_t count, const double *xyz)
{
    return CCallbackGuard::Serve(SVC_MESH_SET_NORMALS, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        if (!mesh || !count_usable(count) || (count && !xyz)) return reject(mesh);
        mesh->m_normals.clear();
        // Normals are stored as given, without the object's transform.
        for (int32_t i = 0; i < count; ++i) mesh->m_normals.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        return 0;
    });
}

int32_t __stdcall mesh_set_edges(int32_t context, int32_t count, const int32_t *pairs)
{
    return CCallbackGuard::Serve(SVC_MESH_SET_EDGES, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        if (!mesh || !count_usable(count) || (count && !pairs)) return reject(mesh);
        mesh->m_edges.clear();
        for (int32_t i = 0; i < count; ++i) mesh->m_edges.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
        return 0;
    });
}

// A face whose corners are not vertices already given is refused.
int32_t __stdcall mesh_add_face(int32_t context, const int32_t *face, int32_t *out)
{
    return CCallbackGuard::Serve(SVC_MESH_ADD_FACE, 1, [&]() -> int32_t {
        CMesh *mesh = mesh_for(context);
        // The first int is the number of corners and the indexes follow it. Checking it before the
        // copy bounds the read to 16 ints.
        if (!mesh || !face || face[0] < 3 || face[0] > MAX_FACE_CORNERS) return reject(mesh);
        std::vector<int32_t> corners(face + 1, face + 1 + face[0]);
        // The vertices must therefore be set before the faces: with four of them, corners 0 to 3
        // pass and 4 is refused.
        for (int32_t corner : corners)
            if (corner < 0 || static_cast<size_t>(corner) >= mesh->m_vertices.size()) return reject(mesh);
        // The new face's index, taken before it is appended, so the first face gets 0. A plug-in
        // that does not need it may pass null.
        if (out) *out = static_cast<int32_t>(mesh->m_faces.size());
        mesh->m_faces.push_back(std::move(corners));
        return 0;
    });
}

void wireframe(const CSceneObject &object, CRequest *request)
{
    const ObjectTypeBlock &block = *object.m_type->m_block;
    if (!block.fnBuildLazyWireframe ||
        CBoxReport::SkipsStopped(object.m_name, object.Describe(), "fnBuildLazyWireframe"))
        return;
    {
        CPluginCall call("fnBuildLazyWireframe", &object.m_name, object.m_type);
        block.fnBuildLazyWireframe(object.m_instance, request, add_vertex_edge);
    }
    CCallbackGuard::Check();
}

}  // namespace

void CBox::Add(const CVec3 &p)
{
    // The first point becomes both corners; otherwise the corners' initial values would count as
    // part of the box.
    if (m_empty) {
        m_min = m_max = p;
        m_empty = false;
        return;
    }
    m_min = {std::fmin(m_min.x, p.x), std::fmin(m_min.y, p.y), std::fmin(m_min.z, p.z)};
    m_max = {std::fmax(m_max.x, p.x), std::fmax(m_max.y, p.y), std::fmax(m_max.z, p.z)};
}

void CBox::Add(const CBox &box)
{
    // An empty box has no real corners to add.
    if (box.m_empty) return;
    Add(box.m_min);
    Add(box.m_max);
}

CVec3 CBox::Center() const
{
    return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2};
}

// Half the diagonal, the radius of the sphere around the box: a cube from -1 to 1 gives about
// 1.73. A box shrunk to a point gives 0.5, so the result is never zero.
double CBox::Radius() const
{
    const double dx = m_max.x - m_min.x, dy = m_max.y - m_min.y, dz = m_max.z - m_min.z;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    return r > 1e-6 ? r : 0.5;
}

int32_t CGeometry::Inside(const CSceneObject &object, const CVec3 &p)
{
    const GetInsideFn inside = object.m_type->m_block->fnGetInside;
    if (!inside || CBoxReport::SkipsStopped(object.m_name, object.Describe(), "fnGetInside")) return NO_ANSWER;
    double x = p.x, y = p.y, z = p.z;
    int32_t result = NO_ANSWER;
    {
        CPluginCall call("fnGetInside", &object.m_name, object.m_type);
        inside(object.m_instance, &x, &y, &z, &result, 0);
    }
    CCallbackGuard::Check();
    return result;
}

bool CGeometry::Usable(const CVec3 &p)
{
    // Written so that NaN fails every comparison and is refused.
    return std::fabs(p.x) <= MAX_COORDINATE && std::fabs(p.y) <= MAX_COORDINATE && std::fabs(p.z) <= MAX_COORDINATE;
}

CVec3 CGeometry::Transform(const CSceneObject &object, const CVec3 &p)
{
    return CMatrix(object).Apply(p);
}

CObjectGeometry CGeometry::Collect(const CSceneObject &object, bool withMesh)
{
    CObjectGeometry geometry;
    geometry.m_object = &object;
    CRequest request{&geometry, nullptr, CMatrix(object), 0};
    const ObjectTypeBlock &block = *object.m_type->m_block;
    CCurrent<CRequest> current(request);
    wireframe(object, &request);
    if (withMesh && block.fnBuildMesh &&
        !CBoxReport::SkipsStopped(object.m_name, object.Describe(), "fnBuildMesh")) {
        MeshBuilderRecord builder = {};
        request.m_context = ++g_lastContext;
        builder.context = request.m_context;
        builder.SetMeshSizes = mesh_set_sizes;
        builder.BeginFaces = mesh_begin_faces;
        builder.SetVertices = mesh_set_vertices;
        builder.SetNormals = mesh_set_normals;
        builder.SetEdges = mesh_set_edges;
        builder.AddFace = mesh_add_face;
        geometry.m_mesh.m_built = true;
        {
            CPluginCall call("fnBuildMesh", &object.m_name, object.m_type);
            geometry.m_mesh.m_result = block.fnBuildMesh(object.m_instance, 0, &builder);
        }
        CCallbackGuard::Check();
    }
    return geometry;
}

CBox CGeometry::Bounds(const CSceneObject &object)
{
    CObjectGeometry geometry;
    geometry.m_object = &object;
    CBox box;
    // With a box given, segments only widen it and none are stored, and geometry serves for the
    // skipped count and the object's name in errors. The box stays empty when nothing usable was
    // drawn; mesh vertices play no part.
    CRequest request{&geometry, &box, CMatrix(object), 0};
    CCurrent<CRequest> current(request);
    wireframe(object, &request);
    return box;
}

CBox CGeometry::Extent(const std::vector<CObjectGeometry> &geometry)
{
    CBox box;
    for (const CObjectGeometry &object : geometry) {
        for (const CSegment &segment : object.m_segments) {
            box.Add(segment.a);
            box.Add(segment.b);
        }
        for (const CVec3 &vertex : object.m_mesh.m_vertices) box.Add(vertex);
    }
    return Extent(box);
}

CBox CGeometry::Extent(CBox box)
{
    // With nothing to frame, a cube from -1 to 1 stands in, giving a center at the origin and a
    // nonzero radius.
    if (box.m_empty) {
        box.Add(CVec3{-1, -1, -1});
        box.Add(CVec3{1, 1, 1});
    }
    return box;
}
