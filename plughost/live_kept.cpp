// The stand-in type of kept objects.
#include "live_kept.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "plugin_library.h"
#include "scene.h"

namespace {

// One kept object's instance: its stored data.
struct CHeld {
    // Filled by Hold; a new instance is empty until then.
    std::vector<uint8_t> m_data;
};

Instance __stdcall held_create(void *) { return new CHeld(); }

void __stdcall held_destroy(Instance instance) { delete static_cast<CHeld *>(instance); }

// Has to agree with the number of bytes held_save writes.
int32_t __stdcall held_size(Instance instance)
{
    return static_cast<int32_t>(static_cast<CHeld *>(instance)->m_data.size());
}

void __stdcall held_save(Instance instance, StreamIOFn write, HostId stream)
{
    std::vector<uint8_t> &data = static_cast<CHeld *>(instance)->m_data;
    // Empty data makes no call at all, in line with a size of 0.
    if (!data.empty()) write(stream, data.data(), static_cast<int32_t>(data.size()));
}

struct CStandIn {
    std::unique_ptr<ObjectTypeBlock> m_block = std::make_unique<ObjectTypeBlock>();
    CObjectType m_type;
};

std::map<std::pair<std::string, std::string>, std::unique_ptr<CStandIn>> &stand_ins()
{
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<CStandIn>> made;
    return made;
}

}  // namespace

const CObjectType &CKeptTypes::For(const CObjectType &real)
{
    const std::string &name = real.m_name;
    std::unique_ptr<CStandIn> &made = stand_ins()[{name, real.IdText()}];
    if (made) return made->m_type;
    made = std::make_unique<CStandIn>();
    ObjectTypeBlock &block = *made->m_block;
    // Callbacks not set below stay null: the type can be created, destroyed, measured and saved,
    // and offers nothing else.
    std::memset(&block, 0, sizeof block);
    std::memcpy(block.head.identifier, real.m_block->head.identifier, sizeof block.head.identifier);
    // A name too long for the field is cut, and the last byte stays zero from the memset; m_name
    // keeps the whole name.
    std::strncpy(block.head.typeName, name.c_str(), sizeof block.head.typeName - 1);
    block.fnCreate = reinterpret_cast<void *>(held_create);
    block.fnDestroy = held_destroy;
    block.fnSave = held_save;
    block.fnGetStreamSize = held_size;
    CObjectType &type = made->m_type;
    type.m_revision = HOST_REVISION_OBJECT_TYPE;  // fnCreate takes the block
    type.m_block = &block;
    type.m_name = name;
    type.m_pattern = name + "%d";
    return type;
}

bool CKeptTypes::IsKept(const CObjectType &type)
{
    return type.m_block->fnCreate == reinterpret_cast<void *>(held_create);
}

void CKeptTypes::Hold(CSceneObject &object, const std::vector<uint8_t> &data)
{
    static_cast<CHeld *>(object.m_instance)->m_data = data;
    object.m_loaded = true;
    object.m_stored = data;
}

// The reference points into the instance and ends with it, so copy the data before making the
// object again.
const std::vector<uint8_t> &CKeptTypes::Held(const CSceneObject &object)
{
    return static_cast<const CHeld *>(object.m_instance)->m_data;
}
