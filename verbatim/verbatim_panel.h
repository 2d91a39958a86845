// The Verbatim properties panel (dialog 131): the button that opens the
// code editor, the five export locations (each radio button a group of its
// own, so the panel keeps exactly one checked) and the "Export" check box.
// Every change goes into the shown object at once and the host is told.
#pragma once

#include "framework/plugin_panel.h"

class CVerbatimObject;

// Panel of the Verbatim type.
class CVerbatimPanel : public CPluginPanel {
public:
    CVerbatimPanel();  // template 131, no parent: "Export" on, "Anywhere (default)" selected

    void SetObject(CPluginObject *object) override;  // shows a Verbatim object
    void LoadFromObject() override;                  // export flag and location into the fields
    int OnValueChanged(CPluginObject *object, int32_t id, double value) override;  // 17, nothing changes
    int GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info) override;  // 0

    // Exchange fields: check box 0/1; each radio field 0 checked, -1 not.
    int m_nExport = 1;
    int m_nAnywhere = 0;
    int m_nEnding = -1;
    int m_nBeginning = -1;
    int m_nBeforeObjects = -1;
    int m_nBeforeReferences = -1;
    CVerbatimObject *m_pVerbatim = nullptr;  // the shown object

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *dx) override;

    void OnEditCode();          // "Verbatim": the code editor, modal
    void OnExport();            // "Export"
    void OnAnywhere();          // the five locations
    void OnBeginning();
    void OnBeforeReferences();
    void OnBeforeObjects();
    void OnEnding();

    DECLARE_MESSAGE_MAP()

private:
    void SelectLocation(int id);  // the clicked location button's work
    void ClearLocations();        // all five radio fields unchecked
    void TellHost();              // the scene changed
};
