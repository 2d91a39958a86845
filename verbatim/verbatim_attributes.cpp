// CVerbatimAttributes: the records in the revision Verbatim speaks.
#include "verbatim_attributes.h"

#include <cstring>

// Both records are zeroed before sizes, versions and links go in. The links point into this object
// itself.
CVerbatimAttributes::CVerbatimAttributes(bool withThirdRecord)
{
    std::memset(&m_record, 0, sizeof m_record);
    std::memset(&m_extension, 0, sizeof m_extension);
    m_record.size = sizeof m_record;
    m_record.version = ATTRIBUTE_RECORD_VERSION_VERBATIM;
    m_record.extension = &m_extension;
    m_extension.size = sizeof m_extension;
    m_extension.version = ATTRIBUTE_EXTENSION_VERSION_VERBATIM;
    // Leaves thirdRecord null from the memset.
    if (!withThirdRecord) return;
    m_third.assign(THIRD_RECORD_SIZE, 0);
    const int32_t head[2] = {THIRD_RECORD_SIZE, THIRD_RECORD_VERSION};
    std::memcpy(m_third.data(), head, sizeof head);
    // Valid only while m_third is not resized.
    m_record.thirdRecord = m_third.data();
}

// The length is bounded, so a name filling the whole field without a terminator is still read
// correctly.
CString CVerbatimAttributes::Name() const
{
    return CString(m_record.name, static_cast<int>(strnlen(m_record.name, sizeof m_record.name)));
}
