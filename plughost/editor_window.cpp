#include "editor_window.h"

#include <algorithm>

#include "callback_guard.h"
#include "canvas.h"
#include "files.h"
#include "geometry.h"
#include "host_error.h"
#include "host_services.h"
#include "panel_host.h"
#include "plugin_library.h"
#include "scene.h"
#include "scene_file.h"
#include "views.h"

namespace {

const char *const WINDOW_CLASS = "plughost editor";
const char *const VIEWS_CLASS = "plughost views";
const char *const PROP_EDITOR = "plughost.editor";
constexpr int GAP = 8;
constexpr int LIST_WIDTH = 190;
constexpr int PANEL_WIDTH = 270;  // room for the widest of the plug-ins' panels
constexpr int VIEWS_WIDTH = 600;  // the four views, scaled from their picture
constexpr int VIEWS_HEIGHT = VIEWS_WIDTH * CViews::HEIGHT / CViews::WIDTH;
constexpr int CAPTION_HEIGHT = 18;
constexpr int STATUS_HEIGHT = 22;
constexpr int ID_LIST = 100, ID_SAVE = 200, ID_CLOSE = 201;
constexpr UINT_PTR CHANGE_TIMER = 1;

std::string entry(const CSceneObject &object) { return object.m_name + "  (" + object.m_type->m_name + ")"; }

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
    WNDCLASSA type = {};
    type.hInstance = GetModuleHandleA(nullptr);
    type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpfnWndProc = WindowProc;
    type.lpszClassName = WINDOW_CLASS;
    RegisterClassA(&type);
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    type.lpfnWndProc = ViewsProc;
    type.lpszClassName = VIEWS_CLASS;
    RegisterClassA(&type);
    done = true;
}

CEditorWindow::CEditorWindow(CScene &scene, const std::string &path, const std::string &title)
    : m_scene(scene), m_path(path), m_title(title)
{
    RegisterClasses();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, ID_SAVE, "&Save\tCtrl+S");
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
    for (const auto &object : m_scene.Objects())
        SendMessageA(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry(*object).c_str()));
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
    m_panels.reset();  // before the window that holds the panels
    if (IsWindow(m_window)) {
        KillTimer(m_window, CHANGE_TIMER);
        RemovePropA(m_window, PROP_EDITOR);
        DestroyWindow(m_window);
    }
    if (m_font) DeleteObject(m_font);
}

void CEditorWindow::Layout()
{
    const int top = GAP + CAPTION_HEIGHT;
    const int viewsLeft = GAP + LIST_WIDTH + GAP + PANEL_WIDTH + GAP;
    const int height = VIEWS_HEIGHT;
    MoveWindow(m_caption, GAP, GAP, LIST_WIDTH, CAPTION_HEIGHT - 2, FALSE);
    MoveWindow(m_list, GAP, top, LIST_WIDTH, height, FALSE);
    MoveWindow(m_views, viewsLeft, top, VIEWS_WIDTH + 4, VIEWS_HEIGHT + 4, FALSE);
    const int width = viewsLeft + VIEWS_WIDTH + 4 + GAP;
    const int bottom = top + height + 4 + GAP;
    MoveWindow(m_status, 0, bottom, width, STATUS_HEIGHT, FALSE);
    RECT outer = {0, 0, width, bottom + STATUS_HEIGHT};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)));
    SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
}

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

void CEditorWindow::MarkInList(const CSceneObject &object)
{
    const auto &objects = m_scene.Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == &object) SendMessageA(m_list, LB_SETCURSEL, i, 0);
}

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
    if (!m_dirty || !IsWindowEnabled(m_window)) return;
    // A drawing the plug-in made impossible (a wireframe beyond plughost's
    // limit) is told in the status line; the editor goes on.
    try {
        DrawViews();
    } catch (const std::exception &error) {
        SetStatus(error.what());
    }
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
    if (m_pixels.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_viewsWidth;
    info.bmiHeader.biHeight = -m_viewsHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, VIEWS_WIDTH, VIEWS_HEIGHT, 0, 0, m_viewsWidth, m_viewsHeight, m_pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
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
    SetWindowTextA(m_window, (m_title + " - plughost").c_str());
    SetStatus("saved to " + m_path);
    return true;
}

void CEditorWindow::OnCommand(int id, int code)
{
    if (id == ID_LIST && code == LBN_SELCHANGE) {
        const LRESULT index = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
        if (index < 0 || static_cast<size_t>(index) >= m_scene.Objects().size()) return;
        try {
            Select(*m_scene.Objects()[static_cast<size_t>(index)]);
        } catch (const std::exception &error) {
            SetStatus(error.what());
        }
    } else if (id == ID_SAVE) {
        Save();
    } else if (id == ID_CLOSE) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
    }
}

void CEditorWindow::RunInteractively()
{
    HACCEL keys = nullptr;
    ACCEL save = {FVIRTKEY | FCONTROL, 'S', ID_SAVE};
    keys = CreateAcceleratorTableA(&save, 1);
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
            if (answer == IDCANCEL || (answer == IDYES && !editor->Save())) return 0;
        }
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
    EndPaint(window, &paint);
    return 0;
}
