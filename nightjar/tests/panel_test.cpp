// The panel of a scripted object type, made from the real template as the
// host makes it and driven through its real controls: what the controls show
// of the current object, what each user action hands to the script's
// valueChanged, the refresh after it, the redraw request, and fnNotify.
#include "panel_fixture.h"

namespace panel {
namespace {

// Ids of the probe's controls, in the order its getDialog adds them.
constexpr int GROUP = 5, NAME = 6, TEXTURE = 7, TEXTURE_NAME = 8, CHECK = 9, RADIO = 10, LIST = 11, BUTTON = 12,
              NUMBER = 13;

// The probe type: every kind of control, each showing a field of the object;
// valueChanged records each call in the global calls as "id=value:type;"
// and stores the value. The globals failDescribe, failChange and redraws
// make its methods fail or ask for a redraw; reply, when set, runs after a
// change with the object.
const std::string PROBE = ObjectClass(
    "Probe", "return 'Probe', '0123456789ABCDEF'", "",
    {{"init", "function(self) self.name = 'first' self.texture = 'Green' self.options = {'b', 'a', 'c'} "
              "self.choice = 2 self.radio = 1 end"},
     {"getDialog", "function(self, d) describes = (describes or 0) + 1 "
                   "d:addSeparator('Group') d:addTextEdit('Name', self.name) d:addTexture(self.texture) "
                   "d:addCheckBox('Check', self.check) d:addRadioButton('Radio', self.radio) "
                   "d:addListBox(self.options, self.choice) d:addButton('Button') d:addEditBox('Number', 1) "
                   "if failDescribe then error('no description') end end"},
     {"valueChanged", "function(self, id, value) "
                      "calls = (calls or '') .. format('%d=%s:%s;', id, tostring(value), type(value)) "
                      "if failChange then error('no change') end "
                      "local field = ({[6] = 'name', [7] = 'texture', [9] = 'check', [10] = 'radio', "
                      "[11] = 'choice'})[id] "
                      "if field then self[field] = value end "
                      "if reply then reply(self, id, value) end "
                      "if redraws then self:redraw() end end"}});

class Panel : public PanelTest {
protected:
    // A probe object, current, with its panel open.
    Instance Show()
    {
        Connect(PROBE);
        Instance o = Create();
        Notify(o, NOTIFY_CURRENT);
        Open();
        Eval("describes, calls = nil, nil");
        return o;
    }
};

TEST_F(Panel, ANewPanelShowsTheCurrentObject)
{
    Connect(PROBE);
    Instance o = Create();
    Bind("o", o);
    Eval("o.check = 1 o.radio = nil");
    Notify(o, NOTIFY_CURRENT);
    Open();
    EXPECT_EQ(Text(NAME), "first");
    EXPECT_EQ(SendMessageA(Item(NAME), EM_GETLIMITTEXT, 0, 0), 255);
    EXPECT_EQ(Text(TEXTURE), "Texture");
    EXPECT_EQ(Text(TEXTURE_NAME), "Green");
    EXPECT_TRUE(Checked(CHECK));
    EXPECT_FALSE(Checked(RADIO));
    // The drop-down list sorts its entries; the value is a position in that order.
    EXPECT_EQ(Entries(LIST), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Selection(LIST), 1);
    EXPECT_EQ(reinterpret_cast<void *>(SendMessageA(Item(GROUP), WM_GETFONT, 0, 0)), DLG_bold_font);
    EXPECT_EQ(Text(NUMBER), "");  // the host shows number fields
    EXPECT_EQ(OBJ_classes[0].panelWindow, m_panel);
}

// Values as they are shown, whatever their type.
TEST_F(Panel, ValuesAreShownAsTheirText)
{
    Connect(PROBE);
    Instance o = Create();
    Bind("o", o);
    const struct {
        const char *set;
        std::string name, texture;
        bool check;
        int selection;
        std::vector<std::string> entries;
    } cases[] = {
        {"o.name = 2 o.texture = 12.5 o.choice = 3", "2", "12.5", false, 2, {"a", "b", "c"}},
        {"o.name = nil o.texture = nil o.choice = nil", "", "", false, -1, {"a", "b", "c"}},
        {"o.name = {} o.choice = 0 o.check = 0", "", "Green", true, -1, {"a", "b", "c"}},
        {"o.options = {'b', 'a'} o.choice = 1", "first", "Green", false, 0, {"a", "b"}},
        {"o.options = {'x', 7, 'y', nil, 'z'} o.choice = 2.9", "first", "Green", false, 1, {"7", "x", "y"}},
        {"o.options = {'x', {}, 'y'} o.choice = 5", "first", "Green", false, -1, {"x"}},
        {"o.options = 'none' o.choice = -1", "first", "Green", false, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        Eval("o.name, o.texture, o.options, o.choice, o.check = 'first', 'Green', {'b', 'a', 'c'}, nil, nil");
        Eval(c.set);
        Notify(o, NOTIFY_CURRENT);
        Open();
        EXPECT_EQ(Text(NAME), c.name);
        EXPECT_EQ(Text(TEXTURE_NAME), c.texture);
        EXPECT_EQ(Checked(CHECK), c.check);
        EXPECT_EQ(Entries(LIST), c.entries);
        EXPECT_EQ(Selection(LIST), c.selection);
        Close();
    }
}

// Every user action becomes exactly one valueChanged with the value its
// kind gives, whatever the control showed before.
TEST_F(Panel, EachChangeCallsValueChangedOnce)
{
    Show();
    const struct {
        const char *what;
        std::function<void()> act;
        std::string calls;
    } cases[] = {
        {"check box ticked", [&] { ClickButton(CHECK); }, "9=1:number;"},
        {"check box cleared", [&] { ClickButton(CHECK); }, "9=nil:nil;"},
        {"button", [&] { ClickButton(BUTTON); }, "12=nil:nil;"},
        {"radio button", [&] { ClickButton(RADIO); }, "10=1:number;"},
        {"third list entry", [&] { ChooseEntry(LIST, 2); }, "11=3:number;"},
        {"first list entry", [&] { ChooseEntry(LIST, 0); }, "11=1:number;"},
        {"text typed, field left", [&] { Type(NAME, "second"); Leave(NAME); }, "6=second:string;"},
        {"field left unchanged",
         [&] {
             SetFocus(Item(NAME));
             Leave(NAME);
         },
         "6=second:string;"},
        {"a number typed is text", [&] { Type(NAME, "42"); Leave(NAME); }, "6=42:string;"},
        {"typing stops at 255 characters", [&] { Type(NAME, std::string(300, 'x')); Leave(NAME); },
         "6=" + std::string(255, 'x') + ":string;"},
        {"typing alone changes nothing", [&] { Type(NAME, "third"); }, ""},
        {"a click elsewhere leaves the field first", [&] { ClickButton(BUTTON); }, "6=third:string;12=nil:nil;"},
        {"label and group box", [&] { SendMessageA(Item(GROUP), BM_CLICK, 0, 0); }, ""},
    };
    for (const auto &c : cases) {
        c.act();
        EXPECT_EQ(Calls(), c.calls) << c.what;
    }
}

// A text field's value is text; a script that reads a number from it with
// tonumber (or arithmetic) gets none from "nan" or "inf", as in Lua 3.2, so
// no NaN or infinity typed into a panel reaches the object.
TEST_F(Panel, NanOrInfTypedIntoAFieldIsNoNumber)
{
    Instance o = Show();
    Bind("o", o);
    Eval("reply = function(self, id, value) "
         "self.size = tonumber(value) or 'none' self.sum = call(function(v) return v + 0 end, {value}, 'x', nil) end");
    for (const char *typed : {"nan", "inf", "-inf", "NaN", " nan "}) {
        Type(NAME, typed);
        Leave(NAME);
        EXPECT_EQ(Eval("return o.size, o.sum"), "none,nil") << typed;
    }
    Type(NAME, "2.5");
    Leave(NAME);
    EXPECT_EQ(Eval("return o.size, o.sum"), "2.5,2.5");
}

TEST_F(Panel, TheCheckBoxesValueReachesTheObject)
{
    Instance o = Show();
    Bind("o", o);
    ClickButton(CHECK);
    EXPECT_EQ(Eval("return o.check"), "1");
    EXPECT_TRUE(Checked(CHECK));
    ClickButton(CHECK);
    EXPECT_EQ(Eval("return o.check"), "nil");
    EXPECT_FALSE(Checked(CHECK));
}

// After every change the panel shows a fresh description: a script that
// changes another control in reply sees it at once, and the list keeps its
// entries (they are added only when the panel is made).
TEST_F(Panel, TheWholePanelIsShownAgainAfterAChange)
{
    Instance o = Show();
    Bind("o", o);
    Eval("function reply(self, id) if id == 12 then self.name = 'pressed' self.check = 1 self.choice = 3 "
         "self.texture = 'Blue' self.options = {'z'} end end");
    ClickButton(BUTTON);
    EXPECT_EQ(Calls(), "12=nil:nil;");
    EXPECT_EQ(Text(NAME), "pressed");
    EXPECT_TRUE(Checked(CHECK));
    EXPECT_EQ(Selection(LIST), 2);
    EXPECT_EQ(Text(TEXTURE_NAME), "Blue");
    EXPECT_EQ(Entries(LIST), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Eval("return describes"), "1");

    // The script keeps a radio group's state: the refresh shows what it says.
    Eval("function reply(self, id) if id == 10 then self.radio = nil end end");
    ClickButton(RADIO);
    EXPECT_EQ(Calls(), "10=1:number;");
    EXPECT_FALSE(Checked(RADIO));
}

// A script error is reported in its box, and the controls keep what they
// showed (no refresh from a failed description or change).
TEST_F(Panel, AScriptErrorLeavesTheControlsAsTheyWere)
{
    Instance o = Show();
    Bind("o", o);
    Eval("failChange = 1 function reply() end");
    Type(NAME, "typed");
    Leave(NAME);
    EXPECT_EQ(Calls(), "6=typed:string;");
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Lua error: "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("no change"), std::string::npos) << boxes[0];
    EXPECT_EQ(Text(NAME), "typed");
    EXPECT_EQ(Eval("return describes"), "nil");

    Eval("failChange = nil failDescribe = 1 o.name = 'changed'");
    ClickButton(CHECK);
    EXPECT_EQ(Calls(), "9=1:number;");
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("no description"), std::string::npos) << boxes[0];
    EXPECT_EQ(Text(NAME), "typed");  // not the 'changed' of the failed description
    EXPECT_TRUE(Checked(CHECK));

    // A new object shown while the description fails keeps the old one's values.
    Instance other = Create();
    Notify(other, NOTIFY_CURRENT);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Text(NAME), "typed");
}

TEST_F(Panel, AChangeRedrawsOnlyWhenTheScriptAsks)
{
    Instance o = Show();
    ClickButton(BUTTON);
    EXPECT_TRUE(m_changed.empty());
    Eval("redraws = 1");
    ClickButton(BUTTON);
    ChooseEntry(LIST, 0);
    const std::vector<std::pair<Instance, int32_t>> twice = {{o, 12}, {o, 12}};
    EXPECT_EQ(m_changed, twice);
    EXPECT_EQ(Calls(), "12=nil:nil;12=nil:nil;11=1:number;");
}

// Without a current object the panel's messages reach no script.
TEST_F(Panel, NoCurrentObject)
{
    Instance o = Show();
    Notify(o, NOTIFY_NOT_CURRENT);
    ClickButton(BUTTON);
    ClickButton(CHECK);
    ChooseEntry(LIST, 0);
    PickerSeen seen = PickTexture(TEXTURE, {Press(CANCEL)});
    EXPECT_FALSE(seen.opened);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Eval("return describes"), "nil");

