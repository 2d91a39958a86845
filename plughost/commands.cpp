// The commands: info, new, save, export, views, render, roundtrip, and the
// table that names them.
#include "commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <ostream>

#include "box_report.h"
#include "callback_guard.h"
#include "check_command.h"
#include "command_run.h"
#include "files.h"
#include "fuzz_command.h"
#include "geometry.h"
#include "host_log.h"
#include "host_services.h"
#include "info_report.h"
#include "nightjar_scripts.h"
#include "panel_actions.h"
#include "panel_command.h"
#include "pov_export.h"
#include "render_command.h"
#include "scene.h"
#include "scene_file.h"
#include "views.h"
#include "watch_command.h"

namespace {

int command_info(CCommandRun &run)
{
    CInfoReport::Write(run.Plugins(), run.Out());
    return 0;
}

std::string hex_bytes(const std::vector<uint8_t> &data, size_t from, size_t count)
{
    // Gives up to count bytes starting at from, with "..." when more follow. Of 10 bytes, from 4
    // and count 4 show bytes 4 to 7 and then "...". A start at or past the end gives "(end)",
    // which is how the shorter of two blocks shows up in a report.
    std::string text;
    char byte[4];
    for (size_t i = from; i < data.size() && i < from + count; ++i) {
        std::snprintf(byte, sizeof byte, "%02x ", data[i]);
        text += byte;
    }
    if (from + count < data.size()) text += "...";
    return text.empty() ? "(end)" : text;
}

// Puts new objects in rows of the given length, side by side along X a gap
// apart, the rows one behind the other along +Y, so that the views show each
// one. New objects of one type are alike: each type's extent is asked for once.
void layout(CScene &scene, size_t columns)
{
    const auto &objects = scene.Objects();
    // A single object stays where it is.
    if (objects.size() < 2) return;
    std::map<const CObjectType *, CBox> extents;
    CBox all;
    for (const auto &object : objects) {
        auto found = extents.find(object->m_type);
        // The extent is computed only when the type is first met; later objects of the type reuse
        // the stored box.
        if (found == extents.end())
            found = extents.emplace(object->m_type, CGeometry::Extent(CGeometry::Bounds(*object))).first;
        all.Add(found->second);
    }
    const double widest = std::accumulate(extents.begin(), extents.end(), 0.0, [](double w, const auto &e) {
        return std::max(w, e.second.m_max.x - e.second.m_min.x);
    });
    // Half the widest type, but at least 0.5, so that very thin objects are still kept apart: a
    // widest extent of 4 gives a gap of 2, one of 0.2 gives 0.5.
    const double gap = std::max(widest * 0.5, 0.5);
    const double depth = all.m_max.y - all.m_min.y;
    // One pitch serves all rows and is taken from the depth of all types together, so no row
    // reaches into the next. A depth of 3 gives 4.5.
    const double rowPitch = depth + std::max(depth * 0.5, 0.5);
    double cursor = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const CBox &box = extents[objects[i]->m_type];
        if (i % columns == 0) cursor = 0;
        // Subtracting the box's minimum puts its left edge, not its origin, on the cursor. With a
        // box from -1 to 1 and a gap of 1, the first object moves to 1 and covers 0 to 2; the
        // cursor goes to 3, and the next object moves to 4 and covers 3 to 5.
        objects[i]->m_translate[0] = cursor - box.m_min.x;
        // The whole-number division gives the row: with 3 columns, object 5 is in row 1.
        objects[i]->m_translate[1] = static_cast<double>(i / columns) * rowPitch;
        cursor += box.m_max.x - box.m_min.x + gap;
    }
}

const CObjectType &type_by_argument(const CPluginSet &plugins, const std::string &argument)
{
    // An argument may be a type's name or its identifier. A type whose name happens to look like
    // an identifier is still found by name, because an exact name match is tested before the
    // argument is taken as an identifier.
    const bool looksLikeId = CPluginLibrary::IsHexId(argument);
    const auto types = plugins.Types();
    const bool isName = std::any_of(types.begin(), types.end(), [&](const CObjectType *t) { return t->m_name == argument; });
    return looksLikeId && !isName ? plugins.FindType("", argument) : plugins.FindType(argument, "");
}

