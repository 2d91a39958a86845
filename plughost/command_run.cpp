// What every command shares.
#include "command_run.h"

#include <algorithm>
#include <ostream>

#include "callback_guard.h"
#include "files.h"
#include "host_log.h"
#include "host_services.h"
#include "scene.h"
#include "scene_file.h"

// The log and the host's records are reset, and the error stream and browse answer set, before
// LoadFolder runs, because plug-ins may already report or ask while they load. The options and
// both streams are held by reference or pointer, so they must outlive the run.
CCommandRun::CCommandRun(const COptions &options, std::ostream &out, std::ostream &err,
                         std::vector<std::string> *unwritten)
    : m_options(options), m_out(out), m_unwritten(unwritten)
{
    g_log.Reset();
    CCallbackGuard::Reset();
    g_log.m_err = &err;
    g_host.Reset();
    g_host.m_interactive = options.m_interactive;
    g_host.m_hasBrowseAnswer = options.m_hasBrowse;
    g_host.m_browseAnswer = options.m_browse;
    m_plugins.LoadFolder(options.m_plugins.empty() ? CPluginSet::DefaultFolder() : options.m_plugins, g_host);
}

CCommandRun::~CCommandRun()
{
    // g_log is global and outlives the run, while the stream belongs to the caller, so the pointer
    // must not stay behind.
    g_log.m_err = nullptr;
}

std::string CCommandRun::Output(const std::string &extension) const
{
    return m_options.m_output.empty() ? CFiles::ReplaceExtension(ScenePath(), extension) : m_options.m_output;
}

CExportOptions CCommandRun::ExportOptions() const
{
    CExportOptions options;
    options.m_source = ScenePath();
    options.m_width = m_options.m_width;
    options.m_height = m_options.m_height;
    return options;
}

const std::string &CCommandRun::WillWrite(const std::string &path)
{
    // Without a list nothing is tracked. The result is the argument itself, so a caller passing a
    // temporary must copy it, as command_export does.
    if (m_unwritten) m_unwritten->push_back(path);
    return path;
}

void CCommandRun::Wrote(const std::string &path)
{
    if (!m_unwritten) return;
    // Takes out every equal entry, so the path must be spelled exactly as it was given to
    // WillWrite.
    m_unwritten->erase(std::remove(m_unwritten->begin(), m_unwritten->end(), path), m_unwritten->end());
}

void CCommandRun::ReportStale(const std::vector<std::string> &unwritten, std::ostream &err)
{
    for (const std::string &path : unwritten) {
        // An empty time means there is no older file, hence nothing stale to name.
        const std::string since = CFiles::WriteTime(path);
        if (!since.empty())
            err << "plughost: " << path << " is stale: it was not made again, and shows the scene as it was at "
                << since << "\n";
    }
}

std::unique_ptr<CScene> CCommandRun::LoadScene(const std::string &path)
{
    auto scene = std::make_unique<CScene>(m_plugins);
    CSceneFile::Load(CFiles::Read(path), path, *scene);
    ApplyValues(*scene);
    return scene;
}

void CCommandRun::ApplyValues(CScene &scene)
{
    for (const CValueSetting &setting : m_options.m_values) {
        // A misspelt object name fails the command instead of changing nothing unnoticed. Settings
        // earlier in the list have been applied by then.
        if (!setting.m_object.empty() && !scene.FindObject(setting.m_object))
            throw CHostError("--value: the scene has no object " + setting.m_object);
        for (const auto &object : scene.Objects()) {
            // A setting without an object name goes to every object of the scene.
            if (!setting.m_object.empty() && object->m_name != setting.m_object) continue;
            if (setting.m_raw)
                scene.ChangeValue(*object, setting.m_id, setting.m_value);
            else
                scene.SetNumber(*object, setting.m_id, setting.m_value,
                                "--value " + object->m_name + ":" + std::to_string(setting.m_id));
        }
    }
}

void CCommandRun::WarnFailedLoads()
{
    for (const CLoadFailure &failure : m_plugins.m_failures) g_log.Warn(failure.m_file + " " + failure.m_reason);
}

void CCommandRun::WarnOpenLists()
{
    if (g_host.OpenLists())
        g_log.Warn(std::to_string(g_host.OpenLists()) + " object list(s) were opened with fnOpenList and never closed");
}
