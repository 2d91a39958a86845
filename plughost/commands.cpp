// The commands: info, new, save, export, views, render, roundtrip.
#include "commands.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <sstream>

#include "geometry.h"
#include "host_error.h"
#include "host_services.h"
#include "plugin_library.h"
#include "pov_export.h"
#include "scene.h"
#include "scene_file.h"
#include "views.h"

namespace {

const char *const USAGE =
    "usage: plughost [options] COMMAND ...\n"
    "commands:\n"
    "  info                    the plug-ins, their interfaces and object types\n"
    "  new SCENE TYPE...       a scene with one new object of each type (by name or identifier);\n"
    "                          with --count N, N of each, in a grid\n"
    "  save SCENE [-o FILE]    load a scene and save it again (after --value changes)\n"
    "  export SCENE [-o FILE]  the scene as POV-Ray text (default: SCENE with .pov)\n"
    "  views SCENE [-o FILE]   top, front, side and three-quarter views as SVG (default: SCENE with\n"
    "                          .views.svg); a FILE ending in .png, or --png, gives a PNG\n"
    "  render SCENE [-o FILE]  export and render with POV-Ray (on Linux: scripts/plughost render)\n"
    "  roundtrip SCENE         save, load, save: the stored data must come back unchanged\n"
    "options:\n"
    "  --plugins DIR           plug-in folder (default: the folder of plughost.exe)\n"
    "  --browse FILE           what fnBrowseFile answers (default: the scene's \"browse\", else it refuses)\n"
    "  --value [OBJECT:]ID=V   after loading, set numeric control ID of OBJECT (default: of every\n"
    "                          object) to V through fnValueChanged; may be repeated\n"
    "  --interactive           leave message boxes to the user (default: print them and close them)\n"
    "  --png                   views: also write a PNG\n"
    "  --width N, --height N   picture size: the export's camera shape, render's picture (640 x 480)\n"
    "  --force                 new: replace an existing scene file\n"
    "  --count N               new: N objects of each type (1 to 100000), laid out in a grid\n"
    "  --stats                 at the end, how often each host service was called\n"
    "  -o FILE                 where the command writes\n";

struct CValueSetting {
    std::string m_object;  // empty: every object
    int32_t m_id = 0;
    double m_value = 0;
};

struct COptions {
    std::string m_command;
    std::vector<std::string> m_arguments;
    std::string m_plugins;
    std::string m_output;
    bool m_interactive = false;
    bool m_png = false;
    bool m_force = false;
    bool m_hasBrowse = false;
    std::string m_browse;
    std::vector<CValueSetting> m_values;
    int m_width = 640;
    int m_height = 480;
    int m_count = 0;  // new: objects of each type; 0: one, in a row
    bool m_stats = false;
};

// A mistake on the command line: the usage follows the message.
class CUsageError : public CHostError {
public:
    using CHostError::CHostError;
};

int picture_size(const std::string &text)
{
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < 16 || n > 8192) throw CUsageError("a picture size must be 16 to 8192, not " + text);
    return static_cast<int>(n);
}

constexpr long MAX_COUNT = 100000;     // new --count: ten times the largest scenes we measure
constexpr size_t LISTED_OBJECTS = 20;  // new and the redraw report name no more than these

int object_count(const std::string &text)
{
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < 1 || n > MAX_COUNT)
        throw CUsageError("--count must be 1 to " + std::to_string(MAX_COUNT) + ", not " + text);
    return static_cast<int>(n);
}

CValueSetting value_setting(const std::string &text)
{
    CValueSetting setting;
    const size_t equals = text.find('=');
    const size_t colon = text.rfind(':', equals);
    std::string id = text.substr(0, equals);
    if (colon != std::string::npos && equals != std::string::npos) {
        setting.m_object = text.substr(0, colon);
        id = text.substr(colon + 1, equals - colon - 1);
    }
    char *idEnd = nullptr, *valueEnd = nullptr;
    const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    setting.m_id = static_cast<int32_t>(std::strtol(id.c_str(), &idEnd, 10));
    setting.m_value = std::strtod(value.c_str(), &valueEnd);
    if (id.empty() || *idEnd || value.empty() || *valueEnd)
        throw CUsageError("--value wants [OBJECT:]ID=VALUE, such as 101=0.5 or Box1:101=0.5, not " + text);
    return setting;
}

