// The host services of the object-type and scene-services blocks. Each one
// checks what the plug-in passed (a null record, an unknown handle, a list
// that is not open) and answers non-zero instead of trusting it, and runs
// guarded (callback_guard.h): a failure of its own is answered non-zero too.
#include "host_services.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "callback_guard.h"
#include "current.h"
#include "host_log.h"
#include "scene.h"

CHostServices g_host;

namespace {

// The host's part of the scene-services block, up to where the plug-in's hooks begin.
constexpr int FIRST_SERVICE_WORD = static_cast<int>(offsetof(SceneServicesBlock, fnGetTransforms));
constexpr int END_SERVICE_WORDS = static_cast<int>(offsetof(SceneServicesBlock, fnSceneNotify));
// Counted in words of four bytes, the size of a function pointer in the 32-bit blocks. The end is
// exclusive: fnSceneNotify itself is the plug-in's.
constexpr int SERVICE_WORDS = (END_SERVICE_WORDS - FIRST_SERVICE_WORD) / 4;
constexpr int32_t NO_SUCH_OBJECT = PR_NO_SUCH_ITEM;

// The scene the services answer from; null outside a scene's life.
CScene *scene() { return CCurrent<CScene>::Get(); }

// Turns the instance into text at once, so that a record needs no live object later. All unknown
// instances get the same text, so two calls in a row from different unknown instances with equal
// arguments count as one repeated call.
std::string object_name(Instance instance)
{
    const CSceneObject *object = scene() ? scene()->ObjectByInstance(instance) : nullptr;
    return object ? object->m_name : "(an instance plughost does not know)";
}

// The record must be big enough for what the host writes into it.
bool record_usable(const AttributeRecord *record, const char *service)
{
    // A null record is refused without a warning; only a record that declares too small a size is
    // reported.
    if (!record) return false;
    if (record->size >= ATTRIBUTE_RECORD_SIZE) return true;
    g_log.Warn(std::string(service) + ": the attribute record says it has " +
                std::to_string(record->size) + " bytes, not " + std::to_string(ATTRIBUTE_RECORD_SIZE) +
                "; nothing was written into it");
    return false;
}

// Needs a record that record_usable has accepted, since nothing here checks its size again.
void fill_attributes(AttributeRecord *record, int32_t kind, const std::string &name,
                     int32_t selector, Instance instance)
{
    record->kind = kind;
    // A name that is too long is cut to leave room for the closing zero: one exactly as long as
    // the field loses its last character.
    const size_t n = name.size() < sizeof record->name - 1 ? name.size() : sizeof record->name - 1;
    std::memcpy(record->name, name.data(), n);
    record->name[n] = 0;
    record->listSelector = selector;
    auto *extension = static_cast<AttributeExtension *>(record->extension);
    if (!extension) return;
    // The extension only has to reach the end of pluginInstance. The cast keeps the comparison
    // signed; compared with an unsigned offset, a negative size would look huge and pass. A short
    // extension does not fail the call, as the record itself is filled by then.
    if (extension->size < static_cast<int32_t>(offsetof(AttributeExtension, pluginInstance) + 4)) {
        g_log.Warn("the attribute extension is too small for pluginInstance; it was left alone");
        return;
    }
    extension->pluginInstance = instance;
}

// Shared by the look-ups by handle and by instance, so that both describe an object alike and both
// answer a failed look-up the same way.
int32_t fill_object_attributes(const CSceneObject *object, AttributeRecord *record)
{
    if (!object) return NO_SUCH_OBJECT;
    fill_attributes(record, KIND_PLUGIN_OBJECT, object->m_name, LIST_OBJECTS, object->m_instance);
    return 0;
}

int32_t __stdcall svc_get_transforms(HostHandle handle, TransformRecord *record)
{
    return CCallbackGuard::Serve(SVC_GET_TRANSFORMS, NO_SUCH_OBJECT, [&]() -> int32_t {
        const CSceneObject *object = scene() ? scene()->ObjectByHandle(handle) : nullptr;
        if (!object || !record) return NO_SUCH_OBJECT;
        // Another version is only remarked on; the record is filled all the same.
        if (record->version != TRANSFORM_RECORD_VERSION)
            g_log.Warn("fnGetTransforms: the record's first word is " + std::to_string(record->version) +
                        ", not " + std::to_string(TRANSFORM_RECORD_VERSION));
        std::memcpy(record->scale, object->m_scale, sizeof record->scale);
        std::memcpy(record->rotate, object->m_rotate, sizeof record->rotate);
        std::memcpy(record->translate, object->m_translate, sizeof record->translate);
        return 0;
    });
}

int32_t __stdcall svc_get_attributes(HostHandle handle, AttributeRecord *record)
{
    return CCallbackGuard::Serve(SVC_GET_ATTRIBUTES, NO_SUCH_OBJECT, [&]() -> int32_t {
        // The scene is tested first, so without one the call is refused before the record is
        // looked at and no warning about its size appears.
        if (!scene() || !record_usable(record, "fnGetAttributes")) return NO_SUCH_OBJECT;
        if (const CSceneObject *object = scene()->ObjectByHandle(handle))
            return fill_object_attributes(object, record);
        // A handle may belong to an object or to a texture, and its kind is known only by which
        // look-up finds it. A texture has no plug-in instance, so null goes into the extension.
        if (const CTexture *texture = scene()->TextureByHandle(handle)) {
            fill_attributes(record, KIND_TEXTURE, texture->m_name, LIST_TEXTURES, nullptr);
            return 0;
        }
        return NO_SUCH_OBJECT;
    });
}

int32_t __stdcall svc_get_object_attributes(Instance instance, AttributeRecord *record)
{
    return CCallbackGuard::Serve(SVC_GET_OBJECT_ATTRIBUTES, NO_SUCH_OBJECT, [&]() -> int32_t {
        if (!scene() || !record_usable(record, "fnGetObjectAttributes")) return NO_SUCH_OBJECT;
        return fill_object_attributes(scene()->ObjectByInstance(instance), record);
    });
}

int32_t __stdcall svc_open_list(int32_t selector, int32_t *list)
{
    return CCallbackGuard::Serve(SVC_OPEN_LIST, NO_SUCH_OBJECT, [&]() -> int32_t {
        if (!list || !scene()) return NO_SUCH_OBJECT;
        // Refusing other selectors here is what lets svc_get_list_item treat everything that is
        // not LIST_OBJECTS as the textures.
        if (selector != LIST_OBJECTS && selector != LIST_TEXTURES) return NO_SUCH_OBJECT;
        if (g_host.m_lists.size() >= CHostServices::MAX_OPEN_LISTS) {
            g_log.Warn("fnOpenList: " + std::to_string(CHostServices::MAX_OPEN_LISTS) +
                       " lists are open and none was closed; no more are opened");
            return NO_SUCH_OBJECT;
        }
        // The number goes up with each list opened and Reset leaves it alone, so a handle kept
        // after its list was closed does not meet a newer list.
        const int32_t id = g_host.m_nextList++;
        // Only the selector is stored, not a copy of the items, so an open list costs one map
        // entry whatever the size of the scene.
        g_host.m_lists[id] = selector;
        *list = id;
        return 0;
    });
}

// The lists are read straight from the scene, which does not change while a
// plug-in call is in progress: an item costs the same in a list of any length.
int32_t __stdcall svc_get_list_item(int32_t list, int32_t index, HostHandle *handle)
{
    return CCallbackGuard::Serve(SVC_GET_LIST_ITEM, NO_SUCH_OBJECT, [&]() -> int32_t {
        const auto open = g_host.m_lists.find(list);
        if (open == g_host.m_lists.end()) {
            g_log.Warn("fnGetListItem: list " + std::to_string(list) + " is not open");
            return NO_SUCH_OBJECT;
        }
        // A negative index must be refused before the cast below, which would turn it into a huge
        // position.
        if (!handle || index < 0 || !scene()) return NO_SUCH_OBJECT;
        const size_t i = static_cast<size_t>(index);
        if (open->second == LIST_OBJECTS) {
            // The end of the list is answered 1 without a warning, and the handle is left as it
            // was. With three objects, indexes 0 to 2 answer 0 and index 3 answers 1, so a plug-in
            // can count up until it gets a non-zero answer.
            if (i >= scene()->Objects().size()) return 1;
            *handle = scene()->Objects()[i]->m_handle;
        } else {
            if (i >= scene()->Textures().size()) return 1;
            *handle = scene()->Textures()[i]->m_handle;
        }
        return 0;
    });
}

int32_t __stdcall svc_close_list(int32_t list)
{
    return CCallbackGuard::Serve(SVC_CLOSE_LIST, NO_SUCH_OBJECT, [&]() -> int32_t {
        // erase returns how many entries went, 1 or 0, so closing a list twice gets the warning
        // the second time.
        if (g_host.m_lists.erase(list)) return 0;
        g_log.Warn("fnCloseList: list " + std::to_string(list) + " is not open");
        return NO_SUCH_OBJECT;
    });
}

int32_t __stdcall svc_invalidate(int32_t a, int32_t b)
{
    return CCallbackGuard::Serve(SVC_INVALIDATE, NO_SUCH_OBJECT, [&]() -> int32_t {
        // This service is given no instance, so the object's name stays empty.
        g_host.Record(CServiceCall{OFFSET_INVALIDATE, "", a, b});
        return 0;
    });
}

// The buffer works both ways: the name in it is what the dialog first shows, and the chosen name
// is written over it. It must hold BROWSE_FILE_BUFFER bytes, the size the dialog is told. False
// means that the user cancelled or the dialog failed.
bool browse_interactively(char *buffer)
{
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = BROWSE_FILE_BUFFER;
    dialog.Flags = OFN_HIDEREADONLY;
    return GetOpenFileNameA(&dialog) != 0;
}

// Answers from the value set on the command line, else from the scene's; a name
// that does not fit the plug-in's buffer is refused rather than cut.
int32_t __stdcall svc_browse_file(int32_t a, char *buffer, int32_t b)
{
    return CCallbackGuard::Serve(SVC_BROWSE_FILE, NO_SUCH_OBJECT, [&]() -> int32_t {
        CBrowseRequest request;
        request.m_a = a;
        request.m_b = b;
        // The name on entry has to be taken before an answer overwrites the buffer. The bounded
        // length keeps the read inside the buffer even when the plug-in left no closing zero.
        if (buffer) request.m_current.assign(buffer, strnlen(buffer, BROWSE_FILE_BUFFER - 1));
        // The command line's answer wins over the scene's. When neither is set, the reference
        // below still binds to m_browseAnswer, but the test after it keeps that from being used.
        const bool fromScene = !g_host.m_hasBrowseAnswer && scene() && scene()->m_hasBrowse;
        const std::string &answer = fromScene ? scene()->m_browse : g_host.m_browseAnswer;
        if (buffer && (g_host.m_hasBrowseAnswer || fromScene)) {
            // The closing zero has to fit too: a name of 511 characters fills the 512 bytes
            // exactly, and one of 512 is refused. A refused answer does not fall back to the
            // dialog.
            if (answer.size() < static_cast<size_t>(BROWSE_FILE_BUFFER)) {
                std::memcpy(buffer, answer.c_str(), answer.size() + 1);
                request.m_answered = true;
            } else {
                g_log.Warn("fnBrowseFile: the answer is longer than the plug-in's 512-byte buffer; refused");
            }
        } else if (buffer && g_host.m_interactive) {
            request.m_answered = browse_interactively(buffer);
        }
        // Read back from the buffer because a name chosen in the dialog exists only there.
        // m_answered is set only where the buffer is not null.
        if (request.m_answered) request.m_answer.assign(buffer, strnlen(buffer, BROWSE_FILE_BUFFER - 1));
        g_host.Record(request);
        // The request is recorded whether or not it was answered; 1 tells the plug-in that no name
        // was given.
        return request.m_answered ? 0 : 1;
    });
}

void record_call(int offset, Instance instance, int32_t a, int32_t b)
{
    g_host.Record(CServiceCall{offset, object_name(instance), a, b});
}

int32_t __stdcall svc_host_service148(Instance instance, int32_t a, int32_t b)
{
    return CCallbackGuard::Serve(SVC_HOST_SERVICE148, NO_SUCH_OBJECT, [&]() -> int32_t {
        record_call(OFFSET_HOST_SERVICE148, instance, a, b);
        return 0;
    });
}

int32_t __stdcall svc_host_service164(Instance instance, int32_t a)
{
    return CCallbackGuard::Serve(SVC_HOST_SERVICE164, NO_SUCH_OBJECT, [&]() -> int32_t {
        // This service has no second argument; the fixed 0 keeps Repeats comparing only what the
        // plug-in passed.
        record_call(OFFSET_HOST_SERVICE164, instance, a, 0);
        return 0;
    });
}

int32_t __stdcall svc_host_service168(Instance instance, int32_t a, int32_t b)
{
    return CCallbackGuard::Serve(SVC_HOST_SERVICE168, NO_SUCH_OBJECT, [&]() -> int32_t {
        record_call(OFFSET_HOST_SERVICE168, instance, a, b);
        return 0;
    });
}

int32_t __stdcall svc_object_changed(Instance instance, int32_t code)
{
    return CCallbackGuard::Serve(SVC_OBJECT_CHANGED, NO_SUCH_OBJECT, [&]() -> int32_t {
        record_call(OFFSET_OBJECT_CHANGED, instance, code, 0);
        return 0;
    });
}

// A word of the host's service area that has no meaning here. Its arguments
// are unknown, so it takes none: a call is recorded and answered 0.
template <int Offset>
int32_t __stdcall svc_unnamed()
{
    // These words have no HostService value, so the call goes through Run and is counted by its
    // offset in m_unnamedCalls instead of through Serve.
    return CCallbackGuard::Run("a scene service", NO_SUCH_OBJECT, [&]() -> int32_t {
        ++g_log.m_unnamedCalls[Offset];
        g_log.Warn("a plug-in called the scene service at offset " + std::to_string(Offset) +
                    ", which plughost does not provide; answered 0");
        return 0;
    });
}

// A service gets no context that could tell which word was called, so each word needs a function
// of its own. The index sequence makes one per word: I = 0 gives the function for
// FIRST_SERVICE_WORD, I = 1 the one for FIRST_SERVICE_WORD + 4, and so on.
template <size_t... I>
std::array<void *, sizeof...(I)> unnamed_services(std::index_sequence<I...>)
{
    return {{reinterpret_cast<void *>(&svc_unnamed<FIRST_SERVICE_WORD + 4 * static_cast<int>(I)>)...}};
}

// Writes by offset because these words are reached by position rather than by a field name.
void put_word(void *block, int offset, void *value)
{
    std::memcpy(static_cast<uint8_t *>(block) + offset, &value, sizeof value);
}

}  // namespace

