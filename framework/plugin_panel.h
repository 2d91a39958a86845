// The base of a framework plug-in's properties panel: one modeless child
// dialog, made from the plug-in's dialog template inside the host's panel
// window, that shows one object at a time. It passes the mouse on to the
// host's window (the host tracks the mouse over its whole panel area) and
// repeats an edit's lost-focus notice to the edit.
#pragma once

#include <cstdint>

#include "classlib/cdialog.h"
#include "host_blocks.h"

class CPluginObject;
class CSceneInterface;

// Properties panel shared by the objects of one type.
class CPluginPanel : public CDialog {
public:
    explicit CPluginPanel(UINT templateId, CWnd *parent = nullptr);  // template number; no window yet

    virtual void SetObject(CPluginObject *object);          // shows object (null: none; controls stay)
    virtual void SetSceneInterface(CSceneInterface *scene); // the scene interface and its block
    virtual void LoadFromObject() = 0;                      // object's data into the exchange fields
    virtual int OnValueChanged(CPluginObject *object, int32_t id, double value);  // object's ValueChanged, or 0
    virtual int GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info);  // 0 or 1

    CPluginObject *m_pObject = nullptr;        // the object shown
    CSceneInterface *m_pScene = nullptr;       // the plug-in's scene-services interface
    SceneServicesBlock *m_pSceneBlock = nullptr;  // its block, for the host's scene services

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;  // routing, then the lost-focus repeat
    void OnMouseMove(UINT flags, POINT point);    // to the host's window only
    void OnLButtonDown(UINT flags, POINT point);  // to the host's window, then default processing
    void OnLButtonUp(UINT flags, POINT point);    // same

    DECLARE_MESSAGE_MAP()

private:
    bool PassToParent(UINT message, UINT flags, POINT point);  // false without a parent
};
