// The export. The scene space is the modeller's, Z up and right-handed; the
// camera says so to POV-Ray (sky <0,0,1>, a right vector pointing to -X),
// which then shows it as the views do.
#include "pov_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "box_report.h"
#include "callback_guard.h"
#include "current.h"
#include "files.h"
#include "host_error.h"
#include "geometry.h"
#include "host_log.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double CAMERA_ANGLE = 40;       // horizontal field of view, degrees

// The export in progress; its address is the fileID. The piece being written
// (one object, one phase, the host's parts between them) is held until it is
// complete; what the plug-ins sent during it is counted against the limit.
struct CExport {
    size_t m_limit;
    std::string m_text;  // the piece
    size_t m_sent;       // the plug-ins' part of it
    // Where in the piece each writer's text starts (for a line map).
    std::vector<std::pair<size_t, std::string>> m_writers;
};

void __stdcall export_output(HostId fileID, const char *text)
{
    CCallbackGuard::Serve(SVC_OUTPUT, [&] {
        CExport *current = CCurrent<CExport>::Get();
        if (!current || fileID != current) {
            g_log.Warn("output was called outside an export request, or with another fileID; ignored");
            return;
        }
        if (!text) return;
        const size_t length = std::strlen(text);
        if (length > current->m_limit - current->m_sent)
            throw CHostError("more than " + std::to_string(current->m_limit) +
                             " bytes of POV-Ray text from one object or export phase, the most plughost takes");
        current->m_sent += length;
        current->m_text.append(text, length);
    });
}

class CStringSink : public CExportSink {
public:
    void Write(const char *text, size_t length) override { m_text.append(text, length); }
    std::string m_text;
};

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

std::string vector(double x, double y, double z)
{
    return "<" + number(x) + "," + number(y) + "," + number(z) + ">";
}

std::string vector(const double v[3]) { return vector(v[0], v[1], v[2]); }
std::string vector(const CVec3 &v) { return vector(v.x, v.y, v.z); }

CVec3 along(const CVec3 &from, const CVec3 &direction, double distance)
{
    const double n = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    return {from.x + direction.x / n * distance, from.y + direction.y / n * distance,
            from.z + direction.z / n * distance};
}

class CWriter {
public:
    CWriter(CScene &scene, const CExportOptions &options, CExportSink &sink)
        : m_scene(scene), m_options(options), m_sink(sink)
    {
    }

    void Run()
    {
        CExport target{m_options.m_objectText, std::string(), 0, {}};
        CCurrent<CExport> current(target);
        m_out = &target;
        Mark("plughost");
        m_scene.ClearPrinted();
        Header();
        Phase(PHASE_BEGIN);
        Setting();
        Textures();
        Phase(PHASE_BEFORE_REFERENCES);
        Declarations();
        Phase(PHASE_BEFORE_OBJECTS);
        Objects();
        Phase(PHASE_END);
        Flush();
    }

    size_t LeftOut() const { return m_failed.size(); }

private:
    void Put(const std::string &text) { m_out->m_text += text; }

    // What comes into the piece from here on is writer's (counted only for
    // a line map).
    void Mark(const std::string &writer)
    {
        if (m_options.m_lines) m_out->m_writers.emplace_back(m_out->m_text.size(), writer);
    }
    void Mark(const char *before, const CSceneObject &object, const char *after = "")
    {
        if (m_options.m_lines) Mark(before + object.m_name + " (type " + object.m_type->m_name + ")" + after);
    }

    // Hands the piece to the sink, and its writers' lines to the line map;
    // the next piece starts with the whole limit, and with plughost's text.
    void Flush()
    {
        if (m_options.m_lines) CountLines();
        m_sink.Write(m_out->m_text.data(), m_out->m_text.size());
        m_out->m_text.clear();
        m_out->m_sent = 0;
        m_out->m_writers.clear();
        Mark("plughost");
    }