// Sets only the host's own words; the rest of the block stays as the caller prepared it.
void CHostServices::FillObjectTypeBlock(ObjectTypeBlock *block) const
{
    block->fnHostService148 = svc_host_service148;
    block->fnGetObjectAttributes = svc_get_object_attributes;
    block->fnHostService164 = svc_host_service164;
    block->fnHostService168 = svc_host_service168;
    block->fnObjectChanged = svc_object_changed;
}

void CHostServices::FillSceneBlock(SceneServicesBlock *block) const
{
    static const auto unnamed = unnamed_services(std::make_index_sequence<SERVICE_WORDS>());
    // This must come before the named services, which then replace their own words. The other way
    // round, the recording functions would overwrite them. The loop stops before fnSceneNotify, so
    // the plug-in's hooks are not touched.
    for (int i = 0; i < SERVICE_WORDS; ++i) put_word(block, FIRST_SERVICE_WORD + 4 * i, unnamed[i]);
    block->fnGetTransforms = svc_get_transforms;
    block->fnGetAttributes = svc_get_attributes;
    block->fnOpenList = svc_open_list;
    block->fnGetListItem = svc_get_list_item;
    block->fnCloseList = svc_close_list;
    block->fnInvalidate = svc_invalidate;
    block->fnBrowseFile = svc_browse_file;
}

