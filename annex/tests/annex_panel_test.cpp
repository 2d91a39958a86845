// The Annex panel, its settings dialog and both ways of browsing, as the
// user works them: keystrokes in the name, clicks on Browse and Advanced,
// the modal dialogs answered through their controls; read back from the
// object's stored data and from what the host was told.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "annex_stored.h"
#include "panel_fixture.h"

namespace {

// These repeat the control numbers of resource.h, so a control renumbered there has to be
// renumbered here too.
enum {
    FILE_NAME = 1016,
    BROWSE = 1017,
    ADVANCED = 1018,
    CORNER1_X = 1019,
    CORNER2_X = 1022,
    USE_MORAY_BROWSE = 1025,
    XFORM_BOX = 1026,
    NO_UNION = 1028,
};
// The driver picks the dialog to answer by these titles; the second has to equal BROWSE_TITLE in
// annex_panel.cpp.
const char SETTINGS[] = "Annex Advanced Settings";
const char OPEN_FILE[] = "Select POV-Ray Include File";
constexpr int OPEN_FILE_NAME_BOX = 0x47C;  // the open-file dialog's file-name box

// An Annex object's stored data (version 4), read back or made up.
struct Stored {
    std::string name;
    double corners[6];
    int xform;
    int noUnion;
};

// Undoes the layout Save writes: version byte, four-byte length, name, six doubles, three option
// bytes. For "scene.inc" (9 characters) the corners start at byte 14, the options are bytes 62 to
// 64 and the whole is 65 bytes.
Stored Parse(const std::vector<uint8_t> &bytes)
{
    // What malformed data returns: a stored option byte can never read back as -1, so a failed
    // parse does not pass for a real object.
    Stored stored = {"<bad>", {}, -1, -1};
    int32_t length;
    // 56 is the size with an empty name: 1 + 4 + 48 + 3. Below that, even the length might lie
    // outside the data.
    if (bytes.size() < 56) return stored;
    std::memcpy(&length, &bytes[1], 4);
    // This also rejects a negative length: with -1 the sum wraps round to 55, a size the check
    // above has already ruled out.
    if (bytes.size() != 56 + static_cast<size_t>(length)) return stored;
    stored.name.assign(bytes.begin() + 5, bytes.begin() + 5 + length);
    std::memcpy(stored.corners, &bytes[5 + length], 48);
    stored.xform = bytes[53 + length];
    // The byte between the two options, at 54 + length, is the reserved one that Save writes as 0;
    // it is skipped.
    stored.noUnion = bytes[55 + length];
    return stored;
}

// The inverse of Parse for version 4. The six corner values are handed over as two groups of
// three, corner 1 first.
std::vector<uint8_t> Data(const Stored &s)
{
    const std::vector<uint8_t> options = {static_cast<uint8_t>(s.xform), 0, static_cast<uint8_t>(s.noUnion)};
    return stored(4, s.name, s.corners, s.corners + 3, options);
}

const Stored UNIT_BOX = {"scene.inc", {0, 0, 0, 1, 1, 1}, 0, 0};

class AnnexPanel : public CPanelFixture {
protected:
    AnnexPanel() : CPanelFixture("annex.dll", 113, 210) {}
    void Attach(const Stored &data) { CPanelFixture::Attach(Data(data)); }
    // Reads the object through its own save path, so a test sees what would be stored and not what
    // the panel believes.
    Stored Object() { return Parse(SaveObject(m_type, m_object)); }
    std::string EditText() { return CDialogDriver::Text(GetDlgItem(m_window, FILE_NAME)); }
    // Opens the settings and runs action on them.
    void Settings(std::function<void(HWND)> action)
    {
        // The action is queued before the click because the click runs the modal dialog and comes
        // back only once that has closed. The action must therefore end the dialog itself, with OK
        // or Cancel; nothing pending afterwards shows that the dialog did open.
        m_driver.Then(SETTINGS, std::move(action));
        CDialogDriver::Click(m_window, ADVANCED);
        EXPECT_EQ(m_driver.Pending(), 0u);
    }
    void ClearUseMorayBrowse()
    {
        // The panel takes the check box over only when the settings end with OK, so a click on the
        // box alone would not last.
        Settings([](HWND dialog) {
            CDialogDriver::Click(dialog, USE_MORAY_BROWSE);
            CDialogDriver::Click(dialog, IDOK);
        });
        // That OK also made the object ask for a redraw; the record is emptied so that a test
        // counts only its own notices.
        g_record.m_objectChangedCodes.clear();
    }
};

}  // namespace

