// The panel command as a user meets it: the panels of both routes shown in a
// real window, actions on the real controls and inside the modal dialogs they
// open, what reached the object (the test plug-in's log) and the host (the
// report), the pictures, and bad input.
#include <windows.h>

#include <thread>

#include "commands.h"
#include "msgbox_capture.h"
#include "test_support.h"
#include "window_picture.h"

namespace {

// One object for each kind of panel: Box1 has a dialog template, U1 a panel object made by the
// plug-in, P1 no panel at all. The two textures give the picker's list something to choose
// between.
const char *const kScene = R"({
  "textures": [{"name": "Red", "pov": "pigment { rgb 1 }"}, {"name": "Blue", "pov": "pigment { rgb 0 }"}],
  "objects": [{"type": "TestBox", "name": "Box1"}, {"type": "TestUnion", "name": "U1"},
              {"type": "TestPlain", "name": "P1"}]})";

// Writes the scene, puts the command and the scene's path in front of the given arguments and runs
// it. The log is cleared first, so PluginLog afterwards tells of this run alone; a test that needs
// the log of an earlier run must read it before it calls this again.
CCommandResult panel(std::vector<std::string> args, const char *scene = kScene)
{
    const std::string path = ScratchFile("panel.json");
    WriteText(path, scene);
    args.insert(args.begin(), {"panel", path});
    ResetPluginLog();
    return RunCommand(args);
}

// Compares the eight bytes that open every PNG file. A missing or shorter text simply compares
// unequal.
bool is_png(const std::string &path) { return ReadText(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// This program's visible editor window, if it has one: the desktop is shared
// with the other programs of a test run, whose editors have the same class.
HWND own_editor_window()
{
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "plughost editor", nullptr))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

}  // namespace

TEST(Panel, TemplatePanelShowsTheValuesAndHandsEveryChangeToTheObject)
{
    const std::string saved = ScratchFile("panel-saved.json");
    // A file left by an earlier run would otherwise feed the second panel below and hide a save
    // that failed.
    RemoveFile(saved);
    // The actions run in the order given, and --browse holds the answer for the file the Browse
    // button asks for. Browse comes after type:Label=hello, so Label is "hello" when the plug-in
    // asks and ends as the chosen path.
    const CCommandResult result = panel({"Box1", "type:101=2.5", "type:Label=hello", "check:Redraw", "select:113=large",
                                         "click:Browse", "--browse", "C:\\models\\part.inc", "-o", saved});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    // Made current before the panel is made from the template, not current at the end.
    ExpectInOrder(PluginLog(),
                  {"current Box1 event=1\n", "getdialog\n", "panel init Box1\n", "freedialog\n", "value Box1 101=2.5\n",
                   "panel label Box1=hello\n", "panel redraw Box1=1\n", "panel choice Box1=large\n",
                   "browse Box1 -> 0 C:\\models\\part.inc\n", "current Box1 event=2\n", "panel destroyed\n"});
    // The object gets the bare number 2.5, while the field shows it with its two decimals as
    // "2.50".
    ExpectInOrder(result.m_out, {"panel: Box1 (type TestBox, template from fnGetDialog, testplugin.dll)\n",
                                 "  101   field \"Size\": \"1.00\"  (number, 0.1 to 10, 2 decimals)\n",
                                 "type:101=2.5\n    fnValueChanged(Box1, 101, 2.5) answered 17\n",
                                 "check:Redraw\n    fnObjectChanged(Box1, 12) (redraw)\n    fnInvalidate(1, 0)\n",
                                 "fnBrowseFile(13, \"hello\", 10) answered 0: \"C:\\models\\part.inc\"\n",
                                 "after the actions: the panel of Box1\n", "\"Size\": \"2.50\"",
                                 "111   check box \"Redraw\": ticked", "list: \"large\" (entry 1 of 3)"});
    // What the object now holds was saved: its panel shows it.
    const CCommandResult again = panel({"Box1"}, ReadText(saved).c_str());
    ASSERT_EQ(again.m_code, 0) << again.m_err;
    // The scene of this second run is the file saved by the first, so these values have gone from
    // the panel to the object, into the file and back into a new panel.
    EXPECT_NE(again.m_out.find("101   field \"Size\": \"2.50\""), std::string::npos) << again.m_out;
    EXPECT_NE(again.m_out.find("110   field \"Label\": \"C:\\models\\part.inc\""), std::string::npos) << again.m_out;
}