int command_new(CCommandRun &run)
{
    const std::string &path = run.ScenePath();
    // Checked before the scene is built, so a refused command leaves the existing file untouched.
    if (!run.Options().m_force && CFiles::Exists(path))
        throw CHostError(path + " exists already (--force replaces it)");
    CScene scene(run.Plugins());
    std::vector<const CObjectType *> types;
    // Argument 0 is the scene file, so the types start at 1. They are all looked up before the
    // first object is made.
    for (size_t i = 1; i < run.Options().m_arguments.size(); ++i)
        types.push_back(&type_by_argument(run.Plugins(), run.Options().m_arguments[i]));
    const int count = run.Options().m_count ? run.Options().m_count : 1;
    for (const CObjectType *type : types)
        for (int i = 0; i < count; ++i) {
            CSceneObject &object = scene.AddObject(*type, CSceneObject());
            scene.InitObject(object);
            scene.SetDeclare(object, false);
        }
    const size_t total = scene.Objects().size();
    // Without a count the objects form one row, one for each type named. With a count they form a
    // grid about as wide as it is deep: two types with a count of 5 make 10 objects, and the root
    // of 10 rounded up gives 4 columns, so rows of 4, 4 and 2.
    layout(scene, run.Options().m_count ? static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(total)))) : total);
    // Comes after layout, which takes one extent per type and so needs the objects of a type to be
    // still alike. A value that makes an object larger therefore does not move its neighbours.
    run.ApplyValues(scene);
    CFiles::Write(path, CSceneFile::Save(scene));
    run.Out() << "new: wrote " << path << " with " << total << " object" << (total == 1 ? "" : "s") << "\n";
    for (size_t i = 0; i < total && i < LISTED_OBJECTS; ++i)
        run.Out() << "  " << scene.Objects()[i]->m_name << " (" << scene.Objects()[i]->m_type->m_name << ")\n";
    if (total > LISTED_OBJECTS) run.Out() << "  ... and " << total - LISTED_OBJECTS << " more\n";
    return 0;
}

int command_save(CCommandRun &run)
{
    auto scene = run.LoadScene(run.ScenePath());
    // Without -o the scene file itself is replaced. LoadScene has read it completely by then, and
    // a load that throws never reaches the write.
    const std::string path = run.Options().m_output.empty() ? run.ScenePath() : run.Options().m_output;
    CFiles::Write(path, CSceneFile::Save(*scene));
    run.Out() << "save: wrote " << path << " with " << scene->Objects().size() << " objects\n";
    return 0;
}

int command_export(CCommandRun &run)
{
    // Announced before the scene is loaded, so that a load that fails also gets an older .pov
    // reported as stale.
    const std::string path = run.WillWrite(run.Output(".pov"));
    auto scene = run.LoadScene(run.ScenePath());
    size_t leftOut = 0;
    CPovExporter::Export(*scene, run.ExportOptions(), path, &leftOut);
    // Reached only when Export has returned; if it throws, the path stays on the unwritten list.
    run.Wrote(path);
    run.Out() << "export: wrote " << path << " (" << scene->Objects().size() << " objects"
              << (leftOut ? ", " + std::to_string(leftOut) + " left out after a script error" : "") << ")\n";
    return 0;
}