struct COptionSpec {
    const char *m_name;
    bool m_takesValue;
    void (*m_apply)(COptions &, const std::string &);
};

const COptionSpec kOptions[] = {
    {"--plugins", true, [](COptions &o, const std::string &v) { o.m_plugins = v; }},
    {"-o", true, [](COptions &o, const std::string &v) { o.m_output = v; }},
    {"--output", true, [](COptions &o, const std::string &v) { o.m_output = v; }},
    {"--browse", true, [](COptions &o, const std::string &v) { o.m_hasBrowse = true, o.m_browse = v; }},
    {"--value", true, [](COptions &o, const std::string &v) { o.m_values.push_back(value_setting(v)); }},
    {"--width", true, [](COptions &o, const std::string &v) { o.m_width = picture_size(v); }},
    {"--height", true, [](COptions &o, const std::string &v) { o.m_height = picture_size(v); }},
    {"--count", true, [](COptions &o, const std::string &v) { o.m_count = object_count(v); }},
    {"--stats", false, [](COptions &o, const std::string &) { o.m_stats = true; }},
    {"--interactive", false, [](COptions &o, const std::string &) { o.m_interactive = true; }},
    {"--png", false, [](COptions &o, const std::string &) { o.m_png = true; }},
    {"--force", false, [](COptions &o, const std::string &) { o.m_force = true; }},
};

COptions parse(const std::vector<std::string> &args)
{
    COptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const auto spec = std::find_if(std::begin(kOptions), std::end(kOptions),
                                           [&](const COptionSpec &s) { return arg == s.m_name; });
            if (spec == std::end(kOptions)) throw CUsageError("unknown option " + arg);
            if (spec->m_takesValue && i + 1 >= args.size()) throw CUsageError(arg + " needs a value");
            spec->m_apply(options, spec->m_takesValue ? args[++i] : std::string());
        } else if (options.m_command.empty()) {
            options.m_command = arg;
        } else {
            options.m_arguments.push_back(arg);
        }
    }
    return options;
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CHostError("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &data)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(data.data(), static_cast<std::streamsize>(data.size())) || !file.flush())
        throw CHostError("cannot write " + path);
}

std::string replace_extension(const std::string &path, const std::string &extension)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether text ends with end (given in lower case), in any case.
bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && lower(text.substr(text.size() - end.size())) == end;
}

