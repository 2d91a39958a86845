// CPluginPanel on a plain dialog window.
#include "framework/plugin_panel.h"

#include "classlib/module_state.h"
#include "framework/host_guard.h"
#include "framework/plugin_object.h"
#include "framework/scene_interface.h"

CPluginPanel::CPluginPanel(unsigned templateId, HWND parent) : m_nTemplateId(templateId), m_hParent(parent) {}

CPluginPanel::~CPluginPanel()
{
    if (m_hWnd) {
        SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
        DestroyWindow(m_hWnd);
    }
}

void CPluginPanel::SetObject(CPluginObject *object)
{
    m_pObject = object;
    if (!object) return;
    LoadFromObject();
    UpdateData(FALSE);
}

void CPluginPanel::SetSceneInterface(CSceneInterface *scene)
{
    m_pScene = scene;
    m_pSceneBlock = scene ? static_cast<SceneServicesBlock *>(scene->GetBlock()) : nullptr;
}

int CPluginPanel::OnValueChanged(CPluginObject *object, int32_t id, double value)
{
    return object ? object->ValueChanged(id, value) : 0;
}

int CPluginPanel::GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info)
{
    return object && object->GetControlInfo(id, info) ? 1 : 0;
}

bool CPluginPanel::Create(HWND parent)
{
    if (parent) m_hParent = parent;
    m_hWnd = CreateDialogParamA(GetResourceHandle(), MAKEINTRESOURCEA(m_nTemplateId), m_hParent, DialogProc,
                                reinterpret_cast<LPARAM>(this));
    return m_hWnd != nullptr;
}

BOOL CPluginPanel::UpdateData(BOOL)
{
    return TRUE;
}

bool CPluginPanel::OnCommand(WPARAM, LPARAM)
{
    return false;
}

bool CPluginPanel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *result)
{
    HWND parent = GetParent(m_hWnd);
    switch (message) {
    case WM_COMMAND: {
        *result = OnCommand(wParam, lParam);
        // The host learns of a finished edit from the edit itself: the
        // lost-focus notice is repeated to the control's window.
        HWND control = GetDlgItem(m_hWnd, LOWORD(wParam));
        if (HIWORD(wParam) == EN_KILLFOCUS && control)
            SendMessageA(control, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
        return true;
    }
    case WM_MOUSEMOVE:
        // The host tracks the mouse over its whole panel area, ours included;
        // the point stays in the panel's own client coordinates.
        if (!parent) return false;
        SendMessageA(parent, WM_MOUSEMOVE, wParam, lParam);
        *result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (parent) SendMessageA(parent, message, wParam, lParam);
        return false;
    default:
        return false;
    }
}

INT_PTR CALLBACK CPluginPanel::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto *panel = reinterpret_cast<CPluginPanel *>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        panel->m_hWnd = window;
        return TRUE;
    }
    auto *panel = reinterpret_cast<CPluginPanel *>(GetWindowLongPtrA(window, DWLP_USER));
    if (!panel) return FALSE;
    return Guarded<INT_PTR>(FALSE, [&]() -> INT_PTR {
        INT_PTR result = FALSE;
        return panel->OnMessage(message, wParam, lParam, &result) ? result : FALSE;
    });
}
