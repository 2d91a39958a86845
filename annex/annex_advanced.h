// The Annex settings dialog (dialog 131): the two corners of the box that
// stands for the included geometry, "Use Moray Browse", the axis conversion
// and "No Union". It changes the object only on OK, all at once, and then
// asks the host to redraw it.
#pragma once

#include "classlib/cbutton.h"
#include "classlib/cdialog.h"

class CAnnexObject;

// Modal settings of one Annex object.
class CAnnexAdvancedDialog : public CDialog {
public:
    CAnnexAdvancedDialog();  // template 131, no owner given

    INT_PTR EditObject(CAnnexObject *object);  // runs the dialog on object; IDOK or IDCANCEL

    CAnnexObject *m_pAnnex = nullptr;
    CButton m_btnXform;           // check box 1026, enabled only without "No Union"
    CString m_strCorner[6];       // corner 1 X, Y, Z, corner 2 X, Y, Z as text
    int m_bUseMorayBrowse = 0;
    int m_bXform = 0;
    int m_bNoUnion = 0;

protected:
    BOOL OnInitDialog() override;  // the corners as "%.4f" texts
    void DoDataExchange(CDataExchange *dx) override;
    void OnNoUnionClicked();

    DECLARE_MESSAGE_MAP()
};
