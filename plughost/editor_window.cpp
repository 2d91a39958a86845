#include "editor_window.h"

#include <algorithm>

#include "callback_guard.h"
#include "canvas.h"
#include "files.h"
#include "geometry.h"
#include "host_error.h"
#include "host_services.h"
#include "live_editor.h"
#include "live_kept.h"
#include "panel_host.h"
#include "plugin_library.h"
#include "scene.h"
#include "scene_file.h"
#include "views.h"
#include "window_text.h"

namespace {

const char *const WINDOW_CLASS = "plughost editor";
const char *const VIEWS_CLASS = "plughost views";
const char *const PROP_EDITOR = "plughost.editor";
constexpr int GAP = 8;
constexpr int LIST_WIDTH = 190;
constexpr int PANEL_WIDTH = 270;  // room for the widest of the plug-ins' panels
constexpr int VIEWS_WIDTH = 600;  // the four views, scaled from their picture
constexpr int LIVE_VIEWS_WIDTH = 440;
constexpr int CAPTION_HEIGHT = 18;
constexpr int STATUS_HEIGHT = 22;
constexpr int ID_LIST = 100, ID_SAVE = 200, ID_CLOSE = 201, ID_LIVE = 202, ID_RELOAD = 203;
constexpr UINT_PTR CHANGE_TIMER = 1;

// A kept object (its type not registered now) says so in its entry.
std::string entry(const CSceneObject &object)
{
    return object.m_name + "  (" + object.m_type->m_name +
           (CKeptTypes::IsKept(*object.m_type) ? ", kept)" : ")");
}

// The size of 10 by 10 is a placeholder, as for the other children; Layout sets the real places.
// WM_SETFONT doesn't hand over the font, so the font has to outlive the window.
HWND label(HWND parent, const char *text, HFONT font)
{
    HWND window = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

}  // namespace

void CEditorWindow::RegisterClasses()
{
    static bool done = false;
    if (done) return;
    RegisterWindowClass(WINDOW_CLASS, WindowProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    RegisterWindowClass(VIEWS_CLASS, ViewsProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    done = true;
}

CEditorWindow::CEditorWindow(CScene &scene, const std::string &path, const std::string &title, CPluginSet *plugins)
    : m_scene(scene), m_path(path), m_title(title), m_plugins(plugins)
{
    RegisterClasses();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, ID_SAVE, "&Save\tCtrl+S");
    if (m_plugins) {
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, ID_LIVE, "&Live workbench");
        AppendMenuA(file, MF_STRING | MF_GRAYED, ID_RELOAD, "&Reload scripts\tF5");
    }
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, ID_CLOSE, "&Close");
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    m_window = CreateWindowExA(WS_EX_CONTROLPARENT, WINDOW_CLASS, (m_title + " - plughost").c_str(),
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 20, 20, 800,
                               600, nullptr, menu, GetModuleHandleA(nullptr), nullptr);
    if (!m_window)
        throw CHostError("plughost could not make its window (error " + std::to_string(GetLastError()) +
                         "); under wine, the editor needs an X display (scripts/plughost starts one)");
    SetPropA(m_window, PROP_EDITOR, this);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_font = CreateFontIndirectA(&metrics.lfMessageFont);
    m_caption = label(m_window, "Objects", m_font);
    m_list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0,
                             10, 10, m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_LIST)),
                             GetModuleHandleA(nullptr), nullptr);
    SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    ShowObjects();
    m_views = CreateWindowExA(WS_EX_CLIENTEDGE, VIEWS_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_window, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetPropA(m_views, PROP_EDITOR, this);
    m_status = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE,
                               0, 0, 10, 10, m_window, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(m_status, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_panels = std::make_unique<CPanelHost>(m_scene, m_window, POINT{GAP + LIST_WIDTH + GAP, GAP + CAPTION_HEIGHT});
    m_panels->m_onValueChanged = [this] { m_dirty = true; };
    m_panels->m_onShow = [this](CSceneObject &object) {
        MarkInList(object);
        SetStatus(entry(object) + ": " + CPanelHost::RouteName(CPanelHost::RouteOf(*object.m_type)));
    };
    Layout();
    SetStatus(std::to_string(m_scene.Objects().size()) + " objects; choose one to see its panel");
    SetTimer(m_window, CHANGE_TIMER, 150, nullptr);
}

CEditorWindow::~CEditorWindow()
{
    m_live.reset();    // before the panels it uses
    m_panels.reset();  // before the window that holds the panels
    if (IsWindow(m_window)) {
        KillTimer(m_window, CHANGE_TIMER);
        RemovePropA(m_window, PROP_EDITOR);
        DestroyWindow(m_window);
    }
    if (m_font) DeleteObject(m_font);
}

// The live workbench narrows the views, so that its render pane fits beside
// them on a screen of 1280 pixels, and adds its message pane below.
void CEditorWindow::Layout()
{
    const int top = GAP + CAPTION_HEIGHT;
    const int viewsLeft = GAP + LIST_WIDTH + GAP + PANEL_WIDTH + GAP;
    const SIZE views = ViewsShown();
    const int height = views.cy;
    MoveWindow(m_caption, GAP, GAP, LIST_WIDTH, CAPTION_HEIGHT - 2, FALSE);
    MoveWindow(m_list, GAP, top, LIST_WIDTH, height, FALSE);
    MoveWindow(m_views, viewsLeft, top, views.cx + 4, height + 4, FALSE);
    int width = viewsLeft + views.cx + 4 + GAP;
    int bottom = top + height + 4 + GAP;
    if (m_live) {
        const RECT render = {width, GAP, width + CLiveEditor::SIDE_WIDTH, bottom - GAP};
        width += CLiveEditor::SIDE_WIDTH + GAP;
        const RECT messages = {GAP, bottom, width - GAP, bottom + CLiveEditor::MESSAGES_HEIGHT};
        m_live->Place(render, messages, m_font);
        bottom = messages.bottom + GAP;
    }
    MoveWindow(m_status, 0, bottom, width, STATUS_HEIGHT, FALSE);
    RECT outer = {0, 0, width, bottom + STATUS_HEIGHT};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(m_window, nullptr, TRUE);
}

// For a type with a panel, the list mark and the status text come from the m_onShow callback, set
// in the constructor. A type without one shows no panel, so both are done here.
void CEditorWindow::Select(CSceneObject &object)
{
    if (CPanelHost::RouteOf(*object.m_type) == PanelRoute::None) {
        m_panels->ShowNone();
        MarkInList(object);
        SetStatus(entry(object) + ": this type has no panel");
        return;
    }
    m_panels->Show(object);
}

void CEditorWindow::ShowObjects()
{
    const LRESULT chosen = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
    SendMessageA(m_list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(m_list, LB_RESETCONTENT, 0, 0);
    for (const auto &object : m_scene.Objects())
        SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry(*object).c_str()));
    if (chosen >= 0) SendMessageA(m_list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    SendMessageA(m_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_list, nullptr, TRUE);
}

void CEditorWindow::Reloaded(const std::string &chosen)
{
    m_panels->ShowNone();
    ShowObjects();
    if (CSceneObject *object = m_scene.FindObject(chosen)) Select(*object);
    RedrawViews();
    m_changed = false;
    SetWindowTextA(m_window, (m_title + " - plughost").c_str());
}

CSceneObject *CEditorWindow::Chosen() const
{
    const LRESULT index = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
    const auto &objects = m_scene.Objects();
    return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)].get() : nullptr;
}

