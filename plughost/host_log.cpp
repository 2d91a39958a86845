// Warnings and service counts.
#include "host_log.h"

#include <algorithm>
#include <ostream>

CHostLog g_log;

void CHostLog::Warn(const std::string &text)
{
    // The set of told texts also serves as the counter. Texts 1 to 1000 are kept as given; the
    // next new one finds the size at 1000 and is replaced by the closing remark, which brings the
    // size to 1001, and from then on this test turns every text away.
    if (m_warned.size() > MAX_WARNINGS || m_warned.count(text)) return;
    const bool last = m_warned.size() == MAX_WARNINGS;
    const std::string told = last ? "more than " + std::to_string(MAX_WARNINGS) +
                                        " different warnings; the others are not shown" : text;
    m_warned.insert(told);
    m_warnings.push_back(told);
    if (m_err) *m_err << "plughost: warning: " << told << "\n";
}

const char *CHostLog::Name(HostService service)
{
    static const char *const names[] = {
        "fnGetAttributes", "fnGetObjectAttributes", "fnOpenList", "fnGetListItem", "fnCloseList",
        "fnGetTransforms", "fnObjectChanged", "fnInvalidate", "fnBrowseFile", "fnHostService148",
        "fnHostService164", "fnHostService168", "output", "streamIO", "addVertexEdge",
        "SetMeshSizes", "BeginFaces", "SetVertices", "SetNormals", "SetEdges", "AddFace"};
    // Only the number of names is checked here. Their order must follow HostService by hand, or a
    // count is printed under another service's name.
    static_assert(sizeof names / sizeof names[0] == SERVICE_COUNT, "a name for every counted service");
    return names[service];
}

void CHostLog::WriteStats(std::ostream &out) const
{
    for (int i = 0; i < SERVICE_COUNT; ++i)
        out << "stats: " << Name(static_cast<HostService>(i)) << " " << m_serviceCalls[i] << "\n";
    for (const auto &word : m_unnamedCalls) out << "stats: service" << word.first << " " << word.second << "\n";
}

void CHostLog::Reset()
{
    // m_err is kept, so warnings go on to the same stream after a reset.
    std::fill(std::begin(m_serviceCalls), std::end(m_serviceCalls), 0);
    m_unnamedCalls.clear();
    m_warnings.clear();
    m_warned.clear();
}
