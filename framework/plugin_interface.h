// The base of every interface object a framework plug-in offers the host:
// one per entry of the info block's interface list. Connecting checks the
// host's block and, once accepted, writes the identifier and the kind's own
// fields into it.
#pragma once

#include <cstdint>

#include "classlib/object.h"
#include "host_blocks.h"

// One interface of the plug-in (object type, scene services or auxiliary).
class CPluginInterface : public CObject {
public:
    CPluginInterface(int32_t type, int32_t version, const uint8_t *id);  // kind, revision, 8-byte identifier

    virtual int Connect(void *block) = 0;  // checks and fills the host's block; a PluginResult
    virtual void *GetBlock();              // the block of the last accepted connection, or null

    int32_t m_type;           // interface type as listed (1, 2 or 8)
    int32_t m_version;        // revision as listed
    const uint8_t *m_pId;     // the 8 identifier bytes
    void *m_pBlock = nullptr; // block of the last accepted connection

protected:
    // The checks every kind makes, in order: block and identifier present,
    // size (unsigned) at least minSize, version / 100 equal to major. When
    // they pass, the block is kept and receives the identifier; a refused
    // block is left untouched.
    int Accept(void *block, uint32_t minSize, int32_t major);
};
