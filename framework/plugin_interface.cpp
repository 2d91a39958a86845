// CPluginInterface: the connection checks shared by every interface kind.
#include "framework/plugin_interface.h"

#include <cstring>

// Holds an interface's identity and gives derived Connect methods one gate, Accept, which checks a
// host block before they fill it.
CPluginInterface::CPluginInterface(int32_t type, int32_t version, const uint8_t *id)
    : m_type(type), m_version(version), m_pId(id)
{
}

void *CPluginInterface::GetBlock()
{
    return m_pBlock;
}

int CPluginInterface::Accept(void *block, uint32_t minSize, int32_t major)
{
    if (!block || !m_pId) return PR_MISSING_BLOCK;
    BlockHead *head = static_cast<BlockHead *>(block);
    if (head->size < minSize) return PR_BLOCK_TOO_SMALL;
    if (major_revision(head->version) != major) return PR_WRONG_VERSION;
    // A refused block never gets this far, so GetBlock still returns the one accepted before it.
    m_pBlock = block;
    std::memcpy(head->identifier, m_pId, sizeof head->identifier);
    return PR_OK;
}
