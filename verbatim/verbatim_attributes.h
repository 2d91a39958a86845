// The attribute records Verbatim hands the host when it asks about an
// object: the 260-byte record in revision 103 with the 800-byte extension
// (revision 106) and, for a name query, the 6168-byte third record.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/cstring.h"
#include "host_blocks.h"

// One prepared set of records; all bytes zero but sizes, versions and links.
class CVerbatimAttributes {
public:
    explicit CVerbatimAttributes(bool withThirdRecord);  // the third record only for name queries
    CVerbatimAttributes(const CVerbatimAttributes &) = delete;
    CVerbatimAttributes &operator=(const CVerbatimAttributes &) = delete;

    CString Name() const;        // the name the host filled in (at most the field's width)
    bool IsPluginObject() const { return m_record.kind == KIND_PLUGIN_OBJECT; }  // kind 29
    Instance PluginInstance() const { return m_extension.pluginInstance; }     // for kind 29

    AttributeRecord m_record;
    AttributeExtension m_extension;
    std::vector<uint8_t> m_third;  // 6168 bytes, or empty
};
