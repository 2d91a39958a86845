// The scene and the requests that reach plug-in objects through it.
#include "scene.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "callback_guard.h"
#include "current.h"
#include "host_error.h"
#include "host_log.h"
#include "nightjar_scripts.h"
#include "number_rule.h"
#include "plugin_library.h"

// Tells the plug-ins that fnLoad's streamIO returns the bytes it delivered,
// so that a string whose stored length runs past the data is not read as
// padding (HOST_STREAM_REPORTS_EXPORT).
extern "C" __declspec(dllexport) const int32_t streamIOReportsDelivered = 1;

namespace {

// Handles are never reused within a run, so that a plug-in that kept the
// handle of a removed object cannot reach another one with it.
HostHandle g_nextHandle = 0x1000;
constexpr size_t MAX_NAME = 127;  // what AttributeRecord.name holds

// The stored data of the fnLoad or fnSave in progress; its address is the streamID.
struct CStream {
    const CSceneObject *m_object;
    const std::vector<uint8_t> *m_source;  // fnLoad
    std::vector<uint8_t> *m_sink;          // fnSave
    // Bytes of m_source already delivered. It never passes the size of the data, so the
    // subtraction in stream_read cannot wrap. fnSave's stream leaves it at 0, since bytes are only
    // appended there.
    size_t m_position;
    bool m_overrun;
};

// The stream of the request in progress, when streamIO may be called with its id.
CStream *stream_for(HostId id, void *buffer, int32_t count)
{
    // The id is only compared with the address of the stream in progress and never dereferenced,
    // so a streamID kept from an earlier request is turned away without being touched.
    CStream *stream = CCurrent<CStream>::Get();
    if (!stream || id != stream) {
        g_log.Warn("streamIO was called outside its fnLoad or fnSave, or with another streamID; ignored");
        return nullptr;
    }
    if (count < 0) g_log.Warn("streamIO was asked for " + std::to_string(count) + " bytes; ignored");
    // A count of 0 or a null buffer ends here without a message. A stream comes back only with
    // count above 0, which is what lets both callers cast count to size_t.
    return count > 0 && buffer ? stream : nullptr;
}

// fnLoad's streamIO: the next bytes of the stored data; reading past its end
// gives zeros. Returns the bytes it delivered from the data (the export
// streamIOReportsDelivered tells the plug-ins so; the modeller's returns nothing).
int32_t __stdcall stream_read(HostId id, void *buffer, int32_t count)
{
    if (CCallbackGuard::Failed()) {
        // Refused, but as zeros, so that the plug-in reads nothing left over.
        if (buffer && count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
        return 0;
    }
    return CCallbackGuard::Serve(SVC_STREAM_IO, 0, [&] {
        CStream *current = stream_for(id, buffer, count);
        if (!current) return 0;
        CStream &stream = *current;
        const size_t wanted = static_cast<size_t>(count);
        // With 10 bytes stored and 8 already read, a request for 4 has left = 2 and n = 2: two
        // bytes are copied, two zeros follow, m_position becomes 10, m_overrun is set and 2 is
        // returned. m_overrun stays set for the rest of the load, so LoadObject sees it however
        // many reads follow.
        const size_t left = stream.m_source->size() - stream.m_position;
        const size_t n = wanted < left ? wanted : left;
        std::memcpy(buffer, stream.m_source->data() + stream.m_position, n);
        std::memset(static_cast<uint8_t *>(buffer) + n, 0, wanted - n);
        stream.m_position += n;
        stream.m_overrun |= n < wanted;
        return static_cast<int32_t>(n);
    });
}

// fnSave's streamIO: appends the bytes, no more than one object may keep.
void __stdcall stream_write(HostId id, void *buffer, int32_t count)
{
    CCallbackGuard::Serve(SVC_STREAM_IO, [&] {
        CStream *stream = stream_for(id, buffer, count);
        if (!stream) return;
        // The room left is computed by subtraction, which cannot wrap because this test keeps the
        // sink at or below MAX_STORED_DATA. Nothing of a refused block is appended.
        if (static_cast<size_t>(count) > MAX_STORED_DATA - stream->m_sink->size())
            throw CHostError(stream->m_object->Describe() + " saved more than " + std::to_string(MAX_STORED_DATA) +
                             " bytes, the most plughost keeps for one object");
        const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
        stream->m_sink->insert(stream->m_sink->end(), bytes, bytes + count);
    });
}

// Doubles each '%' so that FormatName takes a type's name literally. The type name "50% Box"
// becomes "50%% Box%d", which for number 1 gives "50% Box1" and, once made an identifier,
// "_50__Box1".
std::string escape_percent(const std::string &text)
{
    std::string out;
    for (char c : text) out += c == '%' ? "%%" : std::string(1, c);
    return out;
}

}  // namespace

std::string CSceneObject::Describe() const
{
    return "object " + m_name + " (type " + m_type->m_name + ")";
}

CScene::CScene(const CPluginSet &plugins) : m_plugins(plugins) {}

CScene::~CScene()
{
    // Done in the body, while all members are still alive: m_current, the last member, is
    // destroyed only afterwards, so this is still the scene in use while the plug-ins are notified
    // and their instances destroyed.
    RemoveAll();
}

CTexture &CScene::AddTexture(const std::string &name, const std::string &pov)
{
    if (!IsIdentifier(name)) throw CHostError("texture name \"" + name + "\" is not a POV-Ray identifier");
    // The insert both tests and reserves the name. m_names is shared with the objects, so a
    // texture and an object cannot have the same name either.
    if (!m_names.insert(name).second) throw CHostError("two textures or objects are named " + name);
    auto texture = std::make_unique<CTexture>();
    texture->m_handle = g_nextHandle++;
    texture->m_name = name;
    texture->m_pov = pov;
    // The plain pointer stays valid when m_textures grows, because the vector moves its unique_ptr
    // elements and not the textures they own. m_byHandle and m_byInstance rely on the same for
    // objects.
    m_textureByHandle[texture->m_handle] = texture.get();
    m_textures.push_back(std::move(texture));
    return *m_textures.back();
}

std::string CScene::NewName(const CObjectType &type)
{
    // The counter goes on from the last number tried for this type, so the number of a removed
    // object is not handed out again before Clear. With the pattern "Box%d", a counter at 1 and
    // Box2 already taken by a named object, the result is Box3. The name is not reserved here;
    // AddObject does that.
    int &counter = m_counters[&type];
    for (;;) {
        ++counter;
        std::string name = FormatName(type.m_pattern, counter);
        // Reached when the pattern is unusable, for instance a plain "Box" without a conversion:
        // the name is then built from the type's own name and the number.
        if (name.empty()) name = FormatName(escape_percent(type.m_name) + "%d", counter);
        if (name.empty()) name = "Object" + std::to_string(counter);
        if (!m_names.count(name)) return name;
    }
}

CSceneObject &CScene::AddObject(const CObjectType &type, const CSceneObject &prototype)
{
    auto object = std::make_unique<CSceneObject>(prototype);
    if (object->m_name.empty()) object->m_name = NewName(type);
    if (!IsIdentifier(object->m_name))
        throw CHostError("object name \"" + object->m_name + "\" is not a POV-Ray identifier");
    if (m_names.count(object->m_name)) throw CHostError("two objects or textures are named " + object->m_name);
    // The copy brings along whatever the prototype held, so handle, type, instance and state are
    // set anew here; an instance pointer carried over would belong to another object. The name
    // checks above throw before the scene has been changed.
    object->m_handle = g_nextHandle++;
    object->m_type = &type;
    object->m_instance = nullptr;
    object->m_state = 0;
    CSceneObject &added = *object;
    // Name, handle and list entry are in place before Create, so a request the plug-in makes from
    // within fnCreate can already find the object by its handle.
    m_names.insert(added.m_name);
    m_byHandle[added.m_handle] = &added;
    m_objects.push_back(std::move(object));
    try {
        Create(added);
    } catch (...) {
        // Undoes the three registrations. m_byInstance needs no cleaning, since Create fills it
        // only as its last step, and the handle is not given back to g_nextHandle.
        m_byHandle.erase(added.m_handle);
        m_names.erase(added.m_name);
        m_objects.pop_back();
        throw;
    }
    return added;
}

void CScene::Create(CSceneObject &object)
{
    Instance instance;
    {
        CPluginCall call("fnCreate", &object.m_name, object.m_type);
        instance = object.m_type->Create();
    }
    // One instance must belong to one object: a second entry would make ObjectByInstance ambiguous
    // and have fnDestroy called twice on it. m_instance is set only after this test, so a refused
    // instance is never passed to fnDestroy.
    if (!instance || m_byInstance.count(instance))
        throw CHostError(instance ? object.Describe() + ": fnCreate returned an instance another object already has"
                                  : object.Describe() + ": the plug-in made no object (fnCreate returned null)");
    object.m_instance = instance;
    m_byInstance[instance] = &object;
}

void CScene::Destroy(CSceneObject &object)
{
    // The notice goes out while handle and instance still lead to the object, so a plug-in can
    // look it up one last time. The name and the list entry are left to the caller: RemoveAll
    // drops both, Remake keeps both.
    m_plugins.SceneNotify(object.m_handle, SCENE_NOTIFY_REMOVED);
    // m_instance is null when an earlier Remake failed in Create; such an object is only notified
    // about and unregistered.
    if (object.m_instance && object.m_type->m_block->fnDestroy) {
        CPluginCall call("fnDestroy", &object.m_name, object.m_type);
        object.m_type->m_block->fnDestroy(object.m_instance);
    }
    m_byHandle.erase(object.m_handle);
    m_byInstance.erase(object.m_instance);
    object.m_instance = nullptr;
}

void CScene::Remake(CSceneObject &object, const CObjectType &type)
{
    // Must come before m_type changes, because the old instance has to be destroyed by the type
    // that made it. If Create throws below, the object stays in the list under its new handle with
    // a null instance.
    Destroy(object);
    object.m_type = &type;
    object.m_state = 0;
    object.m_handle = g_nextHandle++;
    m_byHandle[object.m_handle] = &object;
    Create(object);
}

void CScene::InitObject(CSceneObject &object)
{
    if (!object.m_type->m_block->fnInit) return;
    CPluginCall call("fnInit", &object.m_name, object.m_type);
    object.m_type->m_block->fnInit(object.m_instance);
}

void CScene::LoadObject(CSceneObject &object, const std::vector<uint8_t> &data)
{
    const LoadFn load = object.m_type->m_block->fnLoad;
    if (!load) throw CHostError(object.Describe() + " has stored data, but its type has no fnLoad");
    object.m_loaded = true;
    object.m_stored = data;
    // The address of this local is both the current stream and the streamID given to the plug-in,
    // which is the pair stream_for compares. The inner block ends the current stream as soon as
    // fnLoad returns.
    CStream stream{&object, &data, nullptr, 0, false};
    {
        CCurrent<CStream> current(stream);
        CPluginCall call("fnLoad", &object.m_name, object.m_type);
        // The cast is needed because stream_read returns a count while StreamIOFn returns nothing,
        // as stream_write, passed without a cast, shows.
        load(object.m_instance, reinterpret_cast<StreamIOFn>(stream_read), &stream, 0);
    }
    CCallbackGuard::Check();
    // An overrun leaves m_position at the end of the data, so the two cases exclude each other.
    // Both are only warnings: the object stays loaded.
    if (stream.m_overrun)
        g_log.Warn(object.Describe() + " read past the end of its stored data (" + std::to_string(data.size()) +
                   " bytes); it was given zeros");
    else if (stream.m_position < data.size())
        g_log.Warn(object.Describe() + " read only " + std::to_string(stream.m_position) + " of its " +
                   std::to_string(data.size()) + " bytes of stored data");
}

void CScene::ChangeState(CSceneObject &object, uint32_t bit, bool on)
{
    const ChangeStateFn change = object.m_type->m_block->fnChangeState;
    if (!change) return;
    CPluginCall call("fnChangeState", &object.m_name, object.m_type);
    // The type gets a mask of the bits to keep and the bits to set: clearing bit 8 passes
    // 0xFFFFFFF7 and 0, setting it passes 0xFFFFFFF7 and 8. The state recorded is the plug-in's
    // answer, not one worked out here.
    object.m_state = change(object.m_instance, ~bit, on ? bit : 0);
}

void CScene::SetDeclare(CSceneObject &object, bool declare)
{
    // Recorded here as well as sent to the plug-in, so the flag holds even for a type without
    // fnChangeState.
    object.m_declare = declare;
    ChangeState(object, STATE_DECLARE, declare);
}

void CScene::ClearPrinted()
{
    for (const auto &object : m_objects) ChangeState(*object, STATE_PRINTED, false);
}

int32_t CScene::ChangeValue(CSceneObject &object, int32_t id, double value)
{
    const ValueChangedFn changed = object.m_type->m_block->fnValueChanged;
    if (!changed)
        throw CHostError(object.Describe() + ": its type has no fnValueChanged, so control values cannot be set");
    Notify(object, NOTIFY_CURRENT);
    int32_t result;
    {
        CPluginCall call("fnValueChanged", &object.m_name, object.m_type);
        result = changed(object.m_instance, id, value);
    }
    Notify(object, NOTIFY_NOT_CURRENT);
    return result;
}

namespace {

std::string controls_text(const std::vector<CControlRecord> &controls)
{
    std::string text;
    for (const CControlRecord &c : controls) {
        text += "\n  " + std::to_string(c.m_id) + " " + c.m_type + (c.m_label.empty() ? "" : " \"" + c.m_label + "\"");
        if (c.m_isNumber)
            text += " (number field, " + CNumberRule::Text(c.m_min, c.m_decimals) + " to " +
                    CNumberRule::Text(c.m_max, c.m_decimals) + ")";
    }
    // The leading space completes the caller's "its controls:", giving "its controls: none".
    return text.empty() ? " none" : text;
}

}  // namespace

int32_t CScene::SetNumber(CSceneObject &object, int32_t id, double value, const std::string &what)
{
    std::vector<CControlRecord> controls;
    const GetControlInfoFn info = object.m_type->m_block->fnGetControlInfo;
    // When the type has no library or no fnGetControlInfo, or its controls cannot be listed, the
    // value goes to ChangeValue unchanged and the id is not checked here.
    if (object.m_type->m_library && info &&
        CNightjarScripts::Controls(*object.m_type->m_library, object.m_instance, controls)) {
        ControlInfoRecord field = {};
        int32_t result;
        {
            CPluginCall call("fnGetControlInfo", &object.m_name, object.m_type);
            result = info(object.m_instance, id, &field);
        }
        if (result != 1)
            throw CHostError(what + ": " + object.Describe() + " has no number field " + std::to_string(id) +
                             "; its controls:" + controls_text(controls));
        const double kept = CNumberRule::Kept(field, value);
        if (CNumberRule::Moved(value, kept)) {
            const int decimals = CNumberRule::Decimals(field);
            char typed[32];
            // Fifteen significant digits show 0.1 as "0.1" and not with the rounding tail of its
            // binary form.
            std::snprintf(typed, sizeof typed, "%.15g", value);
            g_log.Warn(what + ": " + typed + " kept within " + CNumberRule::Text(field.minimum, decimals) + " to " +
                       CNumberRule::Text(field.maximum, decimals) + " in steps of " +
                       CNumberRule::Text(std::pow(10.0, -decimals), decimals) + ", as the number field keeps it: " +
                       CNumberRule::Text(kept, decimals));
        }
        value = kept;
    }
    return ChangeValue(object, id, value);
}

void CScene::Notify(const CSceneObject &object, int32_t event)
{
    const NotifyFn notify = object.m_type->m_block->fnNotify;
    if (!notify) return;
    CPluginCall call("fnNotify", &object.m_name, object.m_type);
    notify(object.m_instance, event);
}

std::vector<uint8_t> CScene::SaveObject(const CSceneObject &object)
{
    const ObjectTypeBlock &block = *object.m_type->m_block;
    std::vector<uint8_t> data;
    if (!block.fnSave) return data;
    // -1 stands for a type without fnGetStreamSize. A negative answer from the plug-in throws
    // below, so after fnSave a negative value can only mean that.
    int32_t announced = -1;
    if (block.fnGetStreamSize) {
        CPluginCall call("fnGetStreamSize", &object.m_name, object.m_type);
        announced = block.fnGetStreamSize(object.m_instance);
        if (announced < 0 || static_cast<size_t>(announced) > MAX_STORED_DATA)
            throw CHostError(object.Describe() + ": fnGetStreamSize gave " + std::to_string(announced) +
                             " bytes" + (announced < 0 ? "" : ", more than plughost keeps for one object (" +
                                                                   std::to_string(MAX_STORED_DATA) + ")") +
                             "; the scene was not saved");
        data.reserve(static_cast<size_t>(announced));
    }
    CStream stream{&object, nullptr, &data, 0, false};
    {
        CCurrent<CStream> current(stream);
        CPluginCall call("fnSave", &object.m_name, object.m_type);
        block.fnSave(object.m_instance, stream_write, &stream);
    }
    // Comes before the length is compared, so that a failure inside stream_write is not reported
    // as a mere mismatch of lengths.
    CCallbackGuard::Check();
    if (announced < 0)
        g_log.Warn("type " + object.m_type->m_name + " has no fnGetStreamSize: its stored data was not checked");
    else if (data.size() != static_cast<size_t>(announced))
        throw CHostError(object.Describe() + ": fnGetStreamSize announced " + std::to_string(announced) +
                         " bytes but fnSave wrote " + std::to_string(data.size()) + "; the scene was not saved");
    return data;
}

// Newest first, each object told about, destroyed and taken out of the
// scene before the next, so that no plug-in finds a destroyed instance.
void CScene::RemoveAll()
{
    while (!m_objects.empty()) {
        CSceneObject &object = *m_objects.back();
        Destroy(object);
        // The name must go before pop_back, which frees the object that holds it.
        m_names.erase(object.m_name);
        m_objects.pop_back();
    }
}

void CScene::Clear()
{
    // Runs before the textures are dropped, so plug-ins told of the removals can still find them.
    // g_nextHandle is not reset: handles from before stay unused after the scene is loaded again.
    RemoveAll();
    m_textures.clear();
    m_textureByHandle.clear();
    m_names.clear();
    m_counters.clear();
    m_camera = CCamera();
    m_hasBrowse = false;
    m_browse.clear();
}

CSceneObject *CScene::FindObject(const std::string &name) const
{
    for (const auto &object : m_objects)
        if (object->m_name == name) return object.get();
    return nullptr;
}

CTexture *CScene::FindTexture(const std::string &name) const
{
    for (const auto &texture : m_textures)
        if (texture->m_name == name) return texture.get();
    return nullptr;
}

CSceneObject *CScene::ObjectByHandle(HostHandle handle) const
{
    const auto found = m_byHandle.find(handle);
    return found == m_byHandle.end() ? nullptr : found->second;
}

CTexture *CScene::TextureByHandle(HostHandle handle) const
{
    const auto found = m_textureByHandle.find(handle);
    return found == m_textureByHandle.end() ? nullptr : found->second;
}

CSceneObject *CScene::ObjectByInstance(Instance instance) const
{
    const auto found = m_byInstance.find(instance);
    return found == m_byInstance.end() ? nullptr : found->second;
}

std::string CScene::FormatName(const std::string &pattern, int number)
{
    std::string name;
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < pattern.size() && std::strchr("-+ 0#", pattern[end])) ++end;
        const size_t width = end;
        while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
        // Only flags, a width of at most two digits and an integer conversion get through; "%s",
        // "%ld", "%.3d" and "%100d" all make the pattern unusable. The snprintf below thus reads
        // exactly the one int it is given.
        if (end - width > 2 || end >= pattern.size() || !std::strchr("diuxXo", pattern[end])) return "";
        if (++conversions > 1) return "";
        char text[48];
        // For "Box%03d" and 7, the piece "%03d" gives "007" and the name becomes Box007. Setting i
        // to end then lets the loop go on after the conversion letter.
        std::snprintf(text, sizeof text, (pattern.substr(i, end - i) + pattern[end]).c_str(), number);
        name += text;
        i = end;
    }
    // A pattern without a number would give the same name every time, and NewName could never get
    // past one already taken.
    if (conversions != 1) return "";
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    // A name made of a number alone, such as "12", becomes "_12". The cut to MAX_NAME comes last
    // so that it counts this added character too.
    if (std::isdigit(static_cast<unsigned char>(name[0]))) name.insert(0, 1, '_');
    return name.substr(0, MAX_NAME);
}

bool CScene::IsIdentifier(const std::string &name)
{
    // The empty test comes first because name[0] is read after it. The casts to unsigned char are
    // needed since the character tests are undefined for negative values, which a plain char above
    // 127 can have.
    if (name.empty() || name.size() > MAX_NAME || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}