CLiveEditor &CEditorWindow::StartLive()
{
    if (!m_live) {
        if (!m_plugins) throw CHostError("this editor has no plug-ins to reload");
        m_live = std::make_unique<CLiveEditor>(*this, m_scene, *m_plugins, m_source.empty() ? m_path : m_source,
                                               m_povray);
        CheckMenuItem(GetMenu(m_window), ID_LIVE, MF_CHECKED);
        EnableMenuItem(GetMenu(m_window), ID_RELOAD, MF_ENABLED);
        Layout();
        m_live->SceneChanged();
    }
    return *m_live;
}

// LB_SETCURSEL doesn't send LBN_SELCHANGE, so marking an entry from code doesn't lead back into
// Select.
void CEditorWindow::MarkInList(const CSceneObject &object)
{
    const auto &objects = m_scene.Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == &object) SendMessageA(m_list, LB_SETCURSEL, i, 0);
}

// Draws before the window appears, so its first paint has a picture. An error in this drawing goes
// to the caller, unlike one in Refresh.
void CEditorWindow::Show()
{
    DrawViews();
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
    settle_windows([this] { Refresh(); });
}

void CEditorWindow::Refresh()
{
    if (g_host.Notices() != m_seenCalls) m_dirty = true;
    // Not while a dialog of the panel is open: the plug-in is inside its own
    // request then and would be asked for its wireframe in the middle of it.
    if (!IsWindowEnabled(m_window)) return;
    if (m_live) m_live->Tick();
    if (m_dirty) RedrawViews();
}

// A drawing the plug-in made impossible (a wireframe beyond plughost's
// limit) is told in the status line; the editor goes on. With the live
// workbench, the script errors of the drawing go to its message pane, and
// the change to a new render.
void CEditorWindow::RedrawViews()
{
    try {
        if (m_live)
            m_live->Catching([this] { DrawViews(); });
        else
            DrawViews();
    } catch (const std::exception &error) {
        SetStatus(error.what());
    }
    if (m_live) m_live->SceneChanged();
}