bool is_folder(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string hex_bytes(const std::vector<uint8_t> &data, size_t from, size_t count)
{
    std::string text;
    char byte[4];
    for (size_t i = from; i < data.size() && i < from + count; ++i) {
        std::snprintf(byte, sizeof byte, "%02x ", data[i]);
        text += byte;
    }
    return text.empty() ? "(end)" : text;
}

// One command's run: the plug-ins loaded, and the scene when it has one.
class CRun {
public:
    CRun(const COptions &options, std::ostream &out, std::ostream &err) : m_options(options), m_out(out)
    {
        g_host.Reset();
        g_host.m_err = &err;
        g_host.m_interactive = options.m_interactive;
        g_host.m_hasBrowseAnswer = options.m_hasBrowse;
        g_host.m_browseAnswer = options.m_browse;
        m_plugins.LoadFolder(options.m_plugins.empty() ? CPluginSet::DefaultFolder() : options.m_plugins);
    }

    ~CRun() { g_host.m_err = nullptr; }

    int Info();
    int New();
    int Save();
    int Export();
    int Views();
    int Render();
    int Roundtrip();

    void WarnFailedLoads()
    {
        for (const CLoadFailure &failure : m_plugins.m_failures)
            g_host.Warn(failure.m_file + " " + failure.m_reason);
    }

    void WarnOpenLists()
    {
        if (g_host.OpenLists())
            g_host.Warn(std::to_string(g_host.OpenLists()) +
                        " object list(s) were opened with fnOpenList and never closed");
    }

private:
    std::unique_ptr<CScene> LoadScene(const std::string &path)
    {
        auto scene = std::make_unique<CScene>(m_plugins);
        CSceneFile::Load(read_file(path), path, *scene);
        ApplyValues(*scene);
        return scene;
    }

    void ApplyValues(CScene &scene)
    {
        for (const CValueSetting &setting : m_options.m_values) {
            if (!setting.m_object.empty() && !scene.FindObject(setting.m_object))
                throw CHostError("--value: the scene has no object " + setting.m_object);
            for (const auto &object : scene.Objects())
                if (setting.m_object.empty() || object->m_name == setting.m_object)
                    scene.ChangeValue(*object, setting.m_id, setting.m_value);
        }
    }

    const std::string &Scene() const { return m_options.m_arguments.at(0); }
    std::string Output(const std::string &extension) const
    {
        return m_options.m_output.empty() ? replace_extension(Scene(), extension) : m_options.m_output;
    }

    void InfoLibrary(const CPluginLibrary &library);
    void InfoInterface(const CPluginLibrary &library, const CInterfaceReport &report);
    void Layout(CScene &scene, size_t columns);

    const COptions &m_options;
    std::ostream &m_out;
    CPluginSet m_plugins;
};

const char *interface_label(int32_t type)
{
    switch (type) {
    case IT_OBJECT_TYPE: return "object type";
    case IT_SCENE_SERVICES: return "scene services";
    case IT_AUXILIARY: return "auxiliary";
    default: return "interface type";
    }
}

const char *result_meaning(int32_t result)
{
    switch (result) {
    case PR_MISSING_BLOCK: return "missing block";
    case PR_WRONG_VERSION: return "wrong major version";
    case PR_BLOCK_TOO_SMALL: return "block too small";
    case PR_BAD_INDEX: return "index out of range";
    default: return "refused";
    }
}

// The operations a type supplies, by the names of their block fields.
std::string operations(const ObjectTypeBlock &block)
{
    const struct {
        size_t offset;
        const char *name;
    } fields[] = {
        {offsetof(ObjectTypeBlock, fnInit), "fnInit"},
        {offsetof(ObjectTypeBlock, fnLoad), "fnLoad"},
        {offsetof(ObjectTypeBlock, fnSave), "fnSave"},
        {offsetof(ObjectTypeBlock, fnGetStreamSize), "fnGetStreamSize"},
        {offsetof(ObjectTypeBlock, fnCopy), "fnCopy"},
        {offsetof(ObjectTypeBlock, fnDestroy), "fnDestroy"},
        {offsetof(ObjectTypeBlock, fnPrint), "fnPrint"},
        {offsetof(ObjectTypeBlock, fnPostPrint), "fnPostPrint"},
        {offsetof(ObjectTypeBlock, fnChangeState), "fnChangeState"},
        {offsetof(ObjectTypeBlock, fnBuildLazyWireframe), "fnBuildLazyWireframe"},
        {offsetof(ObjectTypeBlock, fnBuildMesh), "fnBuildMesh"},
        {offsetof(ObjectTypeBlock, fnGetTextureName), "fnGetTextureName"},
        {offsetof(ObjectTypeBlock, fnGetDialog), "fnGetDialog"},
        {offsetof(ObjectTypeBlock, fnGetControlInfo), "fnGetControlInfo"},
        {offsetof(ObjectTypeBlock, fnValueChanged), "fnValueChanged"},
        {offsetof(ObjectTypeBlock, fnCreatePanel), "fnCreatePanel"},
        {offsetof(ObjectTypeBlock, fnNotify), "fnNotify"},
        {offsetof(ObjectTypeBlock, fnGetBitmap), "fnGetBitmap"},
    };
    std::string text;
    for (const auto &field : fields) {
        void *word;
        std::memcpy(&word, reinterpret_cast<const uint8_t *>(&block) + field.offset, sizeof word);
        if (word) text += std::string(text.empty() ? "" : " ") + field.name;
    }
    return text.empty() ? "(none)" : text;
}

std::string hooks(const SceneServicesBlock &block)
{
    std::string text;
    auto add = [&](const void *hook, const std::string &name) {
        if (hook) text += (text.empty() ? "" : " ") + name;
    };
    add(reinterpret_cast<const void *>(block.fnSceneNotify), "fnSceneNotify");
    add(reinterpret_cast<const void *>(block.fnExportPhase), "fnExportPhase");
    add(block.hook652, "hook652");
    for (int i = 0; i < 9; ++i) add(block.fnSceneHook[i], "fnSceneHook" + std::to_string(656 + 4 * i));
    add(block.fnSceneHook692, "fnSceneHook692");
    add(block.fnSceneHook696, "fnSceneHook696");
    return text.empty() ? "(none)" : text;
}

void CRun::InfoInterface(const CPluginLibrary &library, const CInterfaceReport &report)
{
    m_out << "  [" << report.m_index << "] " << interface_label(report.m_type)
          << (report.m_type == IT_OBJECT_TYPE || report.m_type == IT_SCENE_SERVICES || report.m_type == IT_AUXILIARY
                  ? ""
                  : " " + std::to_string(report.m_type))
          << ", revision " << report.m_version << ": ";
    if (!report.m_asked) {
        m_out << report.m_note << "\n";
        return;
    }
    if (report.m_result != 0) {
        m_out << "refused (" << report.m_result << ": " << result_meaning(report.m_result) << ")"
              << (report.m_note.empty() ? "" : "; " + report.m_note) << "\n";
        return;
    }
    m_out << "connected" << (report.m_note.empty() ? "" : "; warning: " + report.m_note) << "\n";
    if (report.m_type == IT_OBJECT_TYPE) {
        const auto type = std::find_if(library.m_types.begin(), library.m_types.end(),
                                       [&](const auto &t) { return t->m_index == report.m_index; });
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%08x", static_cast<unsigned>((*type)->m_block->head.typeFlags));
        m_out << "      type \"" << (*type)->m_name << "\"  id " << (*type)->IdText() << "  names \""
              << (*type)->m_pattern << "\"  flags " << flags << "\n      fnCreate "
              << ((*type)->CreateTakesArgument() ? "with the block as argument" : "without argument") << "; "
              << operations(*(*type)->m_block) << "\n";
    } else if (report.m_type == IT_SCENE_SERVICES) {
        const auto &block = *static_cast<const SceneServicesBlock *>(report.m_block);
        m_out << "      id " << CPluginLibrary::HexId(block.identifier) << "  hooks: " << hooks(block) << "\n";
    } else {
        const auto &block = *static_cast<const AuxiliaryBlock *>(report.m_block);
        m_out << "      id " << CPluginLibrary::HexId(block.identifier) << "  bound to object type "
              << CPluginLibrary::HexId(block.objectTypeIdentifier) << "\n";
    }
}

void CRun::InfoLibrary(const CPluginLibrary &library)
{
    const PluginInfo &info = *library.Info();
    m_out << library.FileName() << ": " << CPluginLibrary::Field(info.name, sizeof info.name) << " (info block "
          << info.infoVersion << ", " << info.interfaceCount << " interface"
          << (info.interfaceCount == 1 ? "" : "s") << ")\n";
    const struct {
        const char *label;
        const char *field;
        size_t width;
    } texts[] = {{"description", info.description, sizeof info.description},
                 {"copyright", info.copyright, sizeof info.copyright},
                 {"e-mail", info.email, sizeof info.email},
                 {"web", info.url, sizeof info.url}};
    for (const auto &t : texts) {
        const std::string value = CPluginLibrary::Field(t.field, t.width);
        if (!value.empty()) m_out << "  " << t.label << ": " << value << "\n";
    }
    // Nightjar takes its scripts from beside the host's program, not from the
    // plug-in folder: say where, since the two often differ here.
    if (lower(library.FileName()) == "nightjar.dll") {
        const std::string scripts = CPluginSet::DefaultFolder() + "\\Plugins";
        m_out << "  scripts: " << scripts << " (the Plugins folder beside plughost.exe, whatever --plugins says)"
              << (is_folder(scripts) ? "" : "; it does not exist, so Nightjar finds no scripts") << "\n";
    }
    for (const CInterfaceReport &report : library.m_interfaces) InfoInterface(library, report);
}

int CRun::Info()
{
    m_out << "plug-in folder: " << m_plugins.m_folder << "\n";
    m_out << "program folder: " << CPluginSet::DefaultFolder() << "\n";
    for (const auto &library : m_plugins.m_libraries) InfoLibrary(*library);
    for (const CLoadFailure &failure : m_plugins.m_failures) m_out << failure.m_file << ": " << failure.m_reason << "\n";
    const size_t types = m_plugins.Types().size();
    m_out << types << " object type" << (types == 1 ? "" : "s") << " from " << m_plugins.m_libraries.size()
          << " plug-in" << (m_plugins.m_libraries.size() == 1 ? "" : "s");
    if (!m_plugins.m_failures.empty()) m_out << "; " << m_plugins.m_failures.size() << " file(s) not used";
    m_out << "\n";
    return 0;
}

// Puts new objects in rows of the given length, side by side along X a gap
// apart, the rows one behind the other along +Y, so that the views show each
// one. New objects of one type are alike: each type's extent is asked for once.
void CRun::Layout(CScene &scene, size_t columns)
{
    const auto &objects = scene.Objects();
    if (objects.size() < 2) return;
    std::map<const CObjectType *, CBox> extents;
    CBox all;
    for (const auto &object : objects) {
        auto found = extents.find(object->m_type);
        if (found == extents.end())
            found = extents.emplace(object->m_type, CGeometry::Extent(CGeometry::Bounds(*object))).first;
        all.Add(found->second);
    }
    const double widest = std::accumulate(extents.begin(), extents.end(), 0.0, [](double w, const auto &e) {
        return std::max(w, e.second.m_max.x - e.second.m_min.x);
    });
    const double gap = std::max(widest * 0.5, 0.5);
    const double depth = all.m_max.y - all.m_min.y;
    const double rowPitch = depth + std::max(depth * 0.5, 0.5);
    double cursor = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const CBox &box = extents[objects[i]->m_type];
        if (i % columns == 0) cursor = 0;
        objects[i]->m_translate[0] = cursor - box.m_min.x;
        objects[i]->m_translate[1] = static_cast<double>(i / columns) * rowPitch;
        cursor += box.m_max.x - box.m_min.x + gap;
    }
}

