// CPluginPanel: object attachment and the panel's message rules.
#include "framework/plugin_panel.h"

#include "framework/plugin_object.h"
#include "framework/scene_interface.h"

BEGIN_MESSAGE_MAP(CPluginPanel, CDialog)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPluginPanel::CPluginPanel(UINT templateId, CWnd *parent) : CDialog(templateId, parent) {}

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
    m_pSceneBlock = scene ? scene->GetSceneBlock() : nullptr;
}

int CPluginPanel::OnValueChanged(CPluginObject *object, int32_t id, double value)
{
    return object ? object->ValueChanged(id, value) : 0;
}

int CPluginPanel::GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info)
{
    return object && object->GetControlInfo(id, info) ? 1 : 0;
}

// The host learns of a finished edit from the edit itself: after the
// panel's own handling, the lost-focus notice is repeated to the control.
BOOL CPluginPanel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL result = CDialog::OnCommand(wParam, lParam);
    HWND control = GetDlgItem(LOWORD(wParam));
    if (HIWORD(wParam) == EN_KILLFOCUS && control)
        ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
    return result;
}

// The point stays in the panel's own client coordinates.
bool CPluginPanel::PassToParent(UINT message, UINT flags, POINT point)
{
    HWND parent = GetParentWindow();
    if (!parent) return false;
    ::SendMessageA(parent, message, flags, MAKELPARAM(point.x, point.y));
    return true;
}

void CPluginPanel::OnMouseMove(UINT flags, POINT point)
{
    if (!PassToParent(WM_MOUSEMOVE, flags, point)) Default();
}

void CPluginPanel::OnLButtonDown(UINT flags, POINT point)
{
    PassToParent(WM_LBUTTONDOWN, flags, point);
    Default();
}

void CPluginPanel::OnLButtonUp(UINT flags, POINT point)
{
    PassToParent(WM_LBUTTONUP, flags, point);
    Default();
}
