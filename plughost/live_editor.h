// The editor's live workbench: the scripts folders and the scene file are
// watched from the editor's timer; a saved script reloads the plug-ins that
// read scripts without losing the scene (live_reload.h), brings back the
// chosen object and its panel and redraws the views; a scene file another
// program changed is loaded again. Beside the views, a
// render pane shows the scene as POV-Ray renders it, rendered anew in the
// background after every change, and a message pane lists what went wrong:
// the message boxes caught during a reload or a redraw (with what was
// running: file, line, object and method), the scripts that failed, the
// objects kept without their type.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "change_watch.h"
#include "live_reload.h"

class CEditorWindow;
class CLivePreview;
class CPluginSet;
class CScene;

class CLiveEditor {
public:
    static constexpr int RENDER_WIDTH = 320, RENDER_HEIGHT = 240;
    static constexpr int SIDE_WIDTH = RENDER_WIDTH + 4;  // the render pane's column, frame included
    static constexpr int MESSAGES_HEIGHT = 150;          // the message pane's strip below

    // povray: the --povray option (empty: PLUGHOST_POVRAY).
    CLiveEditor(CEditorWindow &editor, CScene &scene, CPluginSet &plugins, const std::string &scenePath,
                const std::string &povray);
    ~CLiveEditor();
    CLiveEditor(const CLiveEditor &) = delete;
    CLiveEditor &operator=(const CLiveEditor &) = delete;

    // Puts the render pane into the column and the message pane into the
    // strip the editor keeps for them.
    void Place(const RECT &render, const RECT &messages, HFONT font);
    // From the editor's timer: a reload once a change to the scripts has
    // settled, the scene file loaded again after another program changed it,
    // the render's progress.
    void Tick();
    // Reloads the scripts now (also File > Reload scripts).
    void Reload();
    // Loads the scene anew from its file, changed by another program: only
    // when the editor has nothing unsaved and the file loads whole (tried on
    // a scene of its own first); else it says why not and keeps its own.
    void ReloadScene();
    // The scene changed (the views were drawn anew): a new render, which
    // cancels one still running.
    void SceneChanged();
    // The editor wrote the scene file itself.
    void Saved();
    // Runs body with the message boxes it opens caught and listed in the
    // message pane instead of waiting for the user.
    void Catching(const std::function<void()> &body);
    // Adds a line to the message pane.
    void Message(const std::string &line);

    const std::vector<std::string> &Messages() const { return m_messages; }
    size_t Reloads() const { return m_reload.Reloads(); }
    size_t SceneLoads() const { return m_sceneLoads; }
    int Boxes() const { return m_boxes; }
    // Pictures shown in the render pane so far; whether the one shown is of
    // the scene as it is now.
    size_t Pictures() const;
    bool PictureCurrent() const;
    bool RenderAvailable() const;
    // Why the last render failed; empty when it did not.
    const std::string &RenderFailure() const { return m_renderFailure; }
    std::string RenderUnavailable() const;
    HWND RenderPane() const { return m_render; }

private:
    void ShowMessages();
    void ShowRenderState();
    void OnBox(const std::string &during, const std::string &caption, const std::string &text);
    static LRESULT CALLBACK RenderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CEditorWindow &m_editor;
    CScene &m_scene;
    std::string m_scenePath;
    CLiveReload m_reload;
    CChangeWatch m_scripts, m_sceneFile;
    bool m_scriptsChanged = false;  // seen changing; reloaded once a poll sees them settled
    std::unique_ptr<CLivePreview> m_preview;
    HWND m_renderCaption = nullptr, m_render = nullptr, m_messagesCaption = nullptr, m_messagePane = nullptr;
    std::vector<std::string> m_messages;
    int m_boxes = 0, m_scriptErrors = 0;
    size_t m_sceneLoads = 0;
    std::string m_renderState, m_renderFailure;
};