const CObjectType &type_by_argument(const CPluginSet &plugins, const std::string &argument)
{
    const bool looksLikeId = argument.size() == 16 && std::all_of(argument.begin(), argument.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c));
                             });
    const auto types = plugins.Types();
    const bool isName = std::any_of(types.begin(), types.end(), [&](const CObjectType *t) { return t->m_name == argument; });
    return looksLikeId && !isName ? plugins.FindType("", argument) : plugins.FindType(argument, "");
}

int CRun::New()
{
    const std::string &path = Scene();
    if (!m_options.m_force && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw CHostError(path + " exists already (--force replaces it)");
    CScene scene(m_plugins);
    std::vector<const CObjectType *> types;
    for (size_t i = 1; i < m_options.m_arguments.size(); ++i)
        types.push_back(&type_by_argument(m_plugins, m_options.m_arguments[i]));
    const int count = m_options.m_count ? m_options.m_count : 1;
    for (const CObjectType *type : types)
        for (int i = 0; i < count; ++i) {
            CSceneObject &object = scene.AddObject(*type, CSceneObject());
            scene.InitObject(object);
            scene.SetDeclare(object, false);
        }
    const size_t total = scene.Objects().size();
    Layout(scene, m_options.m_count ? static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(total)))) : total);
    ApplyValues(scene);
    write_file(path, CSceneFile::Save(scene));
    m_out << "new: wrote " << path << " with " << total << " object" << (total == 1 ? "" : "s") << "\n";
    for (size_t i = 0; i < total && i < LISTED_OBJECTS; ++i)
        m_out << "  " << scene.Objects()[i]->m_name << " (" << scene.Objects()[i]->m_type->m_name << ")\n";
    if (total > LISTED_OBJECTS) m_out << "  ... and " << total - LISTED_OBJECTS << " more\n";
    return 0;
}

