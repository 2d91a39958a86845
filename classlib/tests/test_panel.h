// The dialog classes the tests drive: a panel with one control of each
// exchange kind, and a modal dialog with a validated text.
#pragma once

#include "classlib/cdialog.h"
#include "classlib/cedit.h"
#include "classlib/ddx.h"
#include "test_dialogs.h"

// Provides two dialogs whose public fields are tied to controls by DoDataExchange, which serves
// both directions: fields to controls when loading, controls to fields when saving. The initial
// values give each control a known state, and the counters record handler calls.
class CTestPanel : public CDialog {
public:
    CTestPanel() : CDialog(IDD_TEST_PANEL) {}
    CString m_text = "start";
    int m_check = 1;
    int m_soloA = 0;
    int m_soloB = -1;
    int m_trio = 2;
    CEdit m_edit;
    int pushes = 0;
    int changes = 0;

protected:
    void DoDataExchange(CDataExchange *dx) override
    {
        DDX_Control(dx, IDC_TEXT, m_edit);
        DDX_Text(dx, IDC_TEXT, m_text);
        // The length check directly follows the text it checks, so a failure refers to that edit
        // and stops the exchange before the fields below.
        DDV_MaxChars(dx, m_text, 10);
        DDX_Check(dx, IDC_CHECK, m_check);
        DDX_Radio(dx, IDC_SOLO_A, m_soloA);
        DDX_Radio(dx, IDC_SOLO_B, m_soloB);
        // A radio field names only the first button of its group and holds the index of the
        // checked one, here 0 to 2.
        DDX_Radio(dx, IDC_TRIO_0, m_trio);
    }
    void OnPush() { ++pushes; }
    void OnTextChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

class CTestModal : public CDialog {
public:
    CTestModal() : CDialog(IDD_TEST_MODAL) {}
    CString m_text;
    int inits = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++inits;
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange *dx) override
    {
        DDX_Text(dx, IDC_TEXT, m_text);
        DDV_MaxChars(dx, m_text, 10);
    }
};