    // A panel made while nothing is current shows nothing and is no type's panel.
    Close();
    EXPECT_EQ(OBJ_classes[0].panelWindow, nullptr);
    Open();
    EXPECT_EQ(Text(NAME), "");
    EXPECT_EQ(OBJ_classes[0].panelWindow, nullptr);
    EXPECT_EQ(Eval("return describes"), "nil");
}

// fnNotify shows the new current object in the open panel; a closed panel
// is left alone.
TEST_F(Panel, ANewCurrentObjectIsShownInTheOpenPanel)
{
    Instance first = Show();
    Instance second = Create();
    Bind("o", second);
    Eval("o.name = 'second' o.check = 1 o.choice = 3 o.options = {'q'}");
    Notify(second, NOTIFY_CURRENT);
    EXPECT_EQ(Text(NAME), "second");
    EXPECT_TRUE(Checked(CHECK));
    EXPECT_EQ(Selection(LIST), 2);
    EXPECT_EQ(Entries(LIST), (std::vector<std::string>{"a", "b", "c"}));

    // Changes now reach the second object.
    ClickButton(CHECK);
    EXPECT_EQ(Eval("return o.check"), "nil");
    Bind("p", first);
    EXPECT_EQ(Eval("return p.check"), "nil");

    // The panel closed: becoming current only sets the current object.
    Close();
    EXPECT_EQ(OBJ_classes[0].panelWindow, nullptr);
    Eval("describes = nil");
    Notify(first, NOTIFY_CURRENT);
    EXPECT_EQ(OBJ_current, first);
    EXPECT_EQ(Eval("return describes"), "nil");
}

// Answers are the default window procedure's, whatever the message.
TEST_F(Panel, EveryMessageGetsTheDefaultAnswer)
{
    Show();
    RECT client;
    GetClientRect(m_panel, &client);
    POINT inside = {client.right / 2, client.bottom / 2};
    ClientToScreen(m_panel, &inside);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {
        {WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)},
        {WM_GETTEXTLENGTH, 0, 0},
        {WM_COMMAND, MAKEWPARAM(BUTTON, BN_CLICKED), 0},
        {WM_COMMAND, MAKEWPARAM(99, BN_CLICKED), 0},
        {WM_USER + 7, 1, 2},
    };
    for (const auto &m : messages) {
        EXPECT_EQ(m_block.fnDialogProc(m_panel, m.message, m.wParam, m.lParam),
                  DefWindowProcA(m_panel, m.message, m.wParam, m.lParam))
            << std::hex << m.message;
    }
    Calls();
}

}  // namespace
}  // namespace panel