TEST(Panel, NumberFieldsKeepTheirRangeAndDecimals)
{
    const struct {
        const char *action;
        const char *reached;  // the fnValueChanged the object got; null: none
        const char *remark;
    } cases[] = {
        {"type:101=50", "value Box1 101=10\n", "number field 101: 50 kept within 0.10 to 10.00 in steps of 0.01: 10.00"},
        {"type:101=0.123", "value Box1 101=0.12\n", "kept within 0.10 to 10.00 in steps of 0.01: 0.12"},
        {"type:101=-3", "value Box1 101=0.1\n", "kept within"},
        {"type:101=1.1", "value Box1 101=1.1\n", "fnValueChanged(Box1, 101, 1.1) answered"},  // not 1.1000000000000001
        {"type:101=abc", nullptr, "number field 101: \"abc\" is no number; it shows 1.00 again"},
        {"type:101=1.00", nullptr, nullptr},  // the text shown: nothing changed
        // Too large to round to 15 decimals: kept as typed, shown whole, never infinite.
        {"type:118=1e300", "value Box1 118=1e+300\n", "\"Wide\": \"1000000000000000052504760255204420248704468"},
        {"type:118=-1e308", "value Box1 118=-1e+308\n", "\"Wide\": \"-100000000000000001097906362944045541740"},
        {"type:118=0.1234567890123456789", "value Box1 118=0.123456789", "\"Wide\": \"0.123456789012346\""},
    };
    for (const auto &c : cases) {
        const CCommandResult result = panel({"Box1", c.action});
        ASSERT_EQ(result.m_code, 0) << c.action << result.m_err;
        const std::string log = PluginLog();
        if (c.reached) {
            EXPECT_NE(log.find(c.reached), std::string::npos) << c.action << "\n" << log;
        } else {
            EXPECT_EQ(log.find("value Box1 101="), std::string::npos) << c.action << "\n" << log;
        }
        if (c.remark) {
            EXPECT_NE(result.m_out.find(c.remark), std::string::npos) << c.action << "\n" << result.m_out;
        }
        EXPECT_EQ(log.find("inf"), std::string::npos) << c.action << "\n" << log;
    }
}

// A button that changes the numbers (as the Beads example's "Reset to
// defaults" does): the fields show the object's values again, so the same
// number typed once more reaches the object, and the saved scene holds what
// the panel shows.
TEST(Panel, NumberFieldsAreReadAgainAfterEachAction)
{
    const std::string saved = ScratchFile("panel-reread.json");
    RemoveFile(saved);
    const CCommandResult result = panel({"Box1", "type:101=5", "click:Reset", "type:101=5", "-o", saved});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    ExpectInOrder(PluginLog(), {"value Box1 101=5\n", "panel reset Box1\n", "value Box1 101=5\n"});
    ExpectInOrder(result.m_out, {"click:Reset\n", "type:101=5\n    fnValueChanged(Box1, 101, 5) answered 17\n",
                                 "after the actions: the panel of Box1\n", "\"Size\": \"5.00\""});
    const CCommandResult again = panel({"Box1"}, ReadText(saved).c_str());
    ASSERT_EQ(again.m_code, 0) << again.m_err;
    EXPECT_NE(again.m_out.find("101   field \"Size\": \"5.00\""), std::string::npos) << again.m_out;
}

