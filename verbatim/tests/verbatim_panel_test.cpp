// The Verbatim panel and its code editor as the user works them: clicks on
// the panel's buttons, text typed into the editor, the editor resized; read
// back from the object's stored data and from what the host was told.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>

#include "panel_fixture.h"
#include "verbatim_stored.h"

namespace {

// These numbers repeat the IDC_VERBATIM_ values of resource.h, which this file does not include.
// Renumbering a control there means changing it here too.
enum {
    EDIT_BUTTON = 1010,
    CODE = 1011,
    EXPORT = 1012,
    ANYWHERE = 1013,
    BEGINNING = 1014,
    BEFORE_REFERENCES = 1015,
    BEFORE_OBJECTS = 1016,
    ENDING = 1017,
};
// In the order of the stored location values: ANYWHERE is 0.0, BEGINNING 1.0, up to ENDING at 4.0.
// CheckedLocations reports ids in this order.
const int LOCATIONS[] = {ANYWHERE, BEGINNING, BEFORE_REFERENCES, BEFORE_OBJECTS, ENDING};
const char EDITOR[] = "Verbatim";  // the editor's caption

// A Verbatim object's stored data, read back.
struct Stored {
    int32_t exportFlag;
    double location;
    std::string code;
};

// The values lie at unaligned offsets, hence memcpy: byte 0 is the version and is skipped, the
// flag starts at 1, the location at 5, the text length at 13 and the text at 17.
Stored Parse(const std::vector<uint8_t> &bytes)
{
    // The -1 values survive only when the data is shorter than the 17-byte head. No test here
    // expects them, so a short save shows up as a failed comparison.
    Stored stored = {-1, -1, ""};
    if (bytes.size() < 17) return stored;
    int32_t length;
    std::memcpy(&stored.exportFlag, &bytes[1], 4);
    std::memcpy(&stored.location, &bytes[5], 8);
    std::memcpy(&length, &bytes[13], 4);
    // Copied by range and not as a C string, so zero bytes inside the text are kept.
    stored.code.assign(bytes.begin() + 17, bytes.begin() + 17 + length);
    return stored;
}

// The status bar has no control id the tests could use, so it is found by its window class among
// the editor's children. SB_GETTEXTA takes no buffer size; the pane texts must stay well below 256
// characters.
std::string PaneText(HWND editor, int pane)
{
    char text[256] = {};
    SendMessageA(FindWindowExA(editor, nullptr, STATUSCLASSNAMEA, nullptr), SB_GETTEXTA, pane,
                 reinterpret_cast<LPARAM>(text));
    return text;
}

// Returns a list and not a single id, so that "none checked" and "two checked at once" both show
// up in a comparison.
std::vector<int> CheckedLocations(HWND panel)
{
    std::vector<int> checked;
    for (int id : LOCATIONS)
        if (CDialogDriver::Checked(panel, id)) checked.push_back(id);
    return checked;
}

class VerbatimPanel : public CPanelFixture {
protected:
    VerbatimPanel() : CPanelFixture("verbatim.dll", 112, 204) {}
    // Saves the object anew on each call, so a test sees what the object would store at that
    // moment, not what the panel's controls show.
    Stored Object() { return Parse(SaveObject(m_type, m_object)); }
    size_t Invalidates() const { return g_record.m_invalidates.size(); }
};

}  // namespace