int CRun::Save()
{
    auto scene = LoadScene(Scene());
    const std::string path = m_options.m_output.empty() ? Scene() : m_options.m_output;
    write_file(path, CSceneFile::Save(*scene));
    m_out << "save: wrote " << path << " with " << scene->Objects().size() << " objects\n";
    return 0;
}

int CRun::Export()
{
    auto scene = LoadScene(Scene());
    CExportOptions options;
    options.m_source = Scene();
    options.m_width = m_options.m_width;
    options.m_height = m_options.m_height;
    const std::string path = Output(".pov");
    write_file(path, CPovExporter::Export(*scene, options));
    m_out << "export: wrote " << path << " (" << scene->Objects().size() << " objects)\n";
    return 0;
}

int CRun::Views()
{
    auto scene = LoadScene(Scene());
    std::vector<CObjectGeometry> geometry;
    for (const auto &object : scene->Objects()) geometry.push_back(CGeometry::Collect(*object, true));
    const std::string target = Output(".views.svg");
    const bool pngOnly = ends_with(target, ".png");
    std::string title = Scene();
    const size_t slash = title.find_last_of("\\/");
    if (slash != std::string::npos) title = title.substr(slash + 1);
    if (!pngOnly) {
        CSvgCanvas svg(CViews::WIDTH, CViews::HEIGHT);
        CViews::Draw(geometry, title, svg);
        write_file(target, svg.Document());
        m_out << "views: wrote " << target << "\n";
    }
    if (pngOnly || m_options.m_png) {
        const std::string png = pngOnly ? target : replace_extension(target, ".png");
        CRasterCanvas raster(CViews::WIDTH, CViews::HEIGHT);
        CViews::Draw(geometry, title, raster);
        const std::vector<uint8_t> bytes = raster.Png();
        write_file(png, std::string(bytes.begin(), bytes.end()));
        m_out << "views: wrote " << png << "\n";
    }
    for (const CObjectGeometry &g : geometry) {
        const CMesh &mesh = g.m_mesh;
        m_out << "  " << g.m_object->m_name << " (" << g.m_object->m_type->m_name << "): " << g.m_segments.size()
              << " segments";
        if (g.m_skipped) m_out << " (" << g.m_skipped << " not finite, left out)";
        if (!mesh.m_built)
            m_out << ", no mesh";
        else
            m_out << ", mesh of " << mesh.m_vertices.size() << " vertices, " << mesh.m_edges.size() << " edges, "
                  << mesh.m_normals.size() << " normals, " << mesh.m_faces.size() << " faces (result "
                  << mesh.m_result << (mesh.m_rejected ? ", " + std::to_string(mesh.m_rejected) + " calls refused" : "")
                  << ")";
        m_out << "\n";
    }
    return 0;
}