int command_views(CCommandRun &run)
{
    const std::string target = run.Output(".views.svg");
    // A target ending in .png asks for the raster picture alone. Otherwise the SVG is written, and
    // the PNG option adds a picture of the same name beside it: a.svg then also gives a.png.
    const bool pngOnly = CFiles::EndsWith(target, ".png");
    const std::string png = pngOnly ? target : CFiles::ReplaceExtension(target, ".png");
    if (!pngOnly) run.WillWrite(target);
    if (pngOnly || run.Options().m_png) run.WillWrite(png);
    auto scene = run.LoadScene(run.ScenePath());
    std::vector<CObjectGeometry> geometry;
    // Collected once and drawn on both canvases, so that the SVG, the PNG and the counts printed
    // below describe the same geometry.
    for (const auto &object : scene->Objects()) geometry.push_back(CGeometry::Collect(*object, true));
    const std::string title = CFiles::FileName(run.ScenePath());
    if (!pngOnly) {
        CSvgCanvas svg(CViews::WIDTH, CViews::HEIGHT);
        CViews::Draw(geometry, title, svg);
        CFiles::Write(target, svg.Document());
        // Each file is struck off as soon as it is written, so if the PNG fails afterwards, only
        // the PNG is reported as stale.
        run.Wrote(target);
        run.Out() << "views: wrote " << target << "\n";
    }
    if (pngOnly || run.Options().m_png) {
        CRasterCanvas raster(CViews::WIDTH, CViews::HEIGHT);
        CViews::Draw(geometry, title, raster);
        const std::vector<uint8_t> bytes = raster.Png();
        CFiles::Write(png, std::string(bytes.begin(), bytes.end()));
        run.Wrote(png);
        run.Out() << "views: wrote " << png << "\n";
    }
    for (const CObjectGeometry &g : geometry) {
        const CMesh &mesh = g.m_mesh;
        run.Out() << "  " << g.m_object->m_name << " (" << g.m_object->m_type->m_name << "): " << g.m_segments.size()
              << " segments";
        if (g.m_skipped) run.Out() << " (" << g.m_skipped << " not finite or too far out, left out)";
        if (!mesh.m_built)
            run.Out() << ", no mesh";
        else
            run.Out() << ", mesh of " << mesh.m_vertices.size() << " vertices, " << mesh.m_edges.size() << " edges, "
                  << mesh.m_normals.size() << " normals, " << mesh.m_faces.size() << " faces (result "
                  << mesh.m_result << (mesh.m_rejected ? ", " + std::to_string(mesh.m_rejected) + " calls refused" : "")
                  << ")";
        run.Out() << "\n";
    }
    return 0;
}

// Where two stored data blocks differ: the first and the last differing
// byte (past the end of the shorter one every byte counts as differing);
// m_from == m_to when they are equal. Fields read in another order show as
// the range that covers them.
struct CDifference {
    size_t m_from = 0, m_to = 0;  // m_to: one past the last
};

CDifference difference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    // Closes in on the difference from both ends. For 1 2 3 4 against 1 9 8 4 the scan from the
    // front stops at 1 and the one from the back at 3, so bytes 1 and 2 are the range.
    CDifference d;
    while (d.m_from < a.size() && d.m_from < b.size() && a[d.m_from] == b[d.m_from]) ++d.m_from;
    // With different lengths the tails do not line up, so the range runs to the end of the longer
    // block. Blocks of 3 and 5 bytes that agree in the first 3 give 3 to 5.
    if (a.size() != b.size()) {
        d.m_to = std::max(a.size(), b.size());
        return d;
    }
    // The scan from the back stops at m_from, so equal blocks end with an empty range and the
    // index never drops below 0.
    d.m_to = a.size();
    while (d.m_to > d.m_from && a[d.m_to - 1] == b[d.m_to - 1]) --d.m_to;
    return d;
}

// One object whose data changed on the way: sizes, the differing byte range
// and both sides of it (with a few bytes around it, for orientation).
void report_difference(std::ostream &out, const std::string &name, const char *was, const std::vector<uint8_t> &a,
                       const char *became, const std::vector<uint8_t> &b)
{
    // The blocks must differ, as both callers have checked: the last byte is printed as m_to - 1,
    // which would wrap around for two empty blocks.
    const CDifference d = difference(a, b);
    // Steps back 4 bytes for context; the test comes first because the subtraction is unsigned and
    // would wrap near the start.
    const size_t from = d.m_from < 4 ? 0 : d.m_from - 4;
    // Covers the range plus 4 bytes after it, but at least 8 and at most 32 bytes. A difference in
    // byte 10 alone has m_to 11 and from 6, so 11 - 6 + 4 = 9 bytes are shown.
    const size_t count = std::min<size_t>(std::max<size_t>(d.m_to - from + 4, 8), 32);
    out << "  " << name << ": " << was << " " << a.size() << " bytes, " << became << " " << b.size()
        << " bytes; they differ in bytes " << d.m_from << " to " << d.m_to - 1 << " ("
        << d.m_to - d.m_from << " byte" << (d.m_to - d.m_from == 1 ? "" : "s") << ")\n"
        << "    " << was << ", from byte " << from << ": " << hex_bytes(a, from, count) << "\n"
        << "    " << became << ", from byte " << from << ": " << hex_bytes(b, from, count) << "\n";
}