// Millions of calls of the host's services from one click: plughost counts
// what repeats and what passes its records' limit instead of keeping it, so
// its memory holds and every later call and the save are served.
TEST(Panel, ServiceCallsPastTheRecordsAreCountedAndLaterCallsServed)
{
    const std::string saved = ScratchFile("panel-flood.json");
    RemoveFile(saved);
    const CCommandResult result =
        panel({"Box1", "click:Flood", "check:Redraw", "type:101=3", "--stats", "-o", saved});
    ASSERT_EQ(result.m_code, 0) << result.m_err.substr(0, 2000) << result.m_out.substr(0, 2000);
    ExpectInOrder(PluginLog(), {"flood done\n", "panel redraw Box1=1\n", "value Box1 101=3\n"});
    // One report lists 100 lines; the redraw that follows is served, counted and listed.
    ExpectInOrder(result.m_out, {"click:Flood\n    fnInvalidate(1, 0) (3000000 times)\n    fnInvalidate(0, 2)\n",
                                 "    fnInvalidate(98, 2)\n    ... and 9900 more calls (--stats counts every call)\n",
                                 "    ... and 20003 more calls, past the 10000 plughost records: counted only (--stats)\n",
                                 "check:Redraw\n    fnObjectChanged(Box1, 12) (redraw)\n    fnInvalidate(1, 0)\n",
                                 "\"Size\": \"3.00\"", "fnObjectChanged: Box1 code 12 (redraw), 2 calls\n",
                                 "stats: fnObjectChanged 2\n", "stats: fnInvalidate 3030002\n"});
    EXPECT_LT(result.m_out.size(), 20000u);
    EXPECT_NE(result.m_err.find("fnOpenList: 65536 lists are open and none was closed"), std::string::npos);
    EXPECT_NE(result.m_err.find("more than 1000 different warnings; the others are not shown"), std::string::npos);
    EXPECT_LT(Count(result.m_err, "plughost: warning:"), 1010u);
    const CCommandResult again = panel({"Box1"}, ReadText(saved).c_str());
    EXPECT_NE(again.m_out.find("101   field \"Size\": \"3.00\""), std::string::npos) << again.m_out;
}

// Goes from U1 to Box1 and back to U1. The panel object has to outlast the change to another
// object and be attached again on return, not made a second time.
TEST(Panel, PanelObjectIsCreatedOnceAttachedToTheShownObjectAndFreed)
{
    // The dialog action names the window that click:Advanced... must open. The actions after it
    // act inside that dialog until click:OK closes it, and object:Box1 then acts on the panel
    // again. Radius is first 2, then 4.5 from the dialog, and 4.5 is what the panel shows at the
    // end.
    const CCommandResult result =
        panel({"U1", "type:Radius=2", "type:Label=abc", "check:Export", "click:Advanced...", "dialog:\"Union Settings\"",
               "type:401=4.5", "click:OK", "object:Box1", "object:U1"});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    // Each "event=1" for an object is matched by an "event=2" before the next object becomes
    // current. At the end the panel is detached from its object before it is freed, so it does not
    // hold on to an object while it goes away.
    ExpectInOrder(PluginLog(),
                  {"current U1 event=1\n", "createpanel\n", "attach U1\n", "panel radius U1=2\n",
                   "panel label U1=abc\n", "panel export U1=1\n", "settings ok U1 radius=4.5\n", "current U1 event=2\n",
                   "current Box1 event=1\n", "getdialog\n", "current Box1 event=2\n", "current U1 event=1\n",
                   "attach U1\n", "current U1 event=2\n", "attach (none)\n", "freepanel\n"});
    // One creation serves both visits to U1, against two attaches in the log above.
    EXPECT_EQ(Count(PluginLog(), "createpanel"), 1u);
    ExpectInOrder(result.m_out,
                  {"panel: U1 (type TestUnion, panel object from fnCreatePanel, testplugin.dll)\n",
                   "type:Radius=2\n    fnObjectChanged(U1, 12) (redraw)\n",
                   "click:Advanced...\n  dialog 1 \"Union Settings\" opened\n",
                   "  [dialog 1] click:OK\n    fnObjectChanged(U1, 12) (redraw)\n    fnInvalidate(1, 0)\n",
                   "  dialog 1 closed\n", "object:Box1\n  the panel of Box1 (type TestBox)\n",
                   "after the actions: the panel of U1\n", "101   field \"Radius\": \"4.5\"",
                   "121   check box \"Export\": ticked"});
}

