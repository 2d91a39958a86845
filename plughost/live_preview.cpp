// Rendering the live workbench's pane.
#include "live_preview.h"

#include <windows.h>

#include "files.h"
#include "host_error.h"
#include "pov_export.h"
#include "povray_render.h"
#include "scene.h"

namespace {

// A file of this run in the system's temporary folder.
std::string temporary(const char *suffix)
{
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    // The process number keeps two running programs apart: process 1234 writes
    // plughost-live-1234.pov. GetTempPathA ends the folder with a backslash, so none is added.
    return std::string(folder) + "plughost-live-" + std::to_string(GetCurrentProcessId()) + suffix;
}

}  // namespace

CLivePreview::CLivePreview(CScene &scene, const std::string &scenePath, const std::string &povray, int width,
                           int height)
    : m_scene(scene), m_source(scenePath), m_command(CPovRayRender::Command(povray)), m_pov(temporary(".pov")),
      m_png(temporary(".png")), m_width(width), m_height(height), m_render(std::make_unique<CPovRayRender>())
{
}

CLivePreview::~CLivePreview()
{
    // Reset by hand because members are otherwise destroyed only after this body, when the files
    // would already have been deleted.
    m_render.reset();  // a render still running is cancelled before its files go
    DeleteFileA(m_pov.c_str());
    DeleteFileA(m_png.c_str());
}

bool CLivePreview::Available() const { return !m_command.empty(); }

std::string CLivePreview::Unavailable() const
{
    return "no POV-Ray to render with (--povray \"COMMAND\", or PLUGHOST_POVRAY; the Linux wrapper sets it)";
}

void CLivePreview::Start()
{
    // Counted even when there is no POV-Ray or the export throws, so that Current is false until a
    // picture of this change arrives.
    ++m_change;
    if (!Available()) return;
    m_render->Cancel();  // before its export is written anew
    // Set before the export, which may throw: Poll then does not take up the result of the
    // cancelled render.
    m_running = false;
    m_failure.clear();
    CExportOptions options;
    options.m_source = m_source;
    options.m_width = m_width;
    options.m_height = m_height;
    CFiles::Write(m_pov, CPovExporter::Export(m_scene, options));
    CRenderRequest request;
    request.m_povray = m_command;
    request.m_scene = m_pov;
    request.m_picture = m_png;
    request.m_library = CFiles::Folder(CFiles::FromStartFolder(m_source));
    request.m_width = m_width;
    request.m_height = m_height;
    m_render->Start(request);
    m_running = true;
    // Remembers which change the render belongs to; Poll hands it to m_shownChange when the
    // picture arrives.
    m_renderingChange = m_change;
}

bool CLivePreview::Poll()
{
    if (!m_running || m_render->Running()) return false;
    // Cleared at once, so that one finished render is taken up once, whatever its result.
    m_running = false;
    const CRenderResult &result = m_render->Result();
    if (result.m_cancelled) return false;
    if (!result.m_ok) {
        m_failure = result.m_failure;
        if (!result.m_messages.empty()) m_failure += ": " + result.m_messages.front().m_text;
        return false;
    }
    try {
        // Assigned only after reading and decoding have succeeded, so a broken file leaves the
        // picture shown as it was.
        m_picture = CPngRead::Decode(CFiles::Read(m_png));
    } catch (const std::exception &error) {
        m_failure = error.what();
        return false;
    }
    m_failure.clear();
    ++m_pictures;
    // If the picture is of change 4 and change 5 has started, Current compares 4 with 5 and stays
    // false until the render of 5 is taken up here.
    m_shownChange = m_renderingChange;
    return true;
}

std::string CLivePreview::State() const
{
    // A picture stays on show while the next one is rendered or after that has failed, so those
    // states say that it is old.
    const std::string older = m_pictures ? "older than the scene; " : "";
    if (!Available()) return "no POV-Ray (see the messages)";
    if (m_running) return older + "rendering";
    if (!m_failure.empty()) return older + "POV-Ray failed (see the messages)";
    if (!m_pictures) return "no picture yet";
    // The second case arises when an export threw: the change was counted, but no render is
    // running and no failure is stored.
    return Current() ? "up to date" : "older than the scene";
}
