// The base of a framework plug-in's properties panel: one modeless child
// window, made from the plug-in's dialog template inside the host's panel
// window, that shows one object at a time. It passes mouse messages on to
// the host's window and repeats an edit's lost-focus notice to the edit.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host_blocks.h"

class CPluginObject;
class CSceneInterface;

// Properties panel shared by the objects of one type.
class CPluginPanel {
public:
    explicit CPluginPanel(unsigned templateId, HWND parent = nullptr);  // template number; parent kept for Create
    virtual ~CPluginPanel();                                // destroys the window

    virtual void SetObject(CPluginObject *object);          // shows object (null: none; controls stay)
    virtual void SetSceneInterface(CSceneInterface *scene); // the scene interface and its block
    virtual void LoadFromObject() = 0;                      // object's data into the exchange fields
    virtual int OnValueChanged(CPluginObject *object, int32_t id, double value);  // object's ValueChanged, or 0
    virtual int GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info);  // 0 or 1

    // Creates the window as a hidden child of parent from the template; false when that failed.
    bool Create(HWND parent);
    HWND GetSafeHwnd() const { return m_hWnd; }              // the window, or null
    virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);   // exchange fields and controls

    CPluginObject *m_pObject = nullptr;        // the object shown
    CSceneInterface *m_pScene = nullptr;       // the plug-in's scene-services interface
    SceneServicesBlock *m_pSceneBlock = nullptr;  // its block, for the host's scene services

protected:
    // Command routing of the panel's controls; true when handled.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // The panel's messages; true when handled (result in *result).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR *result);

    unsigned m_nTemplateId;
    HWND m_hParent;
    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