// Actions follow the dialogs as they nest: each opened dialog gets a number and takes the actions
// until it closes, then they go back to the one beneath.
TEST(Panel, ActsInsideNestedModalDialogsAndPicturesEachOne)
{
    // The names derive from the --shot file: pick.png is the panel, and each dialog adds its
    // number and the kind of picture before the extension.
    const std::string shot = ScratchFile("pick.png");
    const char *const pictures[] = {"pick.png",         "pick.dialog1.png",        "pick.dialog1.screen.png",
                                    "pick.dialog1.end.png", "pick.dialog2.png",    "pick.dialog2.screen.png",
                                    "pick.dialog2.end.png"};
    // Pictures of an earlier run would make the check at the end pass without this run having
    // written them.
    for (const char *picture : pictures) RemoveFile(ScratchFile(picture));
    // Here click:More opens dialog 2 from inside dialog 1, and a bare "dialog" accepts whatever
    // title it has. Its click:OK closes dialog 2 only, so the double click lands in the picker
    // again. That picks Blue over the Red selected before and accepts the picker, with no OK of
    // its own.
    const CCommandResult result =
        panel({"Box1", "click:Pick...", "dialog:Test Picker", "type:Name=chosen", "select:202=Red", "click:More",
               "dialog", "check:Remember", "click:OK", "dblclick:202=Blue", "--shot", shot});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    ExpectInOrder(PluginLog(), {"picker list selection\n", "details ok check=1\n", "picker more -> 1\n",
                                "picker ok name=chosen texture=Blue\n"});
    ExpectInOrder(result.m_out, {"  dialog 1 \"Test Picker\" opened", "  [dialog 1] click:More\n",
                                 "  dialog 2 \"Test Details\" opened", "  dialog 2 closed", "  dialog 1 closed",
                                 "\"Label\": \"chosen\""});
    for (const char *picture : pictures) EXPECT_TRUE(is_png(ScratchFile(picture))) << picture;

    // Left open by the actions, a dialog is closed with Cancel.
    const CCommandResult open = panel({"Box1", "click:Pick...", "dialog"});
    // Running out of actions with a dialog still open is not an error: the command closes it and
    // ends with 0.
    EXPECT_EQ(open.m_code, 0) << open.m_err;
    EXPECT_NE(open.m_out.find("closed with Cancel: the actions left it open"), std::string::npos) << open.m_out;
    // The plug-in has to see the cancel as well, so it does not take over values from a dialog
    // nobody accepted.
    EXPECT_NE(PluginLog().find("picker cancel\n"), std::string::npos);
}

TEST(Panel, DrivesTheSystemsOpenFileDialog)
{
    const std::string file = ScratchFile("house.inc");
    // The file is made first because the standard dialog may refuse the name of a file that does
    // not exist.
    WriteText(file, "// an include file\n");
    const CCommandResult result =
        panel({"Box1", "click:Open file...", "dialog:Open", "type:File name=" + file, "click:Open"});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    // The full path must come back to the plug-in unchanged, as it would from a user's choice.
    EXPECT_NE(PluginLog().find("open file -> " + file + "\n"), std::string::npos) << PluginLog();
}

// Wrong input ends with 2, apart from the 1 of a command that failed at its work. The message has
// to name the action at fault and, where there is a choice, what would have been accepted.
TEST(Panel, BadInputGetsAClearMessageExitCode2AndWritesNothing)
{
    // Some rows fail before any action, others after one has already opened a dialog. Those must
    // still close the dialog and come back with the error, or the command would hang. The row with
    // click:Message waits the full 5 seconds for a dialog that does not come, which makes this
    // test slow.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"Ghost"}, "the scene has no object Ghost"},
        {{"P1"}, "object P1 (type TestPlain) has no panel"},
        {{"Box1", "click:999"}, "click:999: the panel of Box1 has no control 999; it has:\n  101   field \"Size\""},
        {{"Box1", "click:Nothing"}, "has no control \"Nothing\""},
        {{"Box1", "type:111=x"}, "check box 111 \"Redraw\" takes no text"},
        {{"Box1", "click:101"}, "field 101 cannot be clicked"},
        {{"Box1", "uncheck:104"}, "button 104 \"Browse...\" is no check box"},
        {{"Box1", "type:113=x"}, "is a drop-down list: choose an entry with select:113=ENTRY"},
        {{"Box1", "select:113=huge"}, "has no entry \"huge\" (its entries: \"large\", \"medium\", \"small\")"},
        {{"Box1", "select:113=#4"}, "has 3 entries, no entry 4"},
        {{"Box1", "click:Pick..."}, "dialog \"Test Picker\" opened after click:Pick..., but no dialog action follows"},
        {{"Box1", "click:Pick...", "dialog:Other"}, "dialog:Other: the dialog that opened is \"Test Picker\""},
        {{"Box1", "click:Pick...", "dialog", "object:U1"}, "object:U1: object acts on the panel, not inside dialog 1"},
        {{"Box1", "close"}, "close: no dialog is open"},
        {{"Box1", "click:Message", "dialog"}, "dialog: no dialog appeared within 5 seconds after click:Message"},
        {{"Box1", "object:Ghost"}, "object:Ghost: the scene has no object Ghost"},
        {{"Box1", "frobnicate:1"}, "\"frobnicate:1\" is no action; actions are click:CONTROL"},
        {{"Box1", "type:101"}, "type:101: type needs =TEXT after the control"},
    };
    // Must live as long as the loop: without the capture, the Message button would put up a real
    // box that waits for someone to close it.
    const CMessageBoxCapture boxes;  // the Message button's box
    const std::string saved = ScratchFile("panel-bad.json");
    for (const auto &c : cases) {
        RemoveFile(saved);
        std::vector<std::string> args = c.args;
        // Every case asks for the scene to be saved, so a missing file proves that the error came
        // before any writing, even where earlier actions had succeeded.
        args.insert(args.end(), {"-o", saved});
        const CCommandResult result = panel(args);
        EXPECT_EQ(result.m_code, 2) << c.message << "\n" << result.m_err;
        EXPECT_NE(result.m_err.find(c.message), std::string::npos) << result.m_err;
        EXPECT_FALSE(FileExists(saved)) << c.message;
    }
    // A dialog closed because the actions went wrong is cancelled, not accepted.
    panel({"Box1", "click:Pick...", "dialog", "click:Nothing"});
    // The log belongs to the run just above, as each call of panel clears it.
    EXPECT_NE(PluginLog().find("picker cancel\n"), std::string::npos) << PluginLog();
}

