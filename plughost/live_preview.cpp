// Rendering the live workbench's pane.
#include "live_preview.h"

#include <windows.h>

#include "files.h"
#include "pov_export.h"
#include "scene.h"

namespace {

// A file of this run in the system's temporary folder.
std::string temporary(const char *suffix)
{
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + "plughost-live-" + std::to_string(GetCurrentProcessId()) + suffix;
}

}  // namespace

CLivePreview::CLivePreview(CScene &scene, const std::string &scenePath, int width, int height)
    : m_scene(scene), m_source(scenePath), m_pov(temporary(".pov")), m_png(temporary(".png")), m_width(width),
      m_height(height)
{
}

CLivePreview::~CLivePreview()
{
    DeleteFileA(m_pov.c_str());
    DeleteFileA(m_png.c_str());
}

bool CLivePreview::Available() const { return false; }

std::string CLivePreview::Unavailable() const { return "no POV-Ray to render with"; }

void CLivePreview::Start()
{
    ++m_change;
    CExportOptions options;
    options.m_source = m_source;
    options.m_width = m_width;
    options.m_height = m_height;
    CFiles::Write(m_pov, CPovExporter::Export(m_scene, options));
    if (!Available()) return;
    m_running = true;
}

bool CLivePreview::Poll()
{
    if (!m_running) return false;
    return false;
}

std::string CLivePreview::State() const
{
    if (!Available()) return Unavailable();
    if (!m_failure.empty()) return "failed: " + m_failure;
    if (m_running) return m_pictures ? "rendering; the picture is older than the scene" : "rendering";
    if (!m_pictures) return "no picture yet";
    return Current() ? "current" : "older than the scene";
}