    // A line belongs to the writer of its first character.
    void CountLines()
    {
        const std::string &text = m_out->m_text;
        const auto &writers = m_out->m_writers;
        for (size_t i = 0; i < writers.size(); ++i) {
            const size_t from = writers[i].first, to = i + 1 < writers.size() ? writers[i + 1].first : text.size();
            if (from >= to) continue;
            size_t lines = m_lineOpen ? 0 : 1;
            for (size_t c = from; c + 1 < to; ++c) lines += text[c] == '\n';
            m_options.m_lines->Add(lines, writers[i].second);
            m_lineOpen = text[to - 1] != '\n';
        }
    }

    // A failure of output during a call fails the export once the call is back.
    void Phase(int32_t phase)
    {
        Flush();
        Mark("fnExportPhase " + std::to_string(phase) + " of the scene hooks");
        m_scene.Plugins().ExportPhase(m_out, phase, export_output);
        CCallbackGuard::Check();
        Flush();
    }

    void Header()
    {
        Put("// Exported by plughost" + (m_options.m_source.empty() ? "" : " from " + m_options.m_source) + "\n");
        Put("// Scene space: Z up, right-handed; the camera shows it that way.\n");
        Put("#version 3.7;\n");
    }

    void Setting()
    {
        CBox drawn;
        if (m_options.m_drawn)
            drawn = *m_options.m_drawn;
        else
            for (const auto &object : m_scene.Objects()) drawn.Add(CGeometry::Bounds(*object));
        const CBox extent = CGeometry::Extent(drawn);
        const double aspect = static_cast<double>(m_options.m_width) / m_options.m_height;
        const CCamera &fixed = m_scene.m_camera;
        CVec3 location, lookAt = extent.Center();
        double angle = CAMERA_ANGLE;
        if (fixed.m_set) {
            location = {fixed.m_location[0], fixed.m_location[1], fixed.m_location[2]};
            lookAt = {fixed.m_lookAt[0], fixed.m_lookAt[1], fixed.m_lookAt[2]};
            angle = fixed.m_angle;
        } else {
            const double half = angle / 2 * PI / 180;
            const double fit = std::fmin(half, std::atan(std::tan(half) / aspect));
            location = along(lookAt, VIEW_FROM, extent.Radius() / std::sin(fit) * 1.1);
        }
        const double reach = extent.Radius() * 4;
        Put("global_settings { assumed_gamma 1.0 }\n");
        Put("#default { texture { pigment { color rgb <0.8,0.8,0.8> } finish { ambient 0.15 diffuse 0.75 } } }\n");
        Put("background { color rgb <0.55,0.6,0.68> }\n");
        Put("camera {\n  location " + vector(location) + "\n  sky <0,0,1>\n  right " + vector(-aspect, 0, 0) +
            "\n  angle " + number(angle) + "\n  look_at " + vector(lookAt) + "\n}\n");
        Put("light_source { " + vector(along(extent.Center(), {1, -1, 2}, reach)) + " color rgb <1,1,1> }\n");
        Put("light_source { " + vector(along(extent.Center(), {-1, 2, 0.5}, reach)) +
            " color rgb <0.35,0.35,0.35> shadowless }\n");
    }

    // Declared as materials: the plug-ins write an object's texture as
    // "material { NAME }", and POV-Ray takes only a material identifier there.
    void Textures()
    {
        if (m_scene.Textures().empty()) return;
        Put("\n// Textures\n");
        for (const auto &texture : m_scene.Textures()) {
            Mark("the scene file's texture " + texture->m_name);
            Put("#declare " + texture->m_name + " = material { texture { " + texture->m_pov + " } }\n");
        }
        Mark("plughost");
    }

    void Declarations()
    {
        bool first = true;
        for (const auto &object : m_scene.Objects()) {
            if (!object->m_declare) continue;
            if (first) Put("\n// Declared objects\n");
            first = false;
            Print(*object);
        }
    }

    void Objects()
    {
        Put("\n// Objects\n");
        for (const auto &object : m_scene.Objects()) Print(*object);
    }