void CEditorWindow::DrawViews()
{
    m_seenCalls = g_host.Notices();
    if (m_dirty && m_pixels.size()) m_changed = true;
    m_dirty = false;
    std::vector<CObjectGeometry> geometry;
    for (const auto &object : m_scene.Objects()) geometry.push_back(CGeometry::Collect(*object, true));
    CRasterCanvas canvas(CViews::WIDTH, CViews::HEIGHT);
    CViews::Draw(geometry, m_title, canvas);
    const std::vector<uint8_t> &rgb = canvas.Pixels();
    m_viewsWidth = canvas.Width();
    m_viewsHeight = canvas.Height();
    m_pixels.assign(static_cast<size_t>(m_viewsWidth) * m_viewsHeight * 4, 0);
    for (size_t i = 0; i < static_cast<size_t>(m_viewsWidth) * m_viewsHeight; ++i) {
        m_pixels[4 * i] = rgb[3 * i + 2];
        m_pixels[4 * i + 1] = rgb[3 * i + 1];
        m_pixels[4 * i + 2] = rgb[3 * i];
    }
    InvalidateRect(m_views, nullptr, FALSE);
    if (m_changed) SetWindowTextA(m_window, ("*" + m_title + " - plughost").c_str());
}

void CEditorWindow::PaintViews(HDC dc)
{
    const SIZE views = ViewsShown();
    PaintPixels(dc, m_pixels, m_viewsWidth, m_viewsHeight, views.cx, views.cy);
}

SIZE CEditorWindow::ViewsShown() const
{
    const int width = m_live ? LIVE_VIEWS_WIDTH : VIEWS_WIDTH;
    return {width, width * CViews::HEIGHT / CViews::WIDTH};
}

void CEditorWindow::PaintPixels(HDC dc, const std::vector<uint8_t> &pixels, int pictureWidth, int pictureHeight,
                                int width, int height)
{
    if (pixels.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pictureWidth;
    info.bmiHeader.biHeight = -pictureHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, width, height, 0, 0, pictureWidth, pictureHeight, pixels.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

void CEditorWindow::SetStatus(const std::string &text) { SetWindowTextA(m_status, ("  " + text).c_str()); }

bool CEditorWindow::Save()
{
    try {
        CFiles::Write(m_path, CSceneFile::Save(m_scene));
    } catch (const std::exception &error) {
        SetStatus(error.what());
        return false;
    }
    m_changed = false;
    if (m_live) m_live->Saved();
    SetWindowTextA(m_window, (m_title + " - plughost").c_str());
    SetStatus("saved to " + m_path);
    return true;
}

void CEditorWindow::OnCommand(int id, int code)
{
    if (id == ID_LIST && code == LBN_SELCHANGE) {
        CSceneObject *chosen = Chosen();
        if (!chosen) return;
        try {
            Select(*chosen);
        } catch (const std::exception &error) {
            SetStatus(error.what());
        }
    } else if (id == ID_SAVE) {
        Save();
    } else if (id == ID_LIVE && m_plugins) {
        StartLive();
    } else if (id == ID_RELOAD && m_live) {
        m_live->Reload();
    } else if (id == ID_CLOSE) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
    }
}

void CEditorWindow::RunInteractively()
{
    ACCEL accelerators[] = {{FVIRTKEY | FCONTROL, 'S', ID_SAVE}, {FVIRTKEY, VK_F5, ID_RELOAD}};
    HACCEL keys = CreateAcceleratorTableA(accelerators, 2);
    MSG message;
    while (!m_closed && GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorA(m_window, keys, &message)) continue;
        // Enter in a number field hands the number over without leaving it.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && m_panels->IsNumberField(message.hwnd)) {
            m_panels->CommitNumber(message.hwnd);
            continue;
        }
        if (IsDialogMessageA(m_window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyAcceleratorTable(keys);
}

LRESULT CALLBACK CEditorWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CEditorWindow *editor = static_cast<CEditorWindow *>(GetPropA(window, PROP_EDITOR));
    if (!editor) return DefWindowProcA(window, message, wParam, lParam);
    // Called by the system: nothing thrown may leave.
    return CCallbackGuard::Catch("the editor's window procedure", LRESULT(0), [&]() -> LRESULT {
    switch (message) {
    case WM_COMMAND: editor->OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_TIMER: editor->Refresh(); return 0;
    case WM_CLOSE:
        if (editor->m_changed) {
            const int answer = MessageBoxA(window, ("Save the changes to " + editor->m_path + "?").c_str(), "plughost",
                                           MB_YESNOCANCEL | MB_ICONQUESTION);
            // Cancel, or Yes with a failed save, keeps the editor open. No goes on and drops the
            // changes.
            if (answer == IDCANCEL || (answer == IDYES && !editor->Save())) return 0;
        }
        // Ends the loop in RunInteractively and hides the window. The default handling would
        // destroy it here, while the panels are still in it; the destructor does that in the right
        // order.
        editor->m_closed = true;
        ShowWindow(window, SW_HIDE);
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
    });
}

LRESULT CALLBACK CEditorWindow::ViewsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (CEditorWindow *editor = static_cast<CEditorWindow *>(GetPropA(window, PROP_EDITOR)))
        CCallbackGuard::Catch("the editor's views", 0, [&] {
            editor->PaintViews(dc);
            return 0;
        });
    // Runs even when PaintViews throws, since the guard catches inside the pair. BeginPaint also
    // marks the area as painted; without it WM_PAINT would keep coming.
    EndPaint(window, &paint);
    return 0;
}