TEST_F(AnnexPanel, PanelIsAHiddenChildShowingTheObjectsFileName)
{
    EXPECT_EQ(GetParent(m_window), m_host.hwnd());
    EXPECT_FALSE(GetWindowLongA(m_window, GWL_STYLE) & WS_VISIBLE);
    Attach(UNIT_BOX);
    EXPECT_EQ(EditText(), "scene.inc");
    // 200 is MAX_TYPED_NAME, which the panel hands to DDV_MaxChars.
    EXPECT_EQ(SendMessageA(GetDlgItem(m_window, FILE_NAME), EM_GETLIMITTEXT, 0, 0), 200);
}

TEST_F(AnnexPanel, TheObjectFollowsTheNameAtEveryKeystrokeWithoutTellingTheHost)
{
    Attach({"", {0, 0, 0, 1, 1, 1}, 0, 0});
    HWND edit = GetDlgItem(m_window, FILE_NAME);
    std::vector<std::string> seen;
    // Each character changes the edit while SendMessage is still running, and the change notice
    // updates the object, so it can be read straight afterwards.
    for (char c : std::string("a.inc")) {
        SendMessageA(edit, WM_CHAR, c, 0);
        seen.push_back(Object().name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a.", "a.i", "a.in", "a.inc"}));
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(Object().name, "a.in");
    // OnFileNameChange only sets the name; unlike OK in the settings it does not call HostRedraw.
    EXPECT_EQ(g_record.m_objectChanged, 0);
    EXPECT_TRUE(g_record.m_invalidates.empty());
}

// The host's browser starts at the name; only its success (answer 0) brings
// the choice into the object and the edit.
TEST_F(AnnexPanel, BrowseWithTheHostStartsAtTheNameAndTakesOnlyASuccessfulChoice)
{
    const struct {
        int32_t answer;
        const char *choice;
        const char *name;  // the object's and the edit's afterwards
    } cases[] = {
        {0, "C:\\scenes\\chosen.inc", "C:\\scenes\\chosen.inc"},
        {1, "C:\\not\\taken.inc", "scene.inc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        g_record.m_browseArgs.clear();
        g_record.m_browseBuffers.clear();
        // Attached anew for each case, since a successful choice replaces the name the next case
        // starts from.
        Attach(UNIT_BOX);
        g_record.m_browseAnswer = c.answer;
        g_record.m_browseChoice = c.choice;
        CDialogDriver::Click(m_window, BROWSE);
        ASSERT_EQ(g_record.m_browseArgs.size(), 1u);
        // The two fixed arguments on either side of the buffer, BROWSE_FILE_A and BROWSE_FILE_B.
        EXPECT_EQ(g_record.m_browseArgs[0], std::make_pair(13, 10));
        EXPECT_EQ(g_record.m_browseBuffers[0], "scene.inc");
        EXPECT_EQ(Object().name, c.name);
        EXPECT_EQ(EditText(), c.name);
    }
}

TEST_F(AnnexPanel, ANameTooLongForTheHostsBufferIsNotCutButLeftOut)
{
    // The buffer has 512 bytes including the terminating zero: 511 characters just fit, while 512
    // would leave no room for it and the browser starts with an empty name.
    const struct {
        size_t length;
        bool passed;
    } cases[] = {{511, true}, {512, false}, {900, false}};
    for (const auto &c : cases) {
        g_record.m_browseBuffers.clear();
        Stored data = UNIT_BOX;
        data.name = std::string(c.length, 'n');
        Attach(data);
        // With a refusing answer the object must keep its full name, however long, which the last
        // check of the loop compares.
        g_record.m_browseAnswer = 1;
        CDialogDriver::Click(m_window, BROWSE);
        ASSERT_EQ(g_record.m_browseBuffers.size(), 1u);
        EXPECT_EQ(g_record.m_browseBuffers[0], c.passed ? data.name : "") << c.length;
        EXPECT_EQ(Object().name, data.name) << c.length;
    }
}

TEST_F(AnnexPanel, BrowseUsesTheOpenFileDialogOnceUseMorayBrowseIsCleared)
{
    Attach(UNIT_BOX);
    ClearUseMorayBrowse();
    const std::string path = TempFile("annex_panel_pick.inc");
    m_driver.Then(OPEN_FILE, [&](HWND dialog) {
        SetWindowTextA(GetDlgItem(dialog, OPEN_FILE_NAME_BOX), path.c_str());
        CDialogDriver::Click(dialog, IDOK);
    });
    CDialogDriver::Click(m_window, BROWSE);
    EXPECT_EQ(m_driver.Pending(), 0u);
    // Shows that the open-file dialog replaced the host's browser and did not merely follow it.
    EXPECT_TRUE(g_record.m_browseArgs.empty());
    EXPECT_EQ(Object().name, path);
    EXPECT_EQ(EditText(), path);
}

TEST_F(AnnexPanel, CancelledOpenFileDialogChangesNothing)
{
    Attach(UNIT_BOX);
    ClearUseMorayBrowse();
    m_driver.Then(OPEN_FILE, [](HWND dialog) { CDialogDriver::Click(dialog, IDCANCEL); });
    CDialogDriver::Click(m_window, BROWSE);
    EXPECT_EQ(m_driver.Pending(), 0u);
    EXPECT_EQ(Object().name, "scene.inc");
}

TEST_F(AnnexPanel, CancelledSettingsKeepUseMorayBrowse)
{
    Attach(UNIT_BOX);
    bool shownChecked = false;
    // The box is first read as shown, which proves that the panel's default of 1 reached the
    // dialog, then changed and abandoned with Cancel.
    Settings([&](HWND dialog) {
        shownChecked = CDialogDriver::Checked(dialog, USE_MORAY_BROWSE);
        CDialogDriver::Click(dialog, USE_MORAY_BROWSE);
        CDialogDriver::Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(shownChecked);
    g_record.m_browseAnswer = 1;
    CDialogDriver::Click(m_window, BROWSE);
    EXPECT_EQ(g_record.m_browseArgs.size(), 1u);  // still the host's browser
}

TEST_F(AnnexPanel, SettingsShowTheCornersWithFourDecimals)
{
    Attach({"a.inc", {0, 0, 0, 1, 1, 1}, 0, 0});
    std::vector<std::string> texts;
    Settings([&](HWND dialog) {
        // The corner edits have consecutive numbers, 1019 to 1024, in the order of m_strCorner.
        for (int id = CORNER1_X; id < CORNER1_X + 6; ++id) texts.push_back(CDialogDriver::Text(GetDlgItem(dialog, id)));
        CDialogDriver::Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0000", "0.0000", "0.0000", "1.0000", "1.0000", "1.0000"}));
}

TEST_F(AnnexPanel, OkReadsTheLeadingNumberOfEachCornerText)
{
    Attach({"a.inc", {-1, -2, -3, 4, 5, 6.123456}, 0, 0});
    Settings([](HWND dialog) {
        // One text for each case of LeadingNumber: leading blanks are skipped, "abc" and the empty
        // text hold no number, "2.5cm" stops at the unit, and "1e2x" reads the exponent and gives
        // 100.
        const char *texts[6] = {"  7", "abc", "", "2.5cm", "1e2x", "-0.5"};
        for (int i = 0; i < 6; ++i) SetWindowTextA(GetDlgItem(dialog, CORNER1_X + i), texts[i]);
        CDialogDriver::Click(dialog, IDOK);
    });
    const Stored stored = Object();
    const double expected[6] = {7, -2, -3, 2.5, 100, -0.5};  // no number: the coordinate stays
    for (int i = 0; i < 6; ++i) EXPECT_EQ(stored.corners[i], expected[i]) << i;
    // A single code, because EditObject sets all the values first and asks for one redraw at the
    // end.
    EXPECT_EQ(g_record.m_objectChangedCodes, std::vector<int32_t>{12});
}

TEST_F(AnnexPanel, OkRoundsCornersToFourDecimalsAndCancelTouchesNothing)
{
    Attach({"a.inc", {0.123456, 0, 0, 1, 1, 1}, 1, 0});
    Settings([](HWND dialog) {
        CDialogDriver::Click(dialog, XFORM_BOX);
        SetWindowTextA(GetDlgItem(dialog, CORNER2_X), "9");
        CDialogDriver::Click(dialog, IDCANCEL);
    });
    // EditObject returns on Cancel before it calls any setter, so neither the typed 9 nor the
    // cleared box gets through.
    EXPECT_EQ(Object().corners[3], 1.0);
    EXPECT_EQ(Object().xform, 1);
    EXPECT_TRUE(g_record.m_objectChangedCodes.empty());
    Settings([](HWND dialog) { CDialogDriver::Click(dialog, IDOK); });
    // Nothing was typed, yet the value changes: 0.123456 was shown as "0.1235", and OK reads that
    // text back.
    EXPECT_EQ(Object().corners[0], 0.1235);
    EXPECT_EQ(g_record.m_objectChangedCodes, std::vector<int32_t>{12});
}

TEST_F(AnnexPanel, NoUnionDisablesTheXformBoxWhichKeepsItsState)
{
    Attach({"a.inc", {0, 0, 0, 1, 1, 1}, 1, 1});
    // The first state comes from OnInitDialog, the other two from OnNoUnionClicked after each
    // click.
    std::vector<bool> enabled;
    Settings([&](HWND dialog) {
        HWND xform = GetDlgItem(dialog, XFORM_BOX);
        enabled.push_back(IsWindowEnabled(xform));
        CDialogDriver::Click(dialog, NO_UNION);  // off
        enabled.push_back(IsWindowEnabled(xform));
        CDialogDriver::Click(dialog, NO_UNION);  // on again
        enabled.push_back(IsWindowEnabled(xform));
        CDialogDriver::Click(dialog, IDOK);
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Object().xform, 1);
    EXPECT_EQ(Object().noUnion, 1);
}

TEST_F(AnnexPanel, BrowseAndAdvancedDoNothingWithoutAnObject)
{
    // A success answer, so that a browser called by mistake would not go unnoticed as a refusal.
    g_record.m_browseAnswer = 0;
    CDialogDriver::Click(m_window, BROWSE);
    CDialogDriver::Click(m_window, ADVANCED);
    PumpMessages();
    EXPECT_TRUE(g_record.m_browseArgs.empty());
    EXPECT_TRUE(m_driver.seen.empty());
}

TEST_F(AnnexPanel, ValueChanged17AndControlInfo0ForAnyControl)
{
    Attach(UNIT_BOX);
    for (int32_t id : {0, 1016, 1026, -1, 123456}) {
        EXPECT_EQ(m_type->fnValueChanged(m_object, id, 0.5), 17) << id;
        ControlInfoRecord info;
        // The pattern makes a field the panel leaves alone recognisable: the checked fields must
        // lose it and the value must keep it.
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_EQ(m_type->fnGetControlInfo(m_object, id, &info), 0) << id;
        EXPECT_EQ(info.word0, 100);
        EXPECT_EQ(info.word4, 1);
        EXPECT_EQ(info.minimum, 0.0);
        EXPECT_EQ(info.maximum, 1.0);
        EXPECT_EQ(info.decimals, 3);
        EXPECT_EQ(info.range, 1.0);
        EXPECT_EQ(info.word44, 0);
        uint8_t value[8];
        std::memcpy(value, &info.value, 8);
        EXPECT_EQ(value[0], 0xAB);  // the value is not written
    }
    EXPECT_EQ(Object().name, "scene.inc");
}

TEST_F(AnnexPanel, ALongerStoredNameIsRefusedOnceAtAKeystrokeAndStillFollowed)
{
    Stored data = UNIT_BOX;
    // The 200 limit holds for typing only; a stored name of 250 characters is loaded whole.
    data.name = std::string(250, 'q');
    Attach(data);
    HWND edit = GetDlgItem(m_window, FILE_NAME);
    // The edit needs the real focus, because the refusal's message box then takes it away and
    // causes the second notice, which must not bring up a second box.
    ShowWindow(m_window, SW_SHOW);
    SetFocus(edit);
    // Puts the caret behind the last character, so backspace leaves 249, still above the limit and
    // therefore refused.
    SendMessageA(edit, EM_SETSEL, 250, 250);
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    PumpMessages();
    ASSERT_EQ(m_driver.seen.size(), 1u);
    // The message is compared word for word, so this check depends on the German text.
    EXPECT_EQ(m_driver.seen[0].text, "Geben Sie bitte nicht mehr als 200 Zeichen ein.");
    EXPECT_EQ(Object().name, std::string(249, 'q'));
}
