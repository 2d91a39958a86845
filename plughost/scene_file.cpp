// Reading and writing scene files.
#include "scene_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <set>

#include "box_report.h"
#include "host_error.h"
#include "host_log.h"
#include "nightjar_scripts.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

using json = nlohmann::ordered_json;

// Turns JSON text into a filled scene and a live scene back into JSON text. Loading goes in
// stages: the text is parsed with repeated keys refused, the browse answer, camera and textures go
// into the scene, all object entries are checked into specs, and then the objects are created from
// those specs. Textures have to be in place before the object entries are read, because a texture
// name is looked up among them. Mistakes in the file are thrown as CHostError with the path of the
// value at fault. Saving asks each object for its stored data and watches the script error count
// in CBoxReport to decide whether that data can be used.
const char *const FORMAT = "plughost-scene-1";
// A character's position here is its six-bit value: Encode indexes the table and Decode searches
// it, so changing the order would make data in existing scene files decode to other bytes.
const char *const BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Where in the file a value is, for messages.
class CPlace {
public:
    CPlace(const std::string &source, std::string path) : m_source(source), m_path(std::move(path)) {}
    // Steps are chained from the top place: "objects", 0, "scale", 1 gives "objects[0].scale[1]".
    // The dot is left out while the path is empty, so a top-level key stands alone.
    CPlace operator[](const std::string &key) const { return {m_source, m_path + (m_path.empty() ? "" : ".") + key}; }
    CPlace operator[](size_t index) const { return {m_source, m_path + "[" + std::to_string(index) + "]"}; }
    [[noreturn]] void Fail(const std::string &what) const { throw CHostError(Text() + what); }
    // "scene.json: objects[0]: ", for a message about this place.
    std::string Text() const { return m_source + ": " + (m_path.empty() ? "" : m_path + ": "); }

private:
    // Held by reference, and passed on to the places made from this one, so the source name must
    // outlive them all.
    const std::string &m_source;
    std::string m_path;
};

