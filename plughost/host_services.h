// The services plughost puts into the plug-ins' blocks, answered from the
// current scene, and what they record. The services are plain __stdcall
// functions without a context argument, so they reach the scene through the
// one host-wide CHostServices object, g_host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_blocks.h"

class CScene;

constexpr int32_t LIST_OBJECTS = 1;   // fnOpenList selector of the scene's objects
constexpr int32_t KIND_TEXTURE = 40;  // AttributeRecord.kind of a texture
constexpr int OFFSET_OBJECT_CHANGED = static_cast<int>(offsetof(ObjectTypeBlock, fnObjectChanged));

// The host's services and per-request callbacks whose calls are counted
// (--stats), in the order the counts are printed.
enum HostService {
    SVC_GET_ATTRIBUTES,
    SVC_GET_OBJECT_ATTRIBUTES,
    SVC_OPEN_LIST,
    SVC_GET_LIST_ITEM,
    SVC_CLOSE_LIST,
    SVC_GET_TRANSFORMS,
    SVC_OBJECT_CHANGED,
    SVC_INVALIDATE,
    SVC_BROWSE_FILE,
    SVC_HOST_SERVICE148,
    SVC_HOST_SERVICE164,
    SVC_HOST_SERVICE168,
    SVC_OUTPUT,
    SVC_STREAM_IO,
    SVC_ADD_VERTEX_EDGE,
    SVC_MESH_SET_SIZES,
    SVC_MESH_BEGIN_FACES,
    SVC_MESH_SET_VERTICES,
    SVC_MESH_SET_NORMALS,
    SVC_MESH_SET_EDGES,
    SVC_MESH_ADD_FACE,
    SERVICE_COUNT
};

// One call of a service whose meaning is the host's (fnHostService148, 164,
// 168, fnObjectChanged at OFFSET_OBJECT_CHANGED): recorded, answered 0.
struct CServiceCall {
    int m_offset = 0;
    std::string m_object;   // name of the object the instance belongs to
    int32_t m_a = 0;
    int32_t m_b = 0;
};

struct CBrowseRequest {
    int32_t m_a = 0;
    int32_t m_b = 0;
    std::string m_current;  // the name in the buffer on entry
    bool m_answered = false;
};

class CHostServices {
public:
    // Writes plughost's services into a fresh block.
    void FillObjectTypeBlock(ObjectTypeBlock *block) const;
    void FillSceneBlock(SceneServicesBlock *block) const;

    // A remark about how a plug-in used the host; each text is printed once.
    void Warn(const std::string &text);
    // Forgets what was recorded (each command starts afresh).
    void Reset();
    int OpenLists() const { return static_cast<int>(m_lists.size()); }
    void Count(HostService service) { ++m_serviceCalls[service]; }
    uint64_t Calls(HostService service) const { return m_serviceCalls[service]; }
    // One line per service, "stats: NAME COUNT", every service of HostService in
    // its order, then the unnamed words that were called ("stats: service304 1").
    void WriteStats(std::ostream &out) const;

    // What the services answer from.
    CScene *m_scene = nullptr;
    bool m_interactive = false;        // fnBrowseFile may open a file dialog
    bool m_hasBrowseAnswer = false;    // set on the command line; else the scene's is used
    std::string m_browseAnswer;
    std::ostream *m_err = nullptr;     // where warnings go

    // What they recorded.
    std::vector<CServiceCall> m_calls;
    std::vector<CBrowseRequest> m_browseRequests;
    std::map<int, int> m_unnamedCalls;  // scene-services offset -> calls
    std::vector<std::string> m_warnings;

    // Open enumerations: list handle -> selector.
    std::map<int32_t, int32_t> m_lists;
    int32_t m_nextList = 1;

private:
    uint64_t m_serviceCalls[SERVICE_COUNT] = {};
    std::set<std::string> m_warned;
};

extern CHostServices g_host;
