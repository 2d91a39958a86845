// CAnnexAdvancedDialog: corners as text, read back with the leading number
// of each text.
#include "annex_advanced.h"

#include <cmath>
#include <cstdio>

#include "annex_object.h"
#include "classlib/ddx.h"
#include "resource.h"

namespace {

const int CORNER_EDITS[6] = {IDC_ANNEX_CORNER1_X, IDC_ANNEX_CORNER1_Y, IDC_ANNEX_CORNER1_Z,
                             IDC_ANNEX_CORNER2_X, IDC_ANNEX_CORNER2_Y, IDC_ANNEX_CORNER2_Z};

// The six coordinates in the dialog's order.
void ReadCorners(const CAnnexObject &object, double corners[6])
{
    object.GetCorner1(&corners[0], &corners[1], &corners[2]);
    object.GetCorner2(&corners[3], &corners[4], &corners[5]);
}

// The leading decimal number of text; a text without one (an empty field
// too), or whose number is no finite value, keeps the coordinate it had.
double LeadingNumber(const CString &text, double previous)
{
    double value;
    if (std::sscanf(text, "%lf", &value) != 1 || !std::isfinite(value)) return previous;
    return value;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAnnexAdvancedDialog, CDialog)
    ON_BN_CLICKED(IDC_ANNEX_NO_UNION, &CAnnexAdvancedDialog::OnNoUnionClicked)
END_MESSAGE_MAP()

CAnnexAdvancedDialog::CAnnexAdvancedDialog() : CDialog(IDD_ANNEX_ADVANCED) {}

INT_PTR CAnnexAdvancedDialog::EditObject(CAnnexObject *object)
{
    if (!object) return IDCANCEL;
    m_pAnnex = object;
    m_bXform = object->GetXform();
    m_bNoUnion = object->GetNoUnion();
    const INT_PTR result = DoModal();
    if (result != IDOK) return result;
    double corners[6];
    ReadCorners(*object, corners);
    for (int i = 0; i < 6; ++i) corners[i] = LeadingNumber(m_strCorner[i], corners[i]);
    object->SetCorner1(corners[0], corners[1], corners[2]);
    object->SetCorner2(corners[3], corners[4], corners[5]);
    object->SetXform(m_bXform);
    object->SetNoUnion(m_bNoUnion);
    object->HostRedraw(OBJECT_CHANGED_REDRAW);
    return IDOK;
}

BOOL CAnnexAdvancedDialog::OnInitDialog()
{
    double corners[6];
    ReadCorners(*m_pAnnex, corners);
    for (int i = 0; i < 6; ++i) m_strCorner[i].Format("%.4f", corners[i]);
    CDialog::OnInitDialog();
    m_btnXform.EnableWindow(m_bNoUnion == 0);
    return TRUE;
}

void CAnnexAdvancedDialog::DoDataExchange(CDataExchange *dx)
{
    DDX_Control(dx, IDC_ANNEX_XFORM, m_btnXform);
    for (int i = 0; i < 6; ++i) DDX_Text(dx, CORNER_EDITS[i], m_strCorner[i]);
    DDX_Check(dx, IDC_ANNEX_USE_MORAY_BROWSE, m_bUseMorayBrowse);
    DDX_Check(dx, IDC_ANNEX_XFORM, m_bXform);
    DDX_Check(dx, IDC_ANNEX_NO_UNION, m_bNoUnion);
}

// The check box keeps its state while disabled; OK still stores it.
void CAnnexAdvancedDialog::OnNoUnionClicked()
{
    UpdateData(TRUE);
    m_btnXform.EnableWindow(m_bNoUnion == 0);
}
