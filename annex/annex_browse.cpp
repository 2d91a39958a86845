// CAnnexObject::BrowseWithHost: the host's browser works in a 512-byte
// buffer that holds the current name on the way in and the chosen one on
// the way out.
#include <cstring>

#include "annex_object.h"

bool CAnnexObject::BrowseWithHost(CString &result)
{
    if (!m_pSceneBlock || !m_pSceneBlock->fnBrowseFile) return false;
    char buffer[BROWSE_FILE_BUFFER] = {};
    // A name that does not fit is not cut (that could name another file):
    // the browser then starts without one.
    if (m_strFileName.GetLength() < BROWSE_FILE_BUFFER)
        std::memcpy(buffer, m_strFileName.GetString(), static_cast<size_t>(m_strFileName.GetLength()) + 1);
    if (m_pSceneBlock->fnBrowseFile(BROWSE_FILE_A, buffer, BROWSE_FILE_B) != 0) return false;
    // The host may fill the whole buffer: the name ends at the last byte at most.
    result = CString(buffer, static_cast<int>(strnlen(buffer, sizeof buffer)));
    return true;
}