// Gives null when the key is absent. A key present with a JSON null still gives a pointer, so an
// explicit null fails the later type check instead of counting as left out. The pointer is into
// the object and holds only while that is unchanged.
const json *member(const json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string text(const json &value, const CPlace &place)
{
    if (!value.is_string()) place.Fail("expected a text");
    return value.get<std::string>();
}

double number(const json &value, const CPlace &place)
{
    if (!value.is_number()) place.Fail("expected a number");
    return value.get<double>();
}

void triple(const json &value, const CPlace &place, double out[3])
{
    if (!value.is_array() || value.size() != 3) place.Fail("expected an array of three numbers");
    for (size_t i = 0; i < 3; ++i) out[i] = number(value[i], place[i]);
}

const json &array(const json &value, const CPlace &place)
{
    if (!value.is_array()) place.Fail("expected an array");
    return value;
}

// Runs before the members of an object are looked up: it establishes that the value is an object,
// and it refuses unknown names so that a misspelt optional field is reported, not silently
// ignored.
void check_keys(const json &object, const CPlace &place, std::initializer_list<const char *> known)
{
    if (!object.is_object()) place.Fail("expected an object ({ ... })");
    for (const auto &item : object.items()) {
        bool found = false;
        for (const char *key : known) found |= item.key() == key;
        if (!found) place.Fail("unknown field \"" + item.key() + "\"");
    }
}

// One object as the file describes it, checked before anything is created.
struct CObjectSpec {
    const CObjectType *m_type = nullptr;
    CSceneObject m_prototype;
    // Kept apart from m_data because a stored block may have zero bytes: such an object is still
    // loaded, while one without the field is initialised.
    bool m_hasData = false;
    std::vector<uint8_t> m_data;
    // Control id and value in the order of the file, which ordered_json preserves; Load applies
    // them in that order.
    std::vector<std::pair<int32_t, double>> m_values;
};

// Only reads the scene, to find the plug-in type and check the texture name, and adds nothing to
// it. Fields left out keep the defaults of the CSceneObject prototype.
CObjectSpec read_object(const json &entry, const CPlace &place, const CScene &scene)
{
    check_keys(entry, place,
               {"type", "id", "name", "scale", "rotate", "translate", "texture", "declare", "values", "data"});
    CObjectSpec spec;
    const json *type = member(entry, "type");
    const json *id = member(entry, "id");
    // Either field is enough to go on; the one left out is passed to FindType as an empty text.
    if (!type && !id) place.Fail("an object needs a \"type\"");
    try {
        spec.m_type = &scene.Plugins().FindType(type ? text(*type, place["type"]) : "",
                                                id ? text(*id, place["id"]) : "");
    } catch (const CHostError &error) {
        place.Fail(error.what());
    }
    CSceneObject &object = spec.m_prototype;
    if (const json *name = member(entry, "name")) object.m_name = text(*name, place["name"]);
    if (const json *v = member(entry, "scale")) triple(*v, place["scale"], object.m_scale);
    if (const json *v = member(entry, "rotate")) triple(*v, place["rotate"], object.m_rotate);
    if (const json *v = member(entry, "translate")) triple(*v, place["translate"], object.m_translate);
    if (const json *texture = member(entry, "texture")) {
        object.m_texture = text(*texture, place["texture"]);
        if (!scene.FindTexture(object.m_texture))
            place["texture"].Fail("no texture \"" + object.m_texture + "\" among the scene's textures");
    }
    if (const json *declare = member(entry, "declare")) {
        if (!declare->is_boolean()) place["declare"].Fail("expected true or false");
        object.m_declare = declare->get<bool>();
    }
    if (const json *values = member(entry, "values")) {
        if (!values->is_object()) place["values"].Fail("expected an object of control id: value");
        for (const auto &item : values->items()) {
            char *end = nullptr;
            const long control = std::strtol(item.key().c_str(), &end, 10);
            if (item.key().empty() || *end) place["values"].Fail("\"" + item.key() + "\" is not a control id");
            spec.m_values.emplace_back(static_cast<int32_t>(control), number(item.value(), place["values"][item.key()]));
        }
    }
    if (const json *data = member(entry, "data")) {
        size_t badAt = 0;
        // badAt counts from zero, while the message counts characters from one.
        if (!CSceneFile::Decode(text(*data, place["data"]), spec.m_data, badAt))
            place["data"].Fail("not valid base64 (at character " + std::to_string(badAt + 1) + ")");
        spec.m_hasData = true;
    }
    return spec;
}

void read_camera(const json &entry, const CPlace &place, CCamera &camera)
{
    check_keys(entry, place, {"location", "look_at", "angle"});
    const json *location = member(entry, "location");
    const json *lookAt = member(entry, "look_at");
    if (!location || !lookAt) place.Fail("a camera needs \"location\" and \"look_at\"");
    triple(*location, place["location"], camera.m_location);
    triple(*lookAt, place["look_at"], camera.m_lookAt);
    if (const json *angle = member(entry, "angle")) camera.m_angle = number(*angle, place["angle"]);
    // Tested even when the file gives no angle, so the value already in the camera must pass too.
    // Both ends are excluded: 0 and 180 are refused.
    if (!(camera.m_angle > 0 && camera.m_angle < 180)) place["angle"].Fail("expected an angle between 0 and 180");
    // Set last, so a camera refused above is not marked as present, although its location may
    // already have been written.
    camera.m_set = true;
}

// A scripted object writes the texture of its own texture control (what the
// modeller's user picks in its panel); the host's texture field does not
// reach it, and the object would render in the magenta of "no texture".
void warn_script_texture(const CSceneObject &object, const CPlace &place)
{
    // The library pointer is tested before it is dereferenced, so a type without a library gets no
    // warning. The warning does not stop the load.
    if (object.m_texture.empty() || !object.m_type->m_library || !CNightjarScripts::Reports(*object.m_type->m_library))
        return;
    g_log.Warn(place["texture"].Text() + object.m_name + " (type " + object.m_type->m_name +
               ") is a scripted object, which writes the texture chosen with its panel's texture control, so \"" +
               object.m_texture + "\" does not reach it; choose it there: plughost panel SCENE " + object.m_name +
               " click:Texture 'dialog:Select Texture' select:3=" + object.m_texture + " click:OK -o SCENE");
}

// The object's stored data from fnSave. When a script error occurred while it
// was saved, what it wrote may be cut short or wrong: an object that came
// from stored data keeps that data, so that the scene is never damaged
// silently (the command fails on the error all the same).
std::vector<uint8_t> saved_data(CScene &scene, const CSceneObject &object)
{
    // The count is compared with its value after the save: 2 before and 3 after means that this
    // save raised a script error, whatever happened earlier.
    const int errors = CBoxReport::ScriptErrors();
    std::vector<uint8_t> data;
    try {
        data = scene.SaveObject(object);
    } catch (const CHostError &) {
        // A failure without a new script error, or in an object with no older data, goes to the
        // caller. Otherwise execution continues with data empty, passes both tests below, and ends
        // by returning m_stored.
        if (CBoxReport::ScriptErrors() == errors || !object.m_loaded) throw;
    }
    if (CBoxReport::ScriptErrors() == errors) return data;
    if (!object.m_loaded) {
        g_log.Warn(object.Describe() + ": a script error during " + CBoxReport::LastErrorDuring() +
                   "; its stored data is what the save wrote, and it is new, so "
                   "there is no older data to keep");
        return data;
    }
    g_log.Warn(object.Describe() + ": a script error during " + CBoxReport::LastErrorDuring() +
               "; it keeps the stored data it was loaded with (" + std::to_string(object.m_stored.size()) + " bytes)");
    return object.m_stored;
}


// JSON has no infinity or NaN (they would be written as null, which no
// scene file may hold): a scene holding one is not saved.
double finite(double v, const std::string &what)
{
    // The throw leaves Save before any text is returned, so the caller has no partial scene to
    // write.
    if (!std::isfinite(v)) throw CHostError(what + " is not a finite number; the scene was not saved");
    return v;
}

json triple_json(const double v[3], const std::string &what)
{
    return json::array({finite(v[0], what), finite(v[1], what), finite(v[2], what)});
}

// Puts arrays of numbers ([1.0, 2.0, 3.0]) on one line, as a person writes
// them; text inside strings is left alone.
std::string compact(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c;
        if (inString) {
            // Copies the character after a backslash along with it, so an escaped quote does not
            // end the string and a bracket later in the text is not taken for an array.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '[') continue;
        const size_t end = text.find(']', i);
        // Leaves the array as it is when anything but numbers comes before the first closing
        // bracket, as with an array of objects, or when it is empty. The opening bracket is
        // already written, and the loop goes on inside, so number arrays nested deeper are still
        // found.
        if (end == std::string::npos ||
            text.find_first_not_of("0123456789+-.eE, \n", i + 1) < end || end == text.find_first_not_of(" \n", i + 1))
            continue;
        std::string numbers;
        // Drops the indentation and puts one blank after each comma: 1.0, 2.0 and 3.0 on three
        // lines become "1.0, 2.0, 3.0".
        for (size_t k = i + 1; k < end; ++k)
            if (text[k] != ' ' && text[k] != '\n') numbers += text[k] == ',' ? ", " : std::string(1, text[k]);
        out += numbers + "]";
        // The closing bracket was written just above, so the loop resumes after it.
        i = end;
    }
    return out;
}

// Refuses a key that appears twice in one object, naming where (the
// parser would keep one of the two without a word). It follows the parse
// as a path of the places open, in the form CPlace gives them.
class CDuplicateKeys {
public:
    explicit CDuplicateKeys(const std::string &source) : m_source(source) {}
    // Called by the parser for each event. Returning true keeps the value, so the parsed result is
    // not filtered; a repeated key leaves by exception.
    bool operator()(int, json::parse_event_t event, json &parsed)
    {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            // Must come before the push: the new object or array is itself a value of the place
            // around it and takes an index there.
            Enter();
            m_open.push_back({event == json::parse_event_t::array_start, 0, "", {}});
            break;
        case json::parse_event_t::key: {
            COpen &object = m_open.back();
            object.m_key = parsed.get<std::string>();
            // The path stops short of the innermost object, whose current key is the repeated one.
            // For a second "101" in the values of the second object, the open places give
            // "objects[1].values: " and the message then names "101".
            if (!object.m_keys.insert(object.m_key).second)
                throw CHostError(m_source + ": " + Path(m_open.size() - 1) + "the key \"" + object.m_key +
                                 "\" appears twice");
            break;
        }
        case json::parse_event_t::value: Enter(); break;
        case json::parse_event_t::object_end:
        // The parent's index was already advanced when this place opened, so closing only pops.
        case json::parse_event_t::array_end: m_open.pop_back(); break;
        }
        return true;
    }

private:
    struct COpen {
        bool m_array;
        size_t m_next;          // an array's next index
        std::string m_key;      // an object's key being read
        std::set<std::string> m_keys;
    };
    // A value begins: in an array, it takes the next index.
    void Enter()
    {
        if (!m_open.empty() && m_open.back().m_array) ++m_open.back().m_next;
    }
    // "objects[1].values: " for the places open below depth.
    std::string Path(size_t depth) const
    {
        std::string path;
        for (size_t i = 0; i < depth; ++i) {
            const COpen &open = m_open[i];
            // m_next was advanced when the element began, so the current index is one less: 2
            // while the second element is read gives "[1]".
            if (open.m_array) path += "[" + std::to_string(open.m_next - 1) + "]";
            else path += (path.empty() ? "" : ".") + open.m_key;
        }
        return path.empty() ? "" : path + ": ";
    }

    const std::string &m_source;
    std::vector<COpen> m_open;
};

}  // namespace

