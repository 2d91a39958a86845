// CVerbatimPanel: the handlers of the panel's buttons.
#include "verbatim_panel.h"

#include "classlib/ddx.h"
#include "framework/plugin_object.h"
#include "resource.h"
#include "verbatim_editor.h"
#include "verbatim_object.h"

namespace {

// Each location button, its exchange field and the location it stores.
struct LocationButton {
    int id;
    // A pointer to member, so one loop can set or test the five separate int fields through
    // this->*button.field.
    int CVerbatimPanel::*field;
    // Compared with == against the stored double; whole numbers from 0 to 4 are exact in a double,
    // so no tolerance is needed.
    double location;
};

const LocationButton LOCATION_BUTTONS[] = {
    {IDC_VERBATIM_ANYWHERE, &CVerbatimPanel::m_nAnywhere, LOCATION_ANYWHERE},
    {IDC_VERBATIM_BEGINNING, &CVerbatimPanel::m_nBeginning, LOCATION_BEGINNING},
    {IDC_VERBATIM_BEFORE_REFERENCES, &CVerbatimPanel::m_nBeforeReferences, LOCATION_BEFORE_REFERENCES},
    {IDC_VERBATIM_BEFORE_OBJECTS, &CVerbatimPanel::m_nBeforeObjects, LOCATION_BEFORE_OBJECTS},
    {IDC_VERBATIM_ENDING, &CVerbatimPanel::m_nEnding, LOCATION_ENDING},
};

}  // namespace

BEGIN_MESSAGE_MAP(CVerbatimPanel, CPluginPanel)
    ON_BN_CLICKED(IDC_VERBATIM_EDIT, &CVerbatimPanel::OnEditCode)
    ON_BN_CLICKED(IDC_VERBATIM_EXPORT, &CVerbatimPanel::OnExport)
    ON_BN_CLICKED(IDC_VERBATIM_ANYWHERE, &CVerbatimPanel::OnAnywhere)
    ON_BN_CLICKED(IDC_VERBATIM_BEGINNING, &CVerbatimPanel::OnBeginning)
    ON_BN_CLICKED(IDC_VERBATIM_BEFORE_REFERENCES, &CVerbatimPanel::OnBeforeReferences)
    ON_BN_CLICKED(IDC_VERBATIM_BEFORE_OBJECTS, &CVerbatimPanel::OnBeforeObjects)
    ON_BN_CLICKED(IDC_VERBATIM_ENDING, &CVerbatimPanel::OnEnding)
END_MESSAGE_MAP()

CVerbatimPanel::CVerbatimPanel() : CPluginPanel(IDD_VERBATIM_PANEL) {}

// The cast is unchecked: object must be a CVerbatimObject or null.
void CVerbatimPanel::SetObject(CPluginObject *object)
{
    // Set before the base class call, so that LoadFromObject, which uses m_pVerbatim without a
    // null test, finds the new object if it runs from there.
    m_pVerbatim = static_cast<CVerbatimObject *>(object);
    CPluginPanel::SetObject(object);
}

// Fills the fields only; the controls follow at the next UpdateData(FALSE). Needs a non-null
// m_pVerbatim.
void CVerbatimPanel::LoadFromObject()
{
    m_nExport = m_pVerbatim->m_nExport;
    ClearLocations();
    // A location that is none of the five (damaged data) leaves all unchecked.
    for (const LocationButton &button : LOCATION_BUTTONS)
        if (m_pVerbatim->m_dLocation == button.location) this->*button.field = 0;
}

// Edits reach the object through the button handlers below, so there is nothing to store here.
int CVerbatimPanel::OnValueChanged(CPluginObject *, int32_t, double)
{
    return VALUE_CHANGED_FRAMEWORK;
}

int CVerbatimPanel::GetControlInfo(CPluginObject *, int32_t, ControlInfoRecord *)
{
    return 0;
}

// The controls show the constructed fields; the fields then start over
// at "Anywhere (default)" until an object is attached.
BOOL CVerbatimPanel::OnInitDialog()
{
    CPluginPanel::OnInitDialog();
    ClearLocations();
    m_nAnywhere = 0;
    return TRUE;
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the fields, UpdateData(FALSE)
// writes the fields to the controls.
void CVerbatimPanel::DoDataExchange(CDataExchange *dx)
{
    DDX_Check(dx, IDC_VERBATIM_EXPORT, m_nExport);
    DDX_Radio(dx, IDC_VERBATIM_ANYWHERE, m_nAnywhere);
    DDX_Radio(dx, IDC_VERBATIM_ENDING, m_nEnding);
    DDX_Radio(dx, IDC_VERBATIM_BEGINNING, m_nBeginning);
    DDX_Radio(dx, IDC_VERBATIM_BEFORE_OBJECTS, m_nBeforeObjects);
    DDX_Radio(dx, IDC_VERBATIM_BEFORE_REFERENCES, m_nBeforeReferences);
}

void CVerbatimPanel::ClearLocations()
{
    for (const LocationButton &button : LOCATION_BUTTONS) this->*button.field = -1;
}

void CVerbatimPanel::TellHost()
{
    if (m_pSceneBlock && m_pSceneBlock->fnInvalidate) m_pSceneBlock->fnInvalidate(INVALIDATE_A, INVALIDATE_B);
}

void CVerbatimPanel::OnExport()
{
    if (!m_pVerbatim) return;
    UpdateData(TRUE);
    // Stored as exactly 0 or 1, because IsWrittenAt tests for 1 and would treat another non-zero
    // value as off.
    m_pVerbatim->m_nExport = m_nExport != 0 ? 1 : 0;
    TellHost();
}

void CVerbatimPanel::SelectLocation(int id)
{
    if (!m_pVerbatim) return;
    // Refreshes m_nExport too, so the write-back below keeps the check box as it is. The previous
    // radio button may still read as checked here; the loop overrides that.
    UpdateData(TRUE);
    for (const LocationButton &button : LOCATION_BUTTONS) {
        // For IDC_VERBATIM_ENDING, m_nEnding becomes 0, the other four fields -1, and the object's
        // m_dLocation 4.
        this->*button.field = button.id == id ? 0 : -1;
        if (button.id == id) m_pVerbatim->m_dLocation = button.location;
    }
    UpdateData(FALSE);  // leaves exactly the clicked button checked
    TellHost();
}

// Message map handlers take no control id, so each button has its own handler to pass its id on.
void CVerbatimPanel::OnAnywhere() { SelectLocation(IDC_VERBATIM_ANYWHERE); }
void CVerbatimPanel::OnBeginning() { SelectLocation(IDC_VERBATIM_BEGINNING); }
void CVerbatimPanel::OnBeforeReferences() { SelectLocation(IDC_VERBATIM_BEFORE_REFERENCES); }
void CVerbatimPanel::OnBeforeObjects() { SelectLocation(IDC_VERBATIM_BEFORE_OBJECTS); }
void CVerbatimPanel::OnEnding() { SelectLocation(IDC_VERBATIM_ENDING); }

// The editor works on a copy of the text (whole, as it is written): only OK
// brings it back.
void CVerbatimPanel::OnEditCode()
{
    if (!m_pVerbatim) return;
    CVerbatimEditor editor(this);
    editor.m_strCode = m_pVerbatim->WrittenCode();
    if (editor.DoModal() != IDOK) return;
    // OK stores the blanks that WrittenCode put in place of zero bytes, even if nothing was typed;
    // Cancel leaves the stored bytes alone.
    m_pVerbatim->m_strCode = editor.m_strCode;
    UpdateData(FALSE);
    TellHost();
}