    // fnPrint, then fnPostPrint; an open block (result 1) is completed with
    // the object's texture and transforms and closed. An object during whose
    // export a script error occurred is left out, its declaration and its
    // reference alike: what it wrote may stop anywhere (a block left open, a
    // line cut off), and the rest of the scene must still parse.
    void Print(const CSceneObject &object)
    {
        Flush();
        const int errors = CBoxReport::ScriptErrors();
        PrintObject(object);
        if (CBoxReport::ScriptErrors() == errors && !m_failed.count(&object)) {
            Flush();
            return;
        }
        m_out->m_text.clear();
        m_out->m_writers.clear();
        Mark("plughost, in place of ", object);
        Put("// " + object.m_name + ": left out by plughost after a script error during its export\n");
        if (m_failed.insert(&object).second)
            g_log.Warn("export: " + object.m_name + " (type " + object.m_type->m_name +
                       ") was left out of the export after a script error during " + CBoxReport::LastErrorDuring() +
                       "; the rest of the scene was written");
        Flush();
    }

    void PrintObject(const CSceneObject &object)
    {
        const ObjectTypeBlock &block = *object.m_type->m_block;
        if (!block.fnPrint) return;
        if (CBoxReport::SkipsStopped(object.m_name, object.Describe(), "fnPrint")) {
            m_failed.insert(&object);
            return;
        }
        int32_t result = 0;
        {
            Mark("fnPrint of ", object);
            CPluginCall call("fnPrint", &object.m_name, object.m_type);
            result = block.fnPrint(object.m_instance, m_out, object.m_name.c_str(), export_output);
        }
        CCallbackGuard::Check();
        if (result == 1) {
            Mark("plughost, closing the block that fnPrint of ", object, " opened");
            Complete(object);
        }
        if (!block.fnPostPrint) return;
        {
            Mark("fnPostPrint of ", object);
            CPluginCall call("fnPostPrint", &object.m_name, object.m_type);
            block.fnPostPrint(object.m_instance, m_out, export_output);
        }
        CCallbackGuard::Check();
    }

    void Complete(const CSceneObject &object)
    {
        if (!object.m_texture.empty()) Put("  material { " + object.m_texture + " }\n");
        Put("  scale " + vector(object.m_scale) + "\n");
        Put("  rotate " + vector(-object.m_rotate[0], -object.m_rotate[1], -object.m_rotate[2]) + "\n");
        Put("  translate " + vector(object.m_translate) + "\n}\n");
    }

    CScene &m_scene;
    std::set<const CSceneObject *> m_failed;  // left out after a script error
    const CExportOptions &m_options;
    CExportSink &m_sink;
    CExport *m_out = nullptr;
    bool m_lineOpen = false;  // the text so far ends inside a line
};

}  // namespace

void CExportLines::Add(size_t count, const std::string &writer)
{
    if (count == 0) return;
    const size_t first = m_parts.empty() ? 1 : m_parts.back().m_last + 1;
    if (!m_parts.empty() && m_parts.back().m_writer == writer) {
        m_parts.back().m_last += count;
        return;
    }
    m_parts.push_back({first, first + count - 1, writer});
}

const CExportLines::CPart *CExportLines::Find(size_t line) const
{
    const auto part = std::lower_bound(m_parts.begin(), m_parts.end(), line,
                                       [](const CPart &p, size_t l) { return p.m_last < l; });
    return part == m_parts.end() || line < part->m_first ? nullptr : &*part;
}

const CExportLines::CPart *CExportLines::Before(const CPart *part) const
{
    return part && part != m_parts.data() ? part - 1 : nullptr;
}

void CPovExporter::Export(CScene &scene, const CExportOptions &options, CExportSink &sink, size_t *leftOut)
{
    CWriter writer(scene, options, sink);
    writer.Run();
    if (leftOut) *leftOut = writer.LeftOut();
}

void CPovExporter::Export(CScene &scene, const CExportOptions &options, const std::string &path, size_t *leftOut)
{
    // Written as it comes, never held whole: an export may be larger than
    // plughost's memory.
    struct CFileSink : CExportSink {
        explicit CFileSink(const std::string &path) : m_file(path) {}
        void Write(const char *text, size_t length) override { m_file.Write(text, length); }
        CPartFile m_file;
    } sink(path);
    Export(scene, options, sink, leftOut);
    sink.m_file.Commit();
}

std::string CPovExporter::Export(CScene &scene, const CExportOptions &options, size_t *leftOut)
{
    CStringSink sink;
    Export(scene, options, sink, leftOut);
    return std::move(sink.m_text);
}