// First the scene's own stored data against what load-then-save gives (a
// load that reads fields in another order, or skips one, shows here), then
// save, load, save (a save that depends on more than the loaded data).
int command_roundtrip(CCommandRun &run)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> first, second;
    std::string text;
    int againstFile = 0, compared = 0;
    {
        // The block ends the first scene's life before the second is loaded, so only text and
        // first carry over to the second pass.
        auto scene = run.LoadScene(run.ScenePath());
        text = CSceneFile::Save(*scene, &first);
        // Entry i of the saved data is matched with object i of the scene, which relies on Save
        // listing the objects in scene order.
        for (size_t i = 0; i < first.size() && i < scene->Objects().size(); ++i) {
            const CSceneObject &object = *scene->Objects()[i];
            // An object not marked as loaded is not compared with the file, and does not count
            // towards compared either.
            if (!object.m_loaded) continue;
            ++compared;
            if (object.m_stored == first[i].second) continue;
            // The increment counts the difference and also lets the heading appear only before the
            // first one.
            if (againstFile++ == 0) run.Out() << "roundtrip: loaded and saved again, stored data changed:\n";
            report_difference(run.Out(), first[i].first, "in the file", object.m_stored, "saved", first[i].second);
        }
    }
    {
        CScene scene(run.Plugins());
        CSceneFile::Load(text, run.ScenePath() + " (as saved)", scene);
        CSceneFile::Save(scene, &second);
    }
    int differing = 0;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (first[i].second == second[i].second) continue;
        if (differing++ == 0) run.Out() << "roundtrip: saved, loaded and saved again, stored data changed:\n";
        report_difference(run.Out(), first[i].first, "first save", first[i].second, "second save", second[i].second);
    }
    if (againstFile)
        run.Out() << "roundtrip: the data of " << againstFile << " of " << compared
                  << " objects stored in the file did not come back from load and save\n";
    if (differing)
        run.Out() << "roundtrip: the stored data of " << differing << " of " << first.size()
                  << " objects changed on the way\n";
    // A change in either pass fails the command, even when the other pass was clean.
    if (againstFile || differing) return 1;
    run.Out() << "roundtrip: the stored data of all " << first.size() << " objects came back unchanged ("
              << compared << " compared with the file's)\n";
    return 0;
}

// Both argument counts are inclusive and cover what follows the command name; SIZE_MAX stands for
// no upper limit.
struct CCommandSpec {
    const char *m_name;
    size_t m_minArguments;
    size_t m_maxArguments;
    int (*m_run)(CCommandRun &run);
};

// Run looks commands up here by name and checks their argument counts before any plug-in is
// loaded. new needs two arguments, the scene file and at least one type. help and watch are
// missing because Run handles them itself.
const CCommandSpec kCommands[] = {
    {"info", 0, 0, command_info},           {"new", 2, SIZE_MAX, command_new},
    {"save", 1, 1, command_save},           {"export", 1, 1, command_export},
    {"views", 1, 1, command_views},         {"render", 1, 1, CRenderCommand::Command},
    {"roundtrip", 1, 1, command_roundtrip}, {"panel", 2, SIZE_MAX, CPanelCommand::Command},
    {"edit", 1, SIZE_MAX, CPanelCommand::Edit},
    {"check", 0, SIZE_MAX, CCheckCommand::Command},
    {"fuzz", 0, SIZE_MAX, CFuzzCommand::Command},
};

// Which objects asked the host for a redraw (fnObjectChanged) during the
// command, so that a value change shows its effect: one line per object and code.
void report_object_changes(std::ostream &out)
{
    const auto &changes = g_host.ObjectChanges();
    for (size_t i = 0; i < changes.size() && i < LISTED_OBJECTS; ++i) {
        const uint64_t n = changes[i].m_calls;
        out << "fnObjectChanged: " << changes[i].m_object << " code " << changes[i].m_code
            << (changes[i].m_code == OBJECT_CHANGED_REDRAW ? " (redraw)" : "") << ", " << n << " call"
            << (n == 1 ? "" : "s") << "\n";
    }
    if (changes.size() > LISTED_OBJECTS) out << "fnObjectChanged: ... and " << changes.size() - LISTED_OBJECTS << " more\n";
}

