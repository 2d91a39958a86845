// CAnnexPanel: the file name, the two ways of browsing and the settings.
#include "annex_panel.h"

#include "annex_advanced.h"
#include "annex_object.h"
#include "classlib/cfiledialog.h"
#include "classlib/ddx.h"
#include "resource.h"

namespace {

constexpr int MAX_TYPED_NAME = 200;  // characters the user may type into the name
const char INCLUDE_FILTER[] = "POV-Ray Includes (*.inc)|*.inc|All Files (*.*)|*.*||";
const char BROWSE_TITLE[] = "Select POV-Ray Include File";

// What the host is told of the panel's one kind of control.
constexpr double INFO_MINIMUM = 0.0;
constexpr double INFO_MAXIMUM = 1.0;
constexpr int32_t INFO_DECIMALS = 3;
constexpr double INFO_RANGE = 1.0;

}  // namespace

BEGIN_MESSAGE_MAP(CAnnexPanel, CPluginPanel)
    ON_EN_CHANGE(IDC_ANNEX_FILENAME, &CAnnexPanel::OnFileNameChange)
    ON_EN_KILLFOCUS(IDC_ANNEX_FILENAME, &CAnnexPanel::OnFileNameChange)
    ON_BN_CLICKED(IDC_ANNEX_BROWSE, &CAnnexPanel::OnBrowse)
    ON_BN_CLICKED(IDC_ANNEX_ADVANCED, &CAnnexPanel::OnAdvanced)
END_MESSAGE_MAP()

CAnnexPanel::CAnnexPanel() : CPluginPanel(IDD_ANNEX_PANEL) {}

void CAnnexPanel::SetObject(CPluginObject *object)
{
    m_pAnnex = static_cast<CAnnexObject *>(object);
    if (m_pAnnex) m_strFileName = m_pAnnex->GetFileName();
    CPluginPanel::SetObject(object);
}

void CAnnexPanel::LoadFromObject() {}

int CAnnexPanel::OnValueChanged(CPluginObject *, int32_t, double)
{
    return VALUE_CHANGED_FRAMEWORK;
}

int CAnnexPanel::GetControlInfo(CPluginObject *, int32_t, ControlInfoRecord *info)
{
    if (!info) return 0;
    info->word0 = CONTROL_INFO_WORD0;
    info->word4 = CONTROL_INFO_WORD4;
    info->minimum = INFO_MINIMUM;
    info->maximum = INFO_MAXIMUM;
    info->decimals = INFO_DECIMALS;
    info->range = INFO_RANGE;
    info->word44 = CONTROL_INFO_WORD44_ANNEX;
    return 0;
}

void CAnnexPanel::DoDataExchange(CDataExchange *dx)
{
    DDX_Control(dx, IDC_ANNEX_FILENAME, m_editFileName);
    DDX_Text(dx, IDC_ANNEX_FILENAME, m_strFileName);
    DDV_MaxChars(dx, m_strFileName, MAX_TYPED_NAME);
}

// The text reaches the field before its length is checked, so the object
// follows the edit even when a longer name (from a scene file) is refused.
// A notice with nothing new (the lost focus after a keystroke, or the one
// the refusal's own message box causes) reads nothing and shows nothing.
void CAnnexPanel::OnFileNameChange()
{
    if (!m_pAnnex) return;
    CString text;
    m_editFileName.GetWindowText(text);
    if (text == m_strFileName) return;
    UpdateData(TRUE);
    m_pAnnex->SetFileName(m_strFileName);
}

void CAnnexPanel::TakeFileName(const CString &name)
{
    m_strFileName = name;
    m_pAnnex->SetFileName(m_strFileName);
    UpdateData(FALSE);
}

void CAnnexPanel::OnBrowse()
{
    if (!m_pAnnex) return;
    if (m_bUseMorayBrowse) {
        CString name;
        if (m_pAnnex->BrowseWithHost(name)) TakeFileName(name);
        return;
    }
    CFileDialog dialog(TRUE, ".inc", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, INCLUDE_FILTER);
    dialog.m_ofn.lpstrTitle = BROWSE_TITLE;
    if (dialog.DoModal() == IDOK) TakeFileName(dialog.GetPathName());
}

void CAnnexPanel::OnAdvanced()
{
    if (!m_pAnnex) return;
    CAnnexAdvancedDialog dialog;
    dialog.m_bUseMorayBrowse = m_bUseMorayBrowse;
    if (dialog.EditObject(m_pAnnex) == IDOK) m_bUseMorayBrowse = dialog.m_bUseMorayBrowse;
}
