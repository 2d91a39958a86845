/*
 * Runs two commands on a loaded scene: one shows a single object's panel in a plain window, the
 * other opens the editor window. Both parse the action words before a window exists, then let a
 * CActionRunner work through them while the windows live. Pictures are collected in memory during
 * that time and written after the host or editor is gone, followed by the scene file. An exception
 * from an action therefore leaves neither pictures nor scene written. An interactive edit returns
 * early and does none of this writing.
 */
#include "panel_command.h"

#include <windows.h>

#include <algorithm>
#include <ostream>

#include "action_runner.h"
#include "command_run.h"
#include "editor_actions.h"
#include "editor_window.h"
#include "host_services.h"
#include "files.h"
#include "live_editor.h"
#include "panel_actions.h"
#include "panel_controls.h"
#include "panel_host.h"
#include "plugin_library.h"
#include "scene.h"
#include "scene_file.h"
#include "window_text.h"

namespace {

const char *const WINDOW_CLASS = "plughost panel";
constexpr int MARGIN = 8;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) return 0;  // the command ends it, not the close box
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returns null on failure, and the caller then reads GetLastError for its message. The 320 by 240
// size is provisional: fit replaces it once there is a panel to measure.
HWND make_window(const std::string &caption)
{
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass(WINDOW_CLASS, window_proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateWindowExA(WS_EX_CONTROLPARENT, WINDOW_CLASS, caption.c_str(),
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 40, 40, 320, 240, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The window just big enough for the panel and a margin around it.
void fit(HWND window, HWND panel)
{
    RECT rect;
    GetWindowRect(panel, &rect);
    // A panel of 200 by 100 pixels asks for a client area of 216 by 116. The host puts the panel
    // at MARGIN from the left and top, which leaves the same strip at the right and bottom.
    RECT outer = {0, 0, rect.right - rect.left + 2 * MARGIN, rect.bottom - rect.top + 2 * MARGIN};
    // The frame and caption are added outward, so left and top become negative; the window's size
    // is the difference of the edges, not right and bottom alone.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
}

class CWindowOwner {
public:
    explicit CWindowOwner(HWND window) : m_window(window) {}
    ~CWindowOwner()
    {
        if (IsWindow(m_window)) DestroyWindow(m_window);
    }
    CWindowOwner(const CWindowOwner &) = delete;
    CWindowOwner &operator=(const CWindowOwner &) = delete;

private:
    HWND m_window;
};

using CPictures = std::vector<std::pair<std::string, CWindowPicture>>;

// The window as it looks now (into the --shot file), then the dialogs the actions opened.
void take_pictures(HWND window, const std::string &shot, const CActionRunner &runner, CPictures &pictures)
{
    // The window must still exist here, because its picture is taken now. Without a shot path the
    // dialogs' pictures are dropped too. Entries are appended, so what the caller collected before
    // stays in front.
    if (shot.empty()) return;
    pictures.emplace_back(shot, CWindowPicture::Take(window, true));
    pictures.insert(pictures.end(), runner.Pictures().begin(), runner.Pictures().end());
}

void write_pictures(const CPictures &pictures, const char *command, std::ostream &out)
{
    for (const auto &picture : pictures) {
        picture.second.Write(picture.first);
        out << command << ": wrote " << picture.first << " (" << picture.second.Width() << " x "
            << picture.second.Height() << ")\n";
    }
}

// The scene as the actions left it, when -o names a file.
void write_scene(CScene &scene, const std::string &path, const char *command, std::ostream &out)
{
    if (path.empty()) return;
    CFiles::Write(path, CSceneFile::Save(scene));
    out << command << ": wrote " << path << " with " << scene.Objects().size() << " objects\n";
}

}  // namespace

void CPanelCommand::Run(CScene &scene, const CPanelRequest &request, std::ostream &out)
{
    const std::vector<CAction> actions = CActionParser::ParseAll(request.m_actions);
    CSceneObject *object = scene.FindObject(request.m_object);
    if (!object) throw CActionError("the scene has no object " + request.m_object);
    // Tested before make_window, so an object without a panel is reported as bad input
    // (CActionError) and needs no display; host.Show repeats the test but throws CHostError.
    const PanelRoute route = CPanelHost::RouteOf(*object->m_type);
    if (route == PanelRoute::None)
        throw CActionError(object->Describe() +
                           " has no panel: its type gives neither fnGetDialog with fnDialogProc nor fnCreatePanel");
    HWND window = make_window(object->m_name + " (" + object->m_type->m_name + ") - plughost panel");
    if (!window)
        throw CHostError("plughost could not make its window (error " + std::to_string(GetLastError()) +
                         "); under wine, panels need an X display (scripts/plughost starts one)");
    // Declared outside the host's block so that it is destroyed after the host, whose destructor
    // still notifies the object and frees panels that are children of this window.
    const CWindowOwner owner(window);
    CPictures pictures;
    {
        CPanelHost host(scene, window, POINT{MARGIN, MARGIN});
        host.Show(*object);
        fit(window, host.Panel());
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        settle_windows();
        out << "panel: " << object->m_name << " (type " << object->m_type->m_name << ", "
            << CPanelHost::RouteName(route) << ", " << object->m_type->m_library->FileName() << ")\n";
        CControls::List(host.Panel(), &host, out, "  ");
        CActionRunner runner(host, scene, out, request.m_shot);
        runner.Run(actions);
        settle_windows();
        if (!actions.empty()) {
            out << "after the actions: the panel of " << host.Current()->m_name << "\n";
            CControls::List(host.Panel(), &host, out, "  ");
        }
        take_pictures(host.Panel(), request.m_shot, runner, pictures);
    }
    write_pictures(pictures, "panel", out);
}

int CPanelCommand::Command(CCommandRun &run)
{
    auto scene = run.LoadScene(run.ScenePath());
    const std::vector<std::string> &arguments = run.Options().m_arguments;
    CPanelRequest request;
    // at throws std::out_of_range when the object's name is missing, so begin() + 2 below is
    // reached only with two words or more.
    request.m_object = arguments.at(1);
    request.m_actions.assign(arguments.begin() + 2, arguments.end());
    request.m_shot = run.Options().m_shot;
    Run(*scene, request, run.Out());
    write_scene(*scene, run.Options().m_output, "panel", run.Out());
    return 0;
}

bool CPanelCommand::EditIsInteractive(const std::vector<std::string> &arguments, const std::string &shot)
{
    // The first word is the scene and is not tested. With no words at all begin() equals end() and
    // none_of answers true. A scene and an object's name alone give an interactive window; one
    // action word or a shot path does not.
    return shot.empty() && std::none_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                                        [](const std::string &word) { return CActionParser::IsAction(word); });
}

int CPanelCommand::Edit(CCommandRun &run)
{
    auto scene = run.LoadScene(run.ScenePath());
    const COptions &options = run.Options();
    std::vector<std::string> words(options.m_arguments.begin() + 1, options.m_arguments.end());
    std::string name;
    // The second word is an object's name unless it reads as an action, so an object with such a
    // name cannot be picked here.
    if (!words.empty() && !CActionParser::IsAction(words.front())) {
        name = words.front();
        words.erase(words.begin());
    }
    const std::vector<CAction> actions = CActionParser::ParseAll(words);
    CSceneObject *object = nullptr;
    if (!name.empty() && !(object = scene->FindObject(name))) throw CActionError("the scene has no object " + name);
    // Without a name, the first object that has a panel.
    for (const auto &candidate : scene->Objects())
        if (!object && CPanelHost::RouteOf(*candidate->m_type) != PanelRoute::None) object = candidate.get();
    const bool interactive = EditIsInteractive(options.m_arguments, options.m_shot);
    // Only actions need a panel. Without them the editor may open with nothing selected, or on a
    // named object that has no panel.
    if (!actions.empty() && (!object || CPanelHost::RouteOf(*object->m_type) == PanelRoute::None))
        throw CActionError(object ? object->Describe() + " has no panel"
                                  : std::string("no object of the scene has a panel"));
    const std::string savePath = options.m_output.empty() ? run.ScenePath() : options.m_output;
    CPictures pictures;
    {
        CEditorWindow editor(*scene, savePath, CFiles::FileName(run.ScenePath()), &run.Plugins());
        editor.m_source = run.ScenePath();
        editor.m_povray = options.m_povray;
        if (object) editor.Select(*object);
        editor.Show();
        if (options.m_live) editor.StartLive();
        if (interactive) {
            g_host.m_interactive = true;
            editor.RunInteractively();
            return 0;
        }
        CActionRunner runner(editor.Panels(), *scene, run.Out(), options.m_shot);
        CEditorActions windowActions(editor);
        runner.m_windowActions = &windowActions;
        // What the workbench's message pane showed, for whoever ran the
        // actions, also when one of them failed.
        const auto report = [&] {
            if (CLiveEditor *live = editor.Live())
                for (const std::string &line : live->Messages()) run.Out() << "edit: live: " << line << "\n";
        };
        try {
            runner.Run(actions);
        } catch (const CActionError &) {
            report();
            throw;
        }
        report();
        // Replaces the empty list before take_pictures appends to it: the window actions' pictures
        // come first, then the editor window, then the dialogs.
        pictures = windowActions.Pictures();
        // The views catch up with the last change before the picture.
        settle_windows();
        editor.Refresh();
        settle_windows();
        take_pictures(editor.Window(), options.m_shot, runner, pictures);
    }
    write_pictures(pictures, "edit", run.Out());
    // Takes m_output, not savePath, so without -o this writes nothing and the scene's own file is
    // left alone here.
    write_scene(*scene, options.m_output, "edit", run.Out());
    return 0;
}