void CHostServices::Record(const CServiceCall &call)
{
    ++m_notices;
    // Only the newest record is compared, which keeps the order of calls visible: the calls A, A,
    // B, A become three records, made 2, 1 and 1 times.
    const bool repeated = !m_calls.empty() && m_calls.back().Repeats(call);
    // Counted before the limit is looked at, so that a call for which no record can be kept still
    // enters the totals per object.
    if (call.m_offset == OFFSET_OBJECT_CHANGED) CountObjectChange(call, repeated);
    if (repeated) {
        ++m_calls.back().m_times;
        return;
    }
    if (m_calls.size() >= MAX_RECORDED_CALLS) {
        // Room is made from what was reported already (the last one stays:
        // it may be repeated still); with none, the call is only counted.
        const uint64_t listed = m_listed > m_dropped ? m_listed - m_dropped : 0;
        // Takes all reported records but the newest in one go. With 10000 records, m_dropped at
        // 2000 and m_listed at 12000, 10000 are reported and 9999 go; the new call then makes two,
        // and m_dropped becomes 11999.
        const size_t drop = static_cast<size_t>(std::min<uint64_t>(listed, m_calls.size() - 1));
        if (!drop) {
            ++m_unrecorded;
            return;
        }
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(drop));
        // Must grow by exactly what was erased, since m_calls[i] carries the number m_dropped + i
        // and Listed is given such numbers.
        m_dropped += drop;
    }
    m_calls.push_back(call);
}

