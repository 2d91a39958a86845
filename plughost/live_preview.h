// The live workbench's render: the scene exported at the pane's size and
// rendered by POV-Ray in the background, one render at a time; a newer
// change cancels the render still running. Nothing here waits for POV-Ray:
// Start exports and starts, Poll takes the picture once it is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "png_read.h"

class CPovRayRender;
class CScene;

class CLivePreview {
public:
    // povray: the --povray option (empty: PLUGHOST_POVRAY).
    CLivePreview(CScene &scene, const std::string &scenePath, const std::string &povray, int width, int height);
    ~CLivePreview();
    CLivePreview(const CLivePreview &) = delete;
    CLivePreview &operator=(const CLivePreview &) = delete;

    // Whether POV-Ray can be run; else why not.
    bool Available() const;
    std::string Unavailable() const;
    // Exports the scene as it is now and starts rendering it, cancelling the
    // render still running; CHostError when the export fails.
    void Start();
    // True when a new picture arrived (it is then the one shown).
    bool Poll();

    // The picture shown: 32-bit rows, top first; empty before the first.
    const std::vector<uint8_t> &Pixels() const { return m_picture.m_bgra; }
    int Width() const { return m_picture.m_width; }
    int Height() const { return m_picture.m_height; }
    size_t Pictures() const { return m_pictures; }
    // Whether the picture shown is of the scene as it is now.
    bool Current() const { return m_pictures && m_shownChange == m_change; }
    // For the pane's caption: up to date, older than the scene, rendering, failed.
    std::string State() const;
    // Why the last render failed; empty after one that succeeded.
    const std::string &Failure() const { return m_failure; }

private:
    CScene &m_scene;
    std::string m_source, m_command, m_pov, m_png;
    int m_width, m_height;
    CPngPicture m_picture;
    size_t m_pictures = 0;
    size_t m_change = 0;       // changes started
    size_t m_shownChange = 0;  // the change the picture shown was made from
    size_t m_renderingChange = 0;
    std::unique_ptr<CPovRayRender> m_render;
    bool m_running = false;
    std::string m_failure;
};