// Runs body with its errors turned into a message and an exit code.
template <typename F>
int with_messages(std::ostream &err, F body)
{
    // Handlers are tried in order, so the two that give exit code 2 must stay above the general
    // one, which gives 1. Only a usage error prints the usage text as well.
    try {
        return body();
    } catch (const CUsageError &error) {
        err << "plughost: " << error.what() << "\n" << PLUGHOST_USAGE;
        return 2;
    } catch (const CActionError &error) {
        err << "plughost: error: " << error.what() << "\n";
        return 2;
    } catch (const std::exception &error) {
        err << "plughost: error: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace

bool CHostCommands::Interactive(const std::vector<std::string> &args)
{
    // Looked for before parsing, so the flag counts even on a command line that Parse would
    // reject.
    if (std::find(args.begin(), args.end(), "--interactive") != args.end()) return true;
    // The editor without actions is the user's: its message boxes are theirs.
    try {
        const COptions options = COptions::Parse(args);
        return options.m_command == "edit" && CPanelCommand::EditIsInteractive(options.m_arguments, options.m_shot);
    } catch (const std::exception &) {
        // A command line that cannot be parsed is simply not interactive; Run parses it again and
        // reports the error.
        return false;
    }
}

int CHostCommands::Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    // Declared outside the first lambda because the steps after it still need the parsed options
    // and the command found.
    COptions options;
    const CCommandSpec *command = nullptr;
    bool watching = false;
    int code = with_messages(err, [&] {
        options = COptions::Parse(args);
        if (options.m_help || options.m_command == "help") {
            out << PLUGHOST_USAGE;
            return 0;
        }
        if (options.m_version) {
            out << "plughost " << RELEASE_VERSION << "\n";
            return 0;
        }
        if (options.m_command.empty()) {
            err << PLUGHOST_USAGE;
            return 2;
        }
        // watch runs other command lines, each through this function.
        watching = options.m_command == "watch";
        if (watching) return 0;
        command = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const CCommandSpec &c) { return options.m_command == c.m_name; });
        // On an unknown name command points past the table, but the throw makes the code 2, and
        // Run returns before the pointer is used.
        if (command == std::end(kCommands)) throw CUsageError("unknown command " + options.m_command);
        const size_t n = options.m_arguments.size();
        if (n < command->m_minArguments || n > command->m_maxArguments)
            throw CUsageError(std::string("wrong number of arguments for ") + command->m_name);
        return 0;
    });
    if (code == 0 && watching) return CWatchCommand::Run(args, out, err);
    // A code of 0 without a command means that help or the version was printed, and there is
    // nothing to run.
    if (code != 0 || !command) return code;
    const bool checking = options.m_command == "check";
    // For check, script arguments take the place of the scripts option. The choice has to be made
    // before CCommandRun is built, since its constructor loads the plug-ins.
    CNightjarScripts::Use(checking && !options.m_arguments.empty() ? options.m_arguments : options.m_scripts);
    CBoxReport boxes;
    std::vector<std::string> unwritten;
    code = with_messages(err, [&] {
        // Built inside the lambda, so that an exception while the plug-ins load becomes a message
        // and an exit code, and the run is gone before the reports below.
        CCommandRun run(options, out, err, &unwritten);
        if (options.m_command != "info") run.WarnFailedLoads();
        // check is left out because these warnings are part of its own report and would appear
        // twice.
        if (!checking)
            for (const std::string &warning : CScriptWarnings::Of(run.Plugins())) g_log.Warn(warning);
        const int result = command->m_run(run);
        // A host service that failed outside any request fails the command too.
        CCallbackGuard::Check();
        // Lists are counted once the command is done with them. A command that throws skips this
        // warning.
        run.WarnOpenLists();
        return result;
    });
    // The selection is shared by the whole process, so it is cleared for the next command line run
    // in it.
    CNightjarScripts::Use({});
    // Script errors turn a command that otherwise succeeded into a failure; a code that is already
    // set is kept.
    if (CBoxReport::ScriptErrors() && code == 0 && !options.m_keepGoing) {
        err << "plughost: error: " << CBoxReport::ScriptErrors() << " script error(s) during " << options.m_command
            << ", the first " << (CBoxReport::FirstErrorDuring().empty() ? "" : "during " + CBoxReport::FirstErrorDuring())
            << ": " << CBoxReport::FirstError() << "\n  (--keep-going exits 0 all the same)\n";
        code = 1;
    }
    // Also runs when only script errors failed the command, but files that were written have left
    // the list by then and are not named.
    if (code != 0) CCommandRun::ReportStale(unwritten, err);
    // After the run, so that the counts include the removal of the scene.
    report_object_changes(out);
    if (options.m_stats) g_log.WriteStats(out);
    return code;
}
