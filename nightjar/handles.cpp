// Module handles: the host handles of our scene objects. A record learns
// its handle by a search of the host's list (Nightjar's host offers no other
// way); the module remembers every record of ours a search passes, so that
// touching N objects costs O(N) attribute calls in all, also when the list
// holds objects that are not ours.
#include "handles.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "misc.h"
#include "object.h"

long HDL_attribute_calls = 0;

// Every record of ours that is alive, and the host handles learned so far.
static std::unordered_set<InstanceRecord *> HDL_live;
static std::unordered_map<HostHandle, InstanceRecord *> HDL_known_handles;

void HDL_forget_handle(InstanceRecord *rec)
{
    auto known = HDL_known_handles.find(rec->hostHandle);
    if (known != HDL_known_handles.end() && known->second == rec) HDL_known_handles.erase(known);
    rec->hostHandle = 0;
}

void HDL_prepare_attributes(AttributeRecord *attributes, AttributeExtension *extension)
{
    std::memset(attributes, 0, sizeof *attributes);
    std::memset(extension, 0, sizeof *extension);
    attributes->size = sizeof *attributes;
    attributes->version = ATTRIBUTE_RECORD_VERSION_NIGHTJAR;
    attributes->extension = extension;
    extension->size = sizeof *extension;
    extension->version = ATTRIBUTE_EXTENSION_VERSION_NIGHTJAR;
}

// The live record of ours that a host object of a plug-in holds, if any.
static InstanceRecord *HDL_our_record(const AttributeRecord &attributes, const AttributeExtension &extension)
{
    if (attributes.kind != KIND_PLUGIN_OBJECT) return nullptr;
    auto *rec = static_cast<InstanceRecord *>(extension.pluginInstance);
    return HDL_live.count(rec) ? rec : nullptr;
}

// Where the last search of each list found its record: objects mostly join
// the end of the host's list, so the next search starts there and wraps
// around to the start, instead of walking the whole list every time.
static std::unordered_map<int32_t, int32_t> HDL_list_hints;

// Walks the items from..to (to < 0: to the end of the list), caching every
// record of ours it passes. Stops at rec (its position becomes the hint) or
// when the host cannot give an item's attributes (failed is set).
static bool HDL_search_items(SceneServicesBlock *scene, int32_t list, int32_t from, int32_t to, InstanceRecord *rec,
                             int32_t &hint, bool &failed)
{
    AttributeRecord attributes;
    AttributeExtension extension;
    HostHandle handle = 0;
    for (int32_t index = from; (to < 0 || index < to) && scene->fnGetListItem(list, index, &handle) == 0; index++) {
        if (HDL_known_handles.count(handle)) continue;  // one of ours, found before
        HDL_prepare_attributes(&attributes, &extension);
        HDL_attribute_calls++;
        if (scene->fnGetAttributes(handle, &attributes) != 0) {
            // The function, module and number are part of the message text.
            MSC_error("OBJ_get_moray_handle", "object", 246, "scene->fnGetAttributes failed");
            failed = true;
            return true;
        }
        InstanceRecord *found = HDL_our_record(attributes, extension);
        if (!found || found->hostHandle != 0) continue;
        found->hostHandle = handle;
        HDL_known_handles[handle] = found;
        if (found == rec) {
            hint = index + 1;
            return true;
        }
    }
    return false;
}

void HDL_add(InstanceRecord *rec)
{
    HDL_live.insert(rec);
}

void HDL_remove(InstanceRecord *rec)
{
    HDL_forget_handle(rec);
    HDL_live.erase(rec);
}

bool HDL_is_live(const InstanceRecord *rec)
{
    return HDL_live.count(const_cast<InstanceRecord *>(rec)) != 0;
}

void HDL_reset()
{
    HDL_list_hints.clear();
}

bool HDL_search(SceneServicesBlock *scene, int32_t selector, int32_t list, InstanceRecord *rec)
{
    int32_t &hint = HDL_list_hints[selector];
    const int32_t start = hint;
    bool failed = false;
    if (!HDL_search_items(scene, list, start, -1, rec, hint, failed) && start > 0)
        HDL_search_items(scene, list, 0, start, rec, hint, failed);
    return !failed && rec->hostHandle != 0;
}
