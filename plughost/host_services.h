// The services plughost puts into the plug-ins' blocks, answered from the
// scene in use (CCurrent<CScene>), and what they record. The services are
// plain __stdcall functions without a context argument, so what they record
// and the answers set on the command line sit in the one host-wide
// CHostServices object, g_host; warnings and counts go to g_log (host_log.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host_blocks.h"
#include "plugin_library.h"

constexpr int32_t LIST_OBJECTS = 1;   // fnOpenList selector of the scene's objects
constexpr int32_t KIND_TEXTURE = 40;  // AttributeRecord.kind of a texture
// Where a recorded call's service sits in its block (CServiceCall.m_offset).
constexpr int OFFSET_HOST_SERVICE148 = static_cast<int>(offsetof(ObjectTypeBlock, fnHostService148));
constexpr int OFFSET_HOST_SERVICE164 = static_cast<int>(offsetof(ObjectTypeBlock, fnHostService164));
constexpr int OFFSET_HOST_SERVICE168 = static_cast<int>(offsetof(ObjectTypeBlock, fnHostService168));
constexpr int OFFSET_OBJECT_CHANGED = static_cast<int>(offsetof(ObjectTypeBlock, fnObjectChanged));
constexpr int OFFSET_INVALIDATE = static_cast<int>(offsetof(SceneServicesBlock, fnInvalidate));

// One call of a service whose meaning is the host's (fnHostService148, 164,
// 168 and fnObjectChanged with the object, fnInvalidate without one),
// recorded under its OFFSET_ and answered 0.
struct CServiceCall {
    int m_offset = 0;
    std::string m_object;   // name of the object the instance belongs to
    int32_t m_a = 0;
    int32_t m_b = 0;
    uint64_t m_times = 1;   // made this many times in a row
    bool Repeats(const CServiceCall &other) const
    {
        return m_offset == other.m_offset && m_a == other.m_a && m_b == other.m_b && m_object == other.m_object;
    }
};

struct CBrowseRequest {
    int32_t m_a = 0;
    int32_t m_b = 0;
    std::string m_current;  // the name in the buffer on entry
    bool m_answered = false;
    std::string m_answer;   // the name given, when answered
};

class CHostServices : public CBlockServices {
public:
    // Writes plughost's services into a fresh block.
    void FillObjectTypeBlock(ObjectTypeBlock *block) const override;
    void FillSceneBlock(SceneServicesBlock *block) const override;

    // Forgets what was recorded (each command starts afresh).
    void Reset();
    int OpenLists() const { return static_cast<int>(m_lists.size()); }

    // What plughost keeps of the plug-ins' calls is bounded, so that no
    // number of calls makes its own memory run out (after which every
    // later call would be refused): a call that repeats the one before is
    // counted on it; at most MAX_RECORDED_CALLS others are kept (m_calls),
    // room being made from those reported already (Listed), and past
    // MAX_RECORDED_CALLS browse requests the others are only counted.
    static constexpr size_t MAX_RECORDED_CALLS = 10000;
    // More lists open at once than this: fnOpenList is refused.
    static constexpr size_t MAX_OPEN_LISTS = 65536;
    void Record(const CServiceCall &call);
    void Record(const CBrowseRequest &request);
    // The number of m_calls[0] among every record made since the command
    // began: the records before it were let go.
    uint64_t FirstCall() const { return m_dropped; }
    // The records numbered below end were reported: they may go when room is needed.
    void Listed(uint64_t end) { m_listed = end; }
    // Every service call Record was given: grows with each, for noticing a change.
    uint64_t Notices() const { return m_notices; }
    // Calls and browse requests only counted, past the records' limit.
    uint64_t Unrecorded() const { return m_unrecorded; }
    // How often fnObjectChanged was called for each object and code, in
    // the order first called; up to MAX_RECORDED_CALLS pairs.
    struct CObjectChange {
        std::string m_object;
        int32_t m_code;
        uint64_t m_calls;
    };
    const std::vector<CObjectChange> &ObjectChanges() const { return m_objectChanges; }

    // What the services answer from, besides the scene.
    bool m_interactive = false;        // fnBrowseFile may open a file dialog
    bool m_hasBrowseAnswer = false;    // set on the command line; else the scene's is used
    std::string m_browseAnswer;

    // What they recorded.
    std::vector<CServiceCall> m_calls;
    std::vector<CBrowseRequest> m_browseRequests;

    // Open enumerations: list handle -> selector.
    std::map<int32_t, int32_t> m_lists;
    int32_t m_nextList = 1;

private:
    void CountObjectChange(const CServiceCall &call, bool repeated);

    uint64_t m_notices = 0;
    uint64_t m_unrecorded = 0;
    uint64_t m_dropped = 0;
    uint64_t m_listed = 0;
    std::vector<CObjectChange> m_objectChanges;
    std::map<std::pair<std::string, int32_t>, size_t> m_objectChangeAt;  // (object, code) -> index
    size_t m_lastObjectChange = SIZE_MAX;  // the index of the last fnObjectChanged counted; SIZE_MAX: none
};

extern CHostServices g_host;