int CRun::Render()
{
    throw CUsageError("render runs POV-Ray, a Linux program here: use the wrapper, scripts/plughost render SCENE "
                      "[-o FILE], which runs plughost export and then povray");
}

int CRun::Roundtrip()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> first, second;
    std::string text;
    {
        auto scene = LoadScene(Scene());
        text = CSceneFile::Save(*scene, &first);
    }
    {
        CScene scene(m_plugins);
        CSceneFile::Load(text, Scene() + " (as saved)", scene);
        CSceneFile::Save(scene, &second);
    }
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        const std::vector<uint8_t> &a = first[i].second, &b = second[i].second;
        if (a == b) continue;
        ++differing;
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const size_t from = at < 8 ? 0 : at - 8;
        m_out << "  " << first[i].first << ": saved " << a.size() << " bytes, then " << b.size()
              << " bytes; they differ from byte " << at << "\n    first save,  from byte " << from << ": "
              << hex_bytes(a, from, 24) << "\n    second save, from byte " << from << ": " << hex_bytes(b, from, 24)
              << "\n";
    }
    if (differing) {
        m_out << "roundtrip: the stored data of " << differing << " of " << first.size()
              << " objects changed on the way\n";
        return 1;
    }
    m_out << "roundtrip: the stored data of all " << first.size() << " objects came back unchanged\n";
    return 0;
}

