// The live workbench of the editor.
#include "live_editor.h"

#include "box_report.h"
#include "editor_window.h"
#include "files.h"
#include "host_services.h"
#include "live_preview.h"
#include "msgbox_capture.h"
#include "panel_host.h"
#include "plugin_library.h"
#include "scene.h"
#include "scene_file.h"
#include "window_text.h"

namespace {

const char *const RENDER_CLASS = "plughost render pane";
// RenderProc is static, so the pane carries its CLiveEditor as a window property under this name;
// the destructor takes it off before the window goes.
const char *const PROP_LIVE = "plughost.live";
constexpr int CAPTION_HEIGHT = 18;
constexpr size_t KEPT_MESSAGES = 200;  // the pane shows the newest
constexpr UINT_PTR LIVE_TIMER = 2;     // beside the editor's own: a change is seen within 50 ms
constexpr UINT LIVE_TICK_MS = 50;

// The window starts at 10 by 10 in the parent's corner; Place gives it its real position and size.
HWND child(HWND parent, const char *kind, DWORD style, DWORD extended = 0)
{
    return CreateWindowExA(extended, kind, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The number and the noun that fits it: 1 gives "1 object", 0 and 3 give "0 objects" and "3
// objects".
std::string plural(size_t n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

// m_scripts asks m_reload for its paths, which works because the header declares m_reload first:
// members are initialised in the order of declaration. The scene is only watched here; the first
// render starts with SceneChanged.
CLiveEditor::CLiveEditor(CEditorWindow &editor, CScene &scene, CPluginSet &plugins, const std::string &scenePath,
                         const std::string &povray)
    : m_editor(editor), m_scene(scene), m_scenePath(scenePath), m_reload(scene, plugins, g_host),
      m_scripts(m_reload.ScriptPaths()), m_sceneFile({scenePath}),
      m_preview(std::make_unique<CLivePreview>(scene, scenePath, povray, RENDER_WIDTH, RENDER_HEIGHT))
{
    static bool registered = false;
    // The class is registered once for the process. A failed attempt leaves the flag false, so the
    // next editor tries again. A system colour used as a class brush has to be passed as its
    // number plus one.
    if (!registered) registered = RegisterWindowClass(RENDER_CLASS, RenderProc, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
    HWND window = m_editor.Window();
    m_renderCaption = child(window, "STATIC", SS_LEFTNOWORDWRAP);
    m_render = child(window, RENDER_CLASS, 0, WS_EX_CLIENTEDGE);
    SetPropA(m_render, PROP_LIVE, this);
    m_messagesCaption = child(window, "STATIC", SS_LEFTNOWORDWRAP);
    m_messagePane = child(window, "EDIT", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE);
    // The lambda holds this, so the destructor has to take the listener out again.
    CBoxReport::SetListener([this](const std::string &during, const CapturedBox &box) {
        OnBox(during, box.caption, box.text);
    });
    // Without a callback the timer sends WM_TIMER to the editor's window, not to a pane.
    SetTimer(window, LIVE_TIMER, LIVE_TICK_MS, nullptr);
    std::string watched;
    for (const std::string &path : m_scripts.Paths()) watched += (watched.empty() ? "" : ", ") + path;
    Message(watched.empty() ? "no plug-in reads scripts; only the scene file is watched"
                            : "watching " + watched + " and " + m_scenePath);
    if (!m_preview->Available()) Message("render: " + m_preview->Unavailable());
    ShowMessages();
}

// The listener and the timer go first, so that neither reaches a half-destroyed editor. The
// property goes before the windows, so that a late paint finds no editor. m_preview still exists
// here and is destroyed after this body.
CLiveEditor::~CLiveEditor()
{
    CBoxReport::SetListener(nullptr);
    KillTimer(m_editor.Window(), LIVE_TIMER);
    RemovePropA(m_render, PROP_LIVE);
    for (HWND window : {m_renderCaption, m_render, m_messagesCaption, m_messagePane}) DestroyWindow(window);
}

void CLiveEditor::Place(const RECT &render, const RECT &messages, HFONT font)
{
    const int width = render.right - render.left;
    MoveWindow(m_renderCaption, render.left, render.top, width, CAPTION_HEIGHT - 2, FALSE);
    // The 4 pixels more leave room for the sunken frame, as SIDE_WIDTH does across, so that a
    // whole picture of 240 rows fits inside. FALSE leaves the repainting to the caller.
    MoveWindow(m_render, render.left, render.top + CAPTION_HEIGHT, width, RENDER_HEIGHT + 4, FALSE);
    MoveWindow(m_messagesCaption, messages.left, messages.top, messages.right - messages.left, CAPTION_HEIGHT - 2, FALSE);
    MoveWindow(m_messagePane, messages.left, messages.top + CAPTION_HEIGHT, messages.right - messages.left,
               messages.bottom - messages.top - CAPTION_HEIGHT, FALSE);
    for (HWND window : {m_renderCaption, m_messagesCaption, m_messagePane})
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowRenderState();
    ShowMessages();
}

void CLiveEditor::Tick()
{
    // Not from inside a plug-in's call (a message box of its own lets the
    // timer through): its library must not be unloaded under it, nor the
    // scene exported in the middle of its request.
    if (CPluginCall::Current()) return;
    if (!m_sceneFile.Poll().empty()) ReloadScene();
    // A change only sets the flag, and the first poll without a new one reloads: a script seen
    // changing on ticks 1 and 2 and quiet on tick 3 is reloaded on tick 3.
    const bool changing = !m_scripts.Poll().empty();
    if (changing) {
        m_scriptsChanged = true;  // an editor may still be writing: reload once it is done
    } else if (m_scriptsChanged) {
        // Cleared before the call, because Reload sets the flag again when it has to put the work
        // off; clearing it afterwards would lose that request.
        m_scriptsChanged = false;
        Reload();
    }
    if (m_preview->Poll()) InvalidateRect(m_render, nullptr, FALSE);
    // Compared with the failure last listed, so that a lasting one is not listed again on every
    // tick. The empty text is remembered too, so the same failure is listed anew once a tick has
    // seen it gone.
    if (m_preview->Failure() != m_renderFailure) {
        m_renderFailure = m_preview->Failure();
        if (!m_renderFailure.empty()) Message("render: POV-Ray failed: " + m_renderFailure);
    }
    ShowRenderState();
}

// Puts itself off while a plug-in's call is running. Otherwise it closes the panel, lets m_reload
// do the work, reports the outcome and brings the selection back.
void CLiveEditor::Reload()
{
    if (CPluginCall::Current()) {
        m_scriptsChanged = true;  // the next tick after the call reloads
        return;
    }
    // Remembered by name, which the reload leaves unchanged, while the instance and type behind
    // the object are replaced.
    const std::string chosen = m_editor.Chosen() ? m_editor.Chosen()->m_name : "";
    // The panel may belong to a library about to be unloaded, so it is closed while that code is
    // still there.
    m_editor.Panels().ShowNone();
    CReloadOutcome outcome;
    Catching([&] { outcome = m_reload.Reload(); });
    m_scripts.Poll();  // what the reload itself read is no change
    const std::string made = plural(outcome.m_remade, "object", "objects") + " made again";
    Message("reload " + std::to_string(m_reload.Reloads()) + ": " + made +
            (outcome.m_kept
                 ? ", " + plural(outcome.m_kept, "object", "objects") + " kept without their type (not registered now)"
                 : ""));
    for (const std::string &problem : outcome.m_problems) Message("  " + problem);
    m_editor.ShowObjects();
    if (CSceneObject *object = chosen.empty() ? nullptr : m_scene.FindObject(chosen)) {
        // Selecting may fail in the newly loaded plug-in; that becomes a message, and the views
        // and the status are still brought up to date.
        try {
            Catching([&] { m_editor.Select(*object); });
        } catch (const std::exception &error) {
            Message(error.what());
        }
    }
    m_editor.RedrawViews();
    m_editor.SetStatus("scripts reloaded (" + std::to_string(m_reload.Reloads()) + "): " + made +
                       (outcome.m_kept ? ", " + std::to_string(outcome.m_kept) + " kept without their type" : "") +
                       (outcome.m_problems.empty() ? "" : "; see the messages"));
}

// Refuses while there are unsaved changes. Otherwise the file is tried on a scene of its own, and
// only when that succeeds is the open scene cleared and filled.
void CLiveEditor::ReloadScene()
{
    const std::string keeps = "; the editor keeps its own copy (File > Save writes over that change)";
    if (m_editor.Changed()) {
        Message(m_scenePath + " was changed by another program, and this editor has unsaved changes" + keeps);
        return;
    }
    const std::string chosen = m_editor.Chosen() ? m_editor.Chosen()->m_name : "";
    // Marks the point of no return: a failure before it leaves the open scene as it was, a failure
    // after it leaves a partly filled one.
    bool cleared = false;
    try {
        Catching([&] {
            // Read once for both loads, so that another write to the file between them cannot make
            // the second differ from the text that was tried.
            const std::string text = CFiles::Read(m_scenePath);
            {
                CScene trial(m_scene.Plugins());  // the services answer from it while it loads
                CSceneFile::Load(text, m_scenePath, trial);
            }
            m_editor.Panels().ShowNone();
            cleared = true;
            m_scene.Clear();
            CSceneFile::Load(text, m_scenePath, m_scene);
        });
    } catch (const std::exception &error) {
        Message(m_scenePath + " was changed by another program but cannot be loaded: " + error.what() +
                (cleared ? "; the editor now holds what of it loaded" : keeps));
        // With the old scene gone the editor must still be refreshed, even though the load broke
        // off.
        if (!cleared) return;
    }
    // Counts a load that broke off after the clearing too, since the scene was replaced then as
    // well.
    ++m_sceneLoads;
    Message("scene " + std::to_string(m_sceneLoads) + ": " + m_scenePath + " loaded again (" +
            plural(m_scene.Objects().size(), "object", "objects") + ")");
    m_editor.Reloaded(chosen);
}

// A failed export is only a message here, so the caller goes on without a new picture. The preview
// has counted the change by then and calls the picture shown older than the scene.
void CLiveEditor::SceneChanged()
{
    try {
        Catching([this] { m_preview->Start(); });
    } catch (const std::exception &error) {
        Message("render: " + std::string(error.what()));
    }
    ShowRenderState();
}

// Takes the editor's own write out of the watch and drops the result, so that the next Tick does
// not load the file again.
void CLiveEditor::Saved() { m_sceneFile.Poll(); }

void CLiveEditor::Catching(const std::function<void()> &body)
{
    // Interactive, no capture is active: one for the body only, so that a
    // box does not hold the loop; in a batch run main's capture catches them.
    std::unique_ptr<CMessageBoxCapture> own;
    // A nested call uses the capture already active. One made here ends when the function is left,
    // also by an exception, which passes on to the caller.
    if (!CMessageBoxCapture::Active()) own = std::make_unique<CMessageBoxCapture>(false);
    body();
}

void CLiveEditor::OnBox(const std::string &during, const std::string &caption, const std::string &text)
{
    ++m_boxes;
    CapturedBox box{caption, text};
    if (CBoxReport::IsScriptError(box)) ++m_scriptErrors;
    // With "x" running, a box "Error" saying "no file" is listed as "during x: Error: no file";
    // with nothing running the line starts at "Error".
    Message((during.empty() ? "" : "during " + during + ": ") + caption + ": " + text);
}

void CLiveEditor::Message(const std::string &line)
{
    m_messages.push_back(line);
    // The 201st line pushes out the oldest.
    if (m_messages.size() > KEPT_MESSAGES) m_messages.erase(m_messages.begin());
    ShowMessages();
}

void CLiveEditor::ShowMessages()
{
    if (!m_messagePane) return;
    std::string text;
    for (const std::string &line : m_messages) {
        // An edit control breaks lines at "\r\n" only. A break inside a message also indents what
        // follows by four spaces, so that it still reads as one entry.
        for (char c : line) text += c == '\n' ? std::string("\r\n    ") : std::string(1, c);
        text += "\r\n";
    }
    SetWindowTextA(m_messagePane, text.c_str());
    // Setting the text puts the view back to the top; moving the caret to the end and scrolling to
    // it shows the newest line.
    SendMessageA(m_messagePane, EM_SETSEL, text.size(), text.size());
    SendMessageA(m_messagePane, EM_SCROLLCARET, 0, 0);
    SetWindowTextA(m_messagesCaption, ("Messages: " + plural(static_cast<size_t>(m_boxes), "message box", "message boxes") +
                                       ", " + plural(static_cast<size_t>(m_scriptErrors), "script error", "script errors"))
                                          .c_str());
}

void CLiveEditor::ShowRenderState()
{
    const std::string state = "Render: " + m_preview->State();
    // Tick comes here about 20 times a second; the comparison keeps the caption from being set and
    // redrawn each time.
    if (state == m_renderState) return;
    m_renderState = state;
    SetWindowTextA(m_renderCaption, state.c_str());
}

size_t CLiveEditor::Pictures() const { return m_preview->Pictures(); }

bool CLiveEditor::PictureCurrent() const { return m_preview->Current(); }

bool CLiveEditor::RenderAvailable() const { return m_preview->Available(); }

std::string CLiveEditor::RenderUnavailable() const { return m_preview->Unavailable(); }

LRESULT CALLBACK CLiveEditor::RenderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // The property is missing before the constructor sets it and after the destructor removes it.
    // BeginPaint and EndPaint run even then, because without them Windows would keep sending
    // WM_PAINT.
    if (auto *live = static_cast<CLiveEditor *>(GetPropA(window, PROP_LIVE))) {
        const CLivePreview &preview = *live->m_preview;
        CEditorWindow::PaintPixels(dc, preview.Pixels(), preview.Width(), preview.Height(), RENDER_WIDTH,
                                   RENDER_HEIGHT);
    }
    EndPaint(window, &paint);
    return 0;
}
