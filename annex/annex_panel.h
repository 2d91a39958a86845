// The Annex properties panel (dialog 102): the include file's name, which
// the shown object follows at every keystroke, "Browse" (the host's file
// browser or the standard open-file dialog, as "Use Moray Browse" says) and
// "Advanced", which opens the settings dialog.
#pragma once

#include "classlib/cedit.h"
#include "framework/plugin_panel.h"

class CAnnexObject;

// Panel of the Annex type.
class CAnnexPanel : public CPluginPanel {
public:
    CAnnexPanel();  // template 102, no parent; "Use Moray Browse" on

    void SetObject(CPluginObject *object) override;  // shows an Annex object and its file name
    void LoadFromObject() override;                  // nothing more to load
    int OnValueChanged(CPluginObject *object, int32_t id, double value) override;  // 17, nothing changes
    int GetControlInfo(CPluginObject *object, int32_t id, ControlInfoRecord *info) override;  // fills info; 0

    CEdit m_editFileName;       // edit 1016
    CString m_strFileName;      // its text
    // 1: browse with the host's browser, 0: the open-file dialog. One
    // setting for all objects, as long as the panel lives; never stored.
    int m_bUseMorayBrowse = 1;
    CAnnexObject *m_pAnnex = nullptr;  // the shown object

protected:
    void DoDataExchange(CDataExchange *dx) override;
    void OnFileNameChange();  // every keystroke and the lost focus: the name into the object
    void OnBrowse();
    void OnAdvanced();

    DECLARE_MESSAGE_MAP()

private:
    void TakeFileName(const CString &name);  // a chosen file: into the object and the edit
};
