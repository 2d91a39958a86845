// plughost's editor: a window of its own holding the scene's objects, the
// selected object's panel and the four views, so that a script author works
// on an object type without the modeller. The views are drawn afresh
// whenever the plug-in reports a change (fnObjectChanged, fnInvalidate) or a
// number field handed a value to the object; File > Save writes the scene.
// File > Live workbench (or --live) adds the live workbench (live_editor.h):
// scripts reloaded on save, a render pane and a message pane beside the views.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLiveEditor;
class CPanelHost;
class CPluginSet;
class CScene;
struct CSceneObject;

class CEditorWindow {
public:
    // The window, not yet shown; path is where Save writes, title names the
    // scene. plugins: the set the live workbench reloads (null: no workbench).
    CEditorWindow(CScene &scene, const std::string &path, const std::string &title, CPluginSet *plugins = nullptr);
    ~CEditorWindow();
    CEditorWindow(const CEditorWindow &) = delete;
    CEditorWindow &operator=(const CEditorWindow &) = delete;

    HWND Window() const { return m_window; }
    CPanelHost &Panels() { return *m_panels; }
    // Selects the object in the list and shows its panel.
    void Select(CSceneObject &object);
    // Shows the window and lets it paint.
    void Show();
    // Draws the views now when the plug-in reported a change since they were drawn.
    void Refresh();
    // The user's own session: returns when the window is closed.
    void RunInteractively();
    // Writes the scene to the file Save uses; false (with a message) when it cannot.
    bool Save();
    bool Changed() const { return m_changed; }
    // The scene was loaded anew from its file: the list made anew, the
    // object of that name chosen again, the views drawn, nothing to save.
    void Reloaded(const std::string &chosen);

    // Turns the live workbench on (once; the menu item then is checked).
    CLiveEditor &StartLive();
    // What the workbench watches and renders: the scene file (default: the
    // file Save writes) and the --povray option (empty: PLUGHOST_POVRAY).
    std::string m_source, m_povray;
    CLiveEditor *Live() { return m_live.get(); }
    // For the workbench: the list made anew from the scene (the chosen entry
    // kept), the views drawn now, the status line.
    void ShowObjects();
    // The object chosen in the list (also one without a panel); null: none.
    CSceneObject *Chosen() const;
    void RedrawViews();
    void SetStatus(const std::string &text);
    // Paints a picture (32-bit rows, top first) scaled to width x height.
    static void PaintPixels(HDC dc, const std::vector<uint8_t> &pixels, int pictureWidth, int pictureHeight, int width,
                            int height);

private:
    void Layout();
    // Makes the object's entry the chosen one in the list.
    void MarkInList(const CSceneObject &object);
    void DrawViews();
    void OnCommand(int id, int code);
    void PaintViews(HDC dc);
    SIZE ViewsShown() const;  // the views' size on the screen
    static void RegisterClasses();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CScene &m_scene;
    std::string m_path, m_title;
    HWND m_window = nullptr, m_list = nullptr, m_views = nullptr, m_status = nullptr, m_caption = nullptr;
    HFONT m_font = nullptr;
    std::unique_ptr<CPanelHost> m_panels;
    CPluginSet *m_plugins;
    std::unique_ptr<CLiveEditor> m_live;  // after m_panels: it uses them until it goes
    std::vector<uint8_t> m_pixels;  // the views, 32-bit rows top first
    int m_viewsWidth = 0, m_viewsHeight = 0;
    uint64_t m_seenCalls = 0;  // the host's notices (g_host.Notices()) when the views were last drawn
    bool m_dirty = true;     // the views need drawing
    bool m_changed = false;  // the scene changed since it was saved
    bool m_closed = false;
};