// Keeps one total for each pair of object name and code. A repeated call skips the map and uses
// the index in m_lastObjectChange.
void CHostServices::CountObjectChange(const CServiceCall &call, bool repeated)
{
    if (!repeated) {
        const auto key = std::make_pair(call.m_object, call.m_a);
        const auto found = m_objectChangeAt.find(key);
        if (found != m_objectChangeAt.end()) {
            m_lastObjectChange = found->second;
        } else {
            if (m_objectChanges.size() >= MAX_RECORDED_CALLS) {  // --stats still counts it
                // SIZE_MAX lies past every index, so repeats of a pair that found no room end at
                // the test below instead of being added to another pair.
                m_lastObjectChange = SIZE_MAX;
                return;
            }
            m_lastObjectChange = m_objectChanges.size();
            m_objectChangeAt[key] = m_lastObjectChange;
            // Starts at 0 because the last line of the method adds this call, as it does for a
            // known pair.
            m_objectChanges.push_back(CObjectChange{call.m_object, call.m_a, 0});
        }
    } else if (m_lastObjectChange >= m_objectChanges.size()) {
        return;
    }
    ++m_objectChanges[m_lastObjectChange].m_calls;
}

void CHostServices::Record(const CBrowseRequest &request)
{
    ++m_notices;
    if (m_browseRequests.size() < MAX_RECORDED_CALLS) m_browseRequests.push_back(request);
    else ++m_unrecorded;
}

// The answers set on the command line and m_interactive are settings, not records, and are kept.
// m_objectChangeAt holds indexes into m_objectChanges, so the two must be cleared together.
void CHostServices::Reset()
{
    m_calls.clear();
    m_browseRequests.clear();
    m_lists.clear();
    m_notices = 0;
    m_unrecorded = 0;
    m_dropped = 0;
    m_listed = 0;
    m_objectChanges.clear();
    m_objectChangeAt.clear();
    m_lastObjectChange = SIZE_MAX;
}