void CSceneFile::Load(const std::string &source_text, const std::string &source, CScene &scene)
{
    json root;
    try {
        root = json::parse(source_text, CDuplicateKeys(source));
    } catch (const json::exception &error) {
        std::string what = error.what();
        const size_t bracket = what.find("] ");
        // The library's messages start with a bracketed tag such as
        // "[json.exception.parse_error.101] "; the text after it is what a user needs.
        throw CHostError(source + ": not valid JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2)));
    }
    const CPlace top(source, "");
    check_keys(root, top, {"format", "browse", "camera", "textures", "objects"});
    // The format may be left out, but one that is given must match exactly.
    if (const json *format = member(root, "format"))
        if (text(*format, top["format"]) != FORMAT) top["format"].Fail(std::string("expected \"") + FORMAT + "\"");
    if (const json *browse = member(root, "browse")) {
        scene.m_browse = text(*browse, top["browse"]);
        scene.m_hasBrowse = true;
    }
    if (const json *camera = member(root, "camera")) read_camera(*camera, top["camera"], scene.m_camera);
    if (const json *textures = member(root, "textures")) {
        const json &list = array(*textures, top["textures"]);
        for (size_t i = 0; i < list.size(); ++i) {
            const CPlace place = top["textures"][i];
            check_keys(list[i], place, {"name", "pov"});
            const json *name = member(list[i], "name");
            const json *pov = member(list[i], "pov");
            if (!name || !pov) place.Fail("a texture needs \"name\" and \"pov\"");
            try {
                scene.AddTexture(text(*name, place["name"]), text(*pov, place["pov"]));
            } catch (const CHostError &error) {
                place.Fail(error.what());
            }
        }
    }
    // All entries are checked before the first object is created, so a mistake in the last entry
    // is reported before any plug-in is asked to make an object. The browse answer, camera and
    // textures are already in the scene by then.
    std::vector<CObjectSpec> specs;
    if (const json *objects = member(root, "objects")) {
        const json &list = array(*objects, top["objects"]);
        for (size_t i = 0; i < list.size(); ++i) specs.push_back(read_object(list[i], top["objects"][i], scene));
    }
    // The specs stand in file order, so i is also the entry's index in "objects" for the messages
    // below.
    for (size_t i = 0; i < specs.size(); ++i) {
        const CObjectSpec &spec = specs[i];
        try {
            CSceneObject &object = scene.AddObject(*spec.m_type, spec.m_prototype);
            if (spec.m_hasData)
                scene.LoadObject(object, spec.m_data);
            else
                scene.InitObject(object);
            scene.SetDeclare(object, spec.m_prototype.m_declare);
            warn_script_texture(object, top["objects"][i]);
            // Applied after the init or load, so an object with both "data" and "values" starts
            // from its data and is then changed.
            for (const auto &value : spec.m_values)
                scene.SetNumber(object, value.first, value.second, "values." + std::to_string(value.first));
        } catch (const CHostError &error) {
            top["objects"][i].Fail(error.what());
        }
    }
}

// Throws instead of returning text when a number is not finite or an object cannot be saved. The
// blocks are appended to, not cleared, and may hold the objects before the failing one. Values are
// not written as a field of their own.
std::string CSceneFile::Save(CScene &scene, std::vector<std::pair<std::string, std::vector<uint8_t>>> *blocks)
{
    json root;
    root["format"] = FORMAT;
    if (scene.m_hasBrowse) root["browse"] = scene.m_browse;
    if (scene.m_camera.m_set)
        root["camera"] = {{"location", triple_json(scene.m_camera.m_location, "the camera's location")},
                          {"look_at", triple_json(scene.m_camera.m_lookAt, "the camera's look_at")},
                          {"angle", finite(scene.m_camera.m_angle, "the camera's angle")}};
    // Made an array explicitly: a default json is null, and a scene without textures would be
    // written as null, which Load refuses.
    json textures = json::array();
    for (const auto &texture : scene.Textures()) textures.push_back({{"name", texture->m_name}, {"pov", texture->m_pov}});
    root["textures"] = textures;
    json objects = json::array();
    for (const auto &object : scene.Objects()) {
        json entry;
        entry["type"] = object->m_type->m_name;
        // The id is added only where the type name alone would not single out one type on loading.
        if (scene.Plugins().NameIsAmbiguous(object->m_type->m_name)) entry["id"] = object->m_type->IdText();
        entry["name"] = object->m_name;
        const std::string what = "object " + object->m_name + ": ";
        entry["scale"] = triple_json(object->m_scale, what + "scale");
        entry["rotate"] = triple_json(object->m_rotate, what + "rotate");
        entry["translate"] = triple_json(object->m_translate, what + "translate");
        // Left out when empty, because Load looks up any texture name it finds in the file.
        if (!object->m_texture.empty()) entry["texture"] = object->m_texture;
        if (object->m_declare) entry["declare"] = true;
        const std::vector<uint8_t> data = saved_data(scene, *object);
        // Written even for zero bytes, so the object is loaded next time and not initialised as
        // new.
        entry["data"] = Encode(data);
        if (blocks) blocks->emplace_back(object->m_name, data);
        objects.push_back(std::move(entry));
    }
    root["objects"] = std::move(objects);
    return compact(root.dump(2)) + "\n";
}

std::string CSceneFile::Encode(const std::vector<uint8_t> &data)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = data.size() - i < 3 ? data.size() - i : 3;
        uint32_t word = static_cast<uint32_t>(data[i]) << 16;
        if (n > 1) word |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (n > 2) word |= data[i + 2];
        // A group of n bytes needs n + 1 digits, and "=" fills the rest. The single byte 0x01
        // makes the word 0x010000, whose digits are 0 and 16, giving "AQ==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? BASE64[(word >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Blanks and line breaks are allowed anywhere (a hand-written file may wrap
// long data); padding only at the end, and the length a multiple of four.
bool CSceneFile::Decode(const std::string &text, std::vector<uint8_t> &data, size_t &badAt)
{
    data.clear();
    uint32_t word = 0;
    int have = 0, padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        // strchr also finds the terminating zero of the table, so a zero character has to be ruled
        // out first or it would pass as digit 64.
        const char *digit = c ? std::strchr(BASE64, c) : nullptr;
        badAt = i;
        // Padding counts only from the third place of a group, since one byte already takes two
        // digits. The shift keeps the digits read so far in their places in the word.
        if (c == '=' && have >= 2) {
            ++padding;
            word <<= 6;
        } else if (!digit || padding) {
            return false;
        } else {
            word = (word << 6) | static_cast<uint32_t>(digit - BASE64);
        }
        if (++have < 4) continue;
        const uint8_t bytes[3] = {static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word)};
        // One "=" leaves two bytes and two leave one.
        data.insert(data.end(), bytes, bytes + 3 - padding);
        word = 0;
        have = 0;
        // Any non-zero padding makes a later digit fail, and a later "=" fails because have is
        // back at 0.
        if (padding) padding = 3;  // nothing may follow a padded group
    }
    badAt = text.size();
    // A group left incomplete is an error too, reported at the end of the text; empty or blank
    // text decodes to no bytes.
    return have == 0;
}
