// What plughost tells about how the plug-ins used it: warnings, each printed
// once, and how often each host service and callback was called (--stats).
// It depends on nothing else of plughost, so that every layer can report.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

// The host's services and per-request callbacks whose calls are counted,
// in the order the counts are printed.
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

class CHostLog {
public:
    // A remark about how a plug-in used the host; each text is printed once,
    // up to MAX_WARNINGS different texts (then one remark that the rest are
    // not told), so that a plug-in's calls cannot fill plughost's memory.
    void Warn(const std::string &text);
    static constexpr size_t MAX_WARNINGS = 1000;
    // The service's name, as the messages and the counts give it.
    static const char *Name(HostService service);
    void Count(HostService service) { ++m_serviceCalls[service]; }
    uint64_t Calls(HostService service) const { return m_serviceCalls[service]; }
    // One line per service, "stats: NAME COUNT", every service of HostService in
    // its order, then the unnamed words that were called ("stats: service304 1").
    void WriteStats(std::ostream &out) const;
    // Forgets what was recorded (each command starts afresh).
    void Reset();

    std::ostream *m_err = nullptr;      // where warnings go
    std::vector<std::string> m_warnings;
    std::map<int, int> m_unnamedCalls;  // scene-services offset -> calls

private:
    uint64_t m_serviceCalls[SERVICE_COUNT] = {};
    std::set<std::string> m_warned;
};

extern CHostLog g_log;