TEST_F(VerbatimPanel, FreshPanelIsAHiddenChildShowingExportAndAnywhere)
{
    EXPECT_EQ(GetParent(m_window), m_host.hwnd());
    // Reads the panel's own style bit. IsWindowVisible would also answer false if just the parent
    // were hidden.
    EXPECT_FALSE(GetWindowLongA(m_window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(CDialogDriver::Checked(m_window, EXPORT));
    EXPECT_EQ(CheckedLocations(m_window), std::vector<int>{ANYWHERE});
    EXPECT_EQ(CDialogDriver::Text(GetDlgItem(m_window, EDIT_BUTTON)), "Verbatim");
    EXPECT_EQ(CDialogDriver::Text(GetDlgItem(m_window, BEFORE_REFERENCES)), "Before References");
}

TEST_F(VerbatimPanel, AttachedObjectShowsItsLocationAndExportFlag)
{
    // The cases run one after another on the same panel, so each attach must also clear what the
    // one before it checked. The last case shows this: 7.5 is no known location, and the ANYWHERE
    // check left by 0.0 has to go without another taking its place.
    const struct {
        int32_t exportFlag;
        double location;
        std::vector<int> checked;
    } cases[] = {{0, 2.0, {BEFORE_REFERENCES}}, {1, 4.0, {ENDING}}, {1, 0.0, {ANYWHERE}}, {1, 7.5, {}}};
    for (const auto &c : cases) {
        Attach(stored(c.exportFlag, c.location, ""));
        EXPECT_EQ(CheckedLocations(m_window), c.checked) << c.location;
        EXPECT_EQ(CDialogDriver::Checked(m_window, EXPORT), c.exportFlag == 1) << c.location;
    }
    // Counted over the four attaches together: showing an object is not a change and must not
    // reach the host.
    EXPECT_EQ(Invalidates(), 0u);
}

TEST_F(VerbatimPanel, LocationClickLeavesOneButtonCheckedAndTellsTheHostOnce)
{
    // Every case starts from location 0.0, so the last one clicks the button that is already
    // checked; the host is still told once.
    const struct {
        int button;
        double location;
    } cases[] = {{BEFORE_OBJECTS, 3.0}, {BEGINNING, 1.0}, {BEFORE_REFERENCES, 2.0}, {ENDING, 4.0}, {ANYWHERE, 0.0}};
    for (const auto &c : cases) {
        Attach(stored(1, 0.0, "text"));
        // Drops whatever was recorded before, so that the count below belongs to this click alone.
        g_record.m_invalidates.clear();
        CDialogDriver::Click(m_window, c.button);
        EXPECT_EQ(CheckedLocations(m_window), std::vector<int>{c.button});
        EXPECT_EQ(Object().location, c.location);
        // ASSERT and not EXPECT, because the next line reads element 0.
        ASSERT_EQ(Invalidates(), 1u) << c.button;
        EXPECT_EQ(g_record.m_invalidates[0], std::make_pair(1, 0));
    }
}

TEST_F(VerbatimPanel, ExportOffStoresZeroAndLeavesTheLocation)
{
    Attach(stored(1, 3.0, "text"));
    CDialogDriver::Click(m_window, EXPORT);
    EXPECT_EQ(Object().exportFlag, 0);
    EXPECT_EQ(Object().location, 3.0);
    EXPECT_EQ(CheckedLocations(m_window), std::vector<int>{BEFORE_OBJECTS});
    CDialogDriver::Click(m_window, EXPORT);
    EXPECT_EQ(Object().exportFlag, 1);
    // One per click: the count runs over both clicks, off and on again.
    EXPECT_EQ(Invalidates(), 2u);
}

TEST_F(VerbatimPanel, EditorCountsCharactersAndLinesAndOkStoresTheText)
{
    Attach(stored(1, 0.0, ""));
    std::vector<std::string> panes;
    // Queued before the click below, because the editor is opened, worked and closed while that
    // click is still in progress. The locals captured by reference are therefore filled when Click
    // returns.
    m_driver.Then(EDITOR, [&](HWND editor) {
        panes.push_back(PaneText(editor, 0));
        panes.push_back(PaneText(editor, 1));
        // Five characters, since the line break counts as two (a, b, CR, LF, c), and two lines.
        // The edit's change notices refresh both panes through OnCodeNotice.
        CDialogDriver::Type(editor, CODE, "ab\r\nc");
        panes.push_back(PaneText(editor, 0));
        panes.push_back(PaneText(editor, 1));
        CDialogDriver::Click(editor, IDOK);
    });
    CDialogDriver::Click(m_window, EDIT_BUTTON);
    // Nothing pending means the queued step really ran; without this, an editor that never opened
    // would show only as missing pane texts.
    EXPECT_EQ(m_driver.Pending(), 0u);
    // Must match the format strings in OnCodeNotice letter for letter. An empty edit control still
    // counts one line, hence "Lines : 1" before typing.
    EXPECT_EQ(panes, (std::vector<std::string>{"Nb : 00000 cararacters", "Lines : 1", "Nb : 00005 cararacters",
                                               "Lines : 2"}));
    EXPECT_EQ(Object().code, "ab\r\nc");
    EXPECT_EQ(Invalidates(), 1u);
}

TEST_F(VerbatimPanel, EditorOpensWithTheTextAndTheCaretAtItsEnd)
{
    Attach(stored(1, 0.0, "sphere { 0, 1 }\r\n"));
    std::string shown;
    DWORD start = 0, end = 0;
    m_driver.Then(EDITOR, [&](HWND editor) {
        shown = CDialogDriver::Text(GetDlgItem(editor, CODE));
        // The positions come back through the two pointers, as the message's return value has only
        // 16 bits for each.
        SendMessageA(GetDlgItem(editor, CODE), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        CDialogDriver::Click(editor, IDCANCEL);
    });
    CDialogDriver::Click(m_window, EDIT_BUTTON);
    EXPECT_EQ(shown, "sphere { 0, 1 }\r\n");
    // 15 visible characters and blanks plus CR and LF make 17. Equal start and end mean a caret
    // without a selection.
    EXPECT_EQ(start, 17u);
    EXPECT_EQ(end, 17u);
}

// A zero byte in the stored text: the editor shows the text whole (the zero
// byte as a blank); Cancel keeps the stored bytes, OK stores what was shown.
TEST_F(VerbatimPanel, EditorShowsATextWithAZeroByteWhole)
{
    // The length is given because a string built from the bare literal would end at the zero byte,
    // as "a".
    const std::string code("a\0b", 3);
    for (int button : {IDCANCEL, IDOK}) {
        Attach(stored(1, 0.0, code));
        std::string shown;
        m_driver.Then(EDITOR, [&](HWND editor) {
            shown = CDialogDriver::Text(GetDlgItem(editor, CODE));
            CDialogDriver::Click(editor, button);
        });
        CDialogDriver::Click(m_window, EDIT_BUTTON);
        EXPECT_EQ(shown, "a b");
        EXPECT_EQ(Object().code, button == IDOK ? "a b" : code) << button;
    }
}

TEST_F(VerbatimPanel, CancelInTheEditorChangesNothing)
{
    Attach(stored(1, 2.0, "kept"));
    m_driver.Then(EDITOR, [](HWND editor) {
        CDialogDriver::Type(editor, CODE, "thrown away");
        CDialogDriver::Click(editor, IDCANCEL);
    });
    CDialogDriver::Click(m_window, EDIT_BUTTON);
    EXPECT_EQ(Object().code, "kept");
    EXPECT_EQ(CheckedLocations(m_window), std::vector<int>{BEFORE_REFERENCES});
    EXPECT_EQ(Invalidates(), 0u);
}

TEST_F(VerbatimPanel, TheEditorHoldsAtMost16384Characters)
{
    Attach(stored(1, 0.0, ""));
    int limit = 0, afterPaste = 0, afterTyping = 0;
    m_driver.Then(EDITOR, [&](HWND editor) {
        HWND code = GetDlgItem(editor, CODE);
        limit = static_cast<int>(SendMessageA(code, EM_GETLIMITTEXT, 0, 0));
        // Six characters over the limit, put into an empty edit: the first 16384 are taken and the
        // rest is cut off. The typed 'y' then finds no room.
        const std::string pasted(16390, 'x');
        SendMessageA(code, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
        afterPaste = GetWindowTextLengthA(code);
        SendMessageA(code, WM_CHAR, 'y', 0);
        afterTyping = GetWindowTextLengthA(code);
        CDialogDriver::Click(editor, IDOK);
    });
    CDialogDriver::Click(m_window, EDIT_BUTTON);
    EXPECT_EQ(limit, 16384);
    EXPECT_EQ(afterPaste, 16384);
    EXPECT_EQ(afterTyping, 16384);
    // Exactly 16384 characters still pass the length check on OK; 16385 do not, as the next test
    // shows.
    EXPECT_EQ(Object().code.size(), 16384u);
}

TEST_F(VerbatimPanel, TooLongTextIsRefusedWithTheLibraryMessageAndTheEditorStaysOpen)
{
    // The text comes from stored data because it could not be typed: the edit's limit holds for
    // input, not for text set by the program. The check in DoDataExchange is what refuses it on
    // OK.
    const std::string tooLong(16385, 'z');
    Attach(stored(1, 0.0, tooLong));
    bool openAfterOk = false;
    m_driver.Then(EDITOR, [&](HWND editor) {
        CDialogDriver::Click(editor, IDOK);
        // Must be read between the two clicks, since Cancel then closes the editor.
        openAfterOk = IsWindow(editor) && IsWindowVisible(editor);
        CDialogDriver::Click(editor, IDCANCEL);
    });
    CDialogDriver::Click(m_window, EDIT_BUTTON);
    EXPECT_TRUE(openAfterOk);
    // The editor comes first and the message box second, so the box is element 1.
    ASSERT_EQ(m_driver.seen.size(), 2u);
    EXPECT_EQ(m_driver.seen[1].text, "Geben Sie bitte nicht mehr als 16384 Zeichen ein.");
    EXPECT_EQ(m_driver.seen[1].caption, "verbatim");  // the library's file name without its extension
    EXPECT_EQ(Object().code, tooLong);
    EXPECT_EQ(Invalidates(), 0u);
}

// The layout of every size, as the editor opens and after it was shrunk
// below its minimum: the edit and the buttons follow the client area, and
// OK and Cancel stand wholly above the status bar, whatever its height.
TEST_F(VerbatimPanel, EditorLaysOutItsControlsAsItOpensAndSnapsTo340By200)
{
    // The minimum applies to width and height separately: 100 x 400 becomes 340 x 400, not 340 x
    // 200.
    const struct {
        const char *name;
        SIZE resize;    // {0, 0}: as opened
        SIZE window;    // expected outer size; {0, 0}: any
        int barHeight;  // the status bar's least height, set before the resize; 0: its own
    } cases[] = {
        {"as opened", {0, 0}, {0, 0}, 0},
        {"shrunk below the minimum", {120, 80}, {340, 200}, 0},
        {"shrunk in width only", {100, 400}, {340, 400}, 0},
        {"a tall status bar", {500, 400}, {500, 400}, 44},
        {"a tall status bar at the minimum", {340, 200}, {340, 200}, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Attach(stored(1, 0.0, "x"));
        RECT window = {}, client = {}, edit = {}, ok = {}, cancel = {}, status = {};
        m_driver.Then(EDITOR, [&](HWND editor) {
            HWND bar = FindWindowExA(editor, nullptr, STATUSCLASSNAMEA, nullptr);
            // Set before the resize because a status bar takes up a new minimum height only when
            // it is next sized, which the editor's layout does.
            if (c.barHeight) SendMessageA(bar, SB_SETMINHEIGHT, c.barHeight, 0);
            if (c.resize.cx) SetWindowPos(editor, nullptr, 0, 0, c.resize.cx, c.resize.cy, SWP_NOMOVE | SWP_NOZORDER);
            GetWindowRect(editor, &window);
            GetClientRect(editor, &client);
            // Window rectangles are in screen coordinates; mapping the two corner points makes
            // them relative to the editor's client area, like the values checked below.
            const auto place = [editor](HWND control, RECT &r) {
                GetWindowRect(control, &r);
                MapWindowPoints(nullptr, editor, reinterpret_cast<POINT *>(&r), 2);
            };
            place(GetDlgItem(editor, CODE), edit);
            place(GetDlgItem(editor, IDOK), ok);
            place(GetDlgItem(editor, IDCANCEL), cancel);
            place(bar, status);
            CDialogDriver::Click(editor, IDCANCEL);
        });
        CDialogDriver::Click(m_window, EDIT_BUTTON);
        if (c.window.cx) {
            EXPECT_EQ(window.right - window.left, c.window.cx);
            EXPECT_EQ(window.bottom - window.top, c.window.cy);
        }
        const int w = client.right, h = client.bottom;
        EXPECT_EQ(status.bottom, h);
        // At least, not equal: the control adds its borders to the minimum height.
        if (c.barHeight) EXPECT_GE(status.bottom - status.top, c.barHeight);
        EXPECT_EQ(edit.left, 5);
        EXPECT_EQ(edit.top, 25);
        EXPECT_EQ(edit.right - edit.left, w - 10);
        // OK ends at w - 100, which leaves 20 pixels before Cancel at w - 80.
        EXPECT_EQ(ok.left, w - 150);
        EXPECT_EQ(ok.right - ok.left, 50);
        EXPECT_EQ(cancel.left, w - 80);
        EXPECT_EQ(cancel.bottom - cancel.top, 18);
        EXPECT_EQ(ok.top, cancel.top);
        // Wholly above the bar, a few pixels apart, the edit ending above them.
        EXPECT_EQ(ok.bottom, status.top - 4);
        // With a bar of 44 pixels the buttons start at h - 44 - 4 - 18 = h - 66, so the edit ends
        // at h - 76. This holds only while the window leaves room for the edit, as its height
        // stops at 0.
        EXPECT_EQ(edit.bottom, ok.top - 10);
    }
}

TEST_F(VerbatimPanel, ButtonsDoNothingWithoutAnObject)
{
    for (int id : {EXPORT, BEFORE_OBJECTS, EDIT_BUTTON}) CDialogDriver::Click(m_window, id);
    // Lets messages still in the queue run, so that a dialog opened late would be seen too.
    PumpMessages();
    EXPECT_TRUE(m_driver.seen.empty());
    EXPECT_EQ(Invalidates(), 0u);
}

TEST_F(VerbatimPanel, ValueChangedAnswers17AndControlInfo0ForAnyControl)
{
    Attach(stored(1, 0.0, "same"));
    // 1011 is also the id of the editor's text control; it gets the same answer as the ids that
    // belong to no control.
    for (int32_t id : {0, 1, 1011, -5, 99999}) {
        EXPECT_EQ(m_type->fnValueChanged(m_object, id, 2.5), 17) << id;
        ControlInfoRecord info;
        // A fill pattern that is not zero, so that a callback writing zeros into the first word
        // would be noticed.
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_EQ(m_type->fnGetControlInfo(m_object, id, &info), 0) << id;
        EXPECT_EQ(info.word0, static_cast<int32_t>(0xABABABAB));
    }
    EXPECT_EQ(Object().code, "same");
}