struct CCommandSpec {
    const char *m_name;
    size_t m_minArguments;
    size_t m_maxArguments;
    int (CRun::*m_run)();
};

const CCommandSpec kCommands[] = {
    {"info", 0, 0, &CRun::Info},           {"new", 2, SIZE_MAX, &CRun::New},
    {"save", 1, 1, &CRun::Save},           {"export", 1, 1, &CRun::Export},
    {"views", 1, 1, &CRun::Views},         {"render", 1, 1, &CRun::Render},
    {"roundtrip", 1, 1, &CRun::Roundtrip},
};

// Which objects asked the host for a redraw (fnObjectChanged) during the
// command, so that a value change shows its effect: one line per object and code.
void report_object_changes(std::ostream &out)
{
    std::vector<std::pair<std::string, int32_t>> order;
    std::map<std::pair<std::string, int32_t>, int> calls;
    for (const CServiceCall &call : g_host.m_calls) {
        if (call.m_offset != OFFSET_OBJECT_CHANGED) continue;
        const auto key = std::make_pair(call.m_object, call.m_a);
        if (calls[key]++ == 0) order.push_back(key);
    }
    for (size_t i = 0; i < order.size() && i < LISTED_OBJECTS; ++i) {
        const int n = calls[order[i]];
        out << "fnObjectChanged: " << order[i].first << " code " << order[i].second
            << (order[i].second == OBJECT_CHANGED_REDRAW ? " (redraw)" : "") << ", " << n << " call"
            << (n == 1 ? "" : "s") << "\n";
    }
    if (order.size() > LISTED_OBJECTS) out << "fnObjectChanged: ... and " << order.size() - LISTED_OBJECTS << " more\n";
}

// Runs body with its errors turned into a message and an exit code.
template <typename F>
int with_messages(std::ostream &err, F body)
{
    try {
        return body();
    } catch (const CUsageError &error) {
        err << "plughost: " << error.what() << "\n" << USAGE;
        return 2;
    } catch (const std::exception &error) {
        err << "plughost: error: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace

bool CHostCommands::Interactive(const std::vector<std::string> &args)
{
    return std::find(args.begin(), args.end(), "--interactive") != args.end();
}

int CHostCommands::Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    COptions options;
    const CCommandSpec *command = nullptr;
    int code = with_messages(err, [&] {
        options = parse(args);
        if (options.m_command.empty() || options.m_command == "help") {
            (options.m_command.empty() ? err : out) << USAGE;
            return options.m_command.empty() ? 2 : 0;
        }
        command = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const CCommandSpec &c) { return options.m_command == c.m_name; });
        if (command == std::end(kCommands)) throw CUsageError("unknown command " + options.m_command);
        const size_t n = options.m_arguments.size();
        if (n < command->m_minArguments || n > command->m_maxArguments)
            throw CUsageError(std::string("wrong number of arguments for ") + command->m_name);
        return 0;
    });
    if (code != 0 || !command) return code;
    code = with_messages(err, [&] {
        CRun run(options, out, err);
        if (options.m_command != "info") run.WarnFailedLoads();
        const int result = (run.*command->m_run)();
        run.WarnOpenLists();
        return result;
    });
    // After the run, so that the counts include the removal of the scene.
    report_object_changes(out);
    if (options.m_stats) g_host.WriteStats(out);
    return code;
}