// Takes two kinds of picture: Take of one window by itself, and TakeScreen of the display area
// that two windows cover together. Plain colours and known positions let single pixels be checked.
TEST(WindowPicture, HoldsThePixelsTheWindowOrTheScreenShows)
{
    // A red window with a green child, painted by the system from their brushes.
    const auto colour_class = [](const char *name, COLORREF colour) {
        // With DefWindowProcA as its procedure the window has no drawing code: the system fills it
        // from the class brush when its background is erased.
        WNDCLASSA type = {};
        type.lpfnWndProc = DefWindowProcA;
        type.hInstance = GetModuleHandleA(nullptr);
        type.hbrBackground = CreateSolidBrush(colour);
        type.lpszClassName = name;
        RegisterClassA(&type);
    };
    colour_class("picture test red", RGB(255, 0, 0));
    colour_class("picture test green", RGB(0, 255, 0));
    // Other tests show windows on the same display at the same time, mostly
    // near its top left: these keep to the bottom right and above the rest.
    constexpr int X = 1100, Y = 900;
    // A popup without border or caption has no frame, so the picture is exactly 60 by 40 and its
    // pixel 0,0 is the corner the child's position counts from.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "picture test red", "", WS_POPUP | WS_VISIBLE, X, Y, 60, 40, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The child covers 10 to 29 across and 10 to 19 down, so the pixel at 15,15 is green and the
    // one at 45,30 red.
    CreateWindowExA(0, "picture test green", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, window, nullptr, nullptr, nullptr);
    const CWindowPicture picture = CWindowPicture::Take(window, false);
    ASSERT_EQ(picture.Width(), 60);
    ASSERT_EQ(picture.Height(), 40);
    // Pixel gives red in the high byte, the reverse of a COLORREF: RGB(255, 0, 0) is 0x0000FF to
    // Windows but reads as 0xFF0000 here.
    EXPECT_EQ(picture.Pixel(15, 15), 0x00FF00u);  // the child
    EXPECT_EQ(picture.Pixel(45, 30), 0xFF0000u);
    const std::string path = ScratchFile("picture.png");
    picture.Write(path);
    EXPECT_TRUE(is_png(path));

    // A blue window over part of it: the screen shows both, the blue one on top.
    colour_class("picture test blue", RGB(0, 0, 255));
    // The blue window begins 40 right of and 20 below the red one and is 40 by 40, so it ends at X
    // + 80, Y + 60. The two share 40 to 59 across and 20 to 39 down.
    HWND over = CreateWindowExA(WS_EX_TOPMOST, "picture test blue", "", WS_POPUP | WS_VISIBLE, X + 40, Y + 20, 40, 40,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(over, nullptr);
    // Pixels count from the top left of the area holding both windows, which here is the corner of
    // the red one. Parts of that area covered by neither window show whatever else is on the
    // display, so no check touches them.
    const CWindowPicture screen = CWindowPicture::TakeScreen(over, window);
    ASSERT_EQ(screen.Width(), 80);   // from X to X + 80
    ASSERT_EQ(screen.Height(), 60);  // from Y to Y + 60
    EXPECT_EQ(screen.Pixel(15, 15), 0x00FF00u);  // the child of the window under
    EXPECT_EQ(screen.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(screen.Pixel(50, 30), 0x0000FFu);  // where the two overlap
    EXPECT_EQ(screen.Pixel(70, 50), 0x0000FFu);
    DestroyWindow(over);
    DestroyWindow(window);
    // Both handles are dead by now. A window that is gone gives an empty picture, not an error.
    EXPECT_TRUE(CWindowPicture::Take(window, false).Empty());
    EXPECT_TRUE(CWindowPicture::TakeScreen(window, nullptr).Empty());
}

TEST(Edit, ActionsInTheEditorWindowReachTheObjectAndTheWholeWindowIsPictured)
{
    const std::string shot = ScratchFile("edit.png"), saved = ScratchFile("edit-saved.json");
    RemoveFile(shot);
    RemoveFile(saved);
    const std::string scene = ScratchFile("edit.json");
    WriteText(scene, kScene);
    ResetPluginLog();
    // The window starts with the panel of U1, and object:Box1 changes to the other before Size is
    // typed. With -o the result goes to a file of its own, so edit.json stays as written for the
    // last command of this test.
    const CCommandResult result =
        RunCommand({"edit", scene, "U1", "type:Radius=3", "object:Box1", "type:Size=4", "--shot", shot, "-o", saved});
    ASSERT_EQ(result.m_code, 0) << result.m_err << result.m_out;
    // The views are drawn again after the changes: the objects are asked for their wireframes anew.
    ExpectInOrder(PluginLog(), {"wireframe U1\n", "panel radius U1=3\n", "value Box1 101=4\n", "wireframe Box1\n",
                                "wireframe U1\n"});
    EXPECT_TRUE(is_png(shot));
    EXPECT_NE(result.m_out.find("edit: wrote " + shot + " ("), std::string::npos) << result.m_out;
    // Reading the saved file through the panel command shows that the change made in the editor
    // was stored, not only displayed.
    const CCommandResult again = panel({"Box1"}, ReadText(saved).c_str());
    EXPECT_NE(again.m_out.find("\"Size\": \"4.00\""), std::string::npos) << again.m_out;

    const CCommandResult plain = RunCommand({"edit", scene, "P1", "click:OK"});
    EXPECT_EQ(plain.m_code, 2);
    EXPECT_NE(plain.m_err.find("object P1 (type TestPlain) has no panel"), std::string::npos) << plain.m_err;
}

TEST(Edit, WithoutActionsTheWindowIsTheUsersUntilClosed)
{
    const std::string scene = ScratchFile("edit-user.json");
    WriteText(scene, kScene);
    EXPECT_TRUE(CHostCommands::Interactive({"edit", scene}));
    EXPECT_TRUE(CHostCommands::Interactive({"edit", scene, "Box1"}));
    EXPECT_FALSE(CHostCommands::Interactive({"edit", scene, "Box1", "click:Message"}));
    EXPECT_FALSE(CHostCommands::Interactive({"edit", scene, "--shot", "x.png"}));
    // The user closes the window; a scene that did not change is not asked about.
    // It waits as long as the editor takes to open on a busy machine.
    std::thread user([] {
        for (int i = 0; i < 2400; ++i, Sleep(50)) {
            if (HWND window = own_editor_window()) {
                PostMessageA(window, WM_CLOSE, 0, 0);
                return;
            }
        }
    });
    ResetPluginLog();
    const CCommandResult result = RunCommand({"edit", scene, "Box1"});
    user.join();
    EXPECT_EQ(result.m_code, 0) << result.m_err;
    ExpectInOrder(PluginLog(), {"current Box1 event=1\n", "panel init Box1\n", "wireframe Box1\n",
                                "current Box1 event=2\n", "panel destroyed\n"});
}
