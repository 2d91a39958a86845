// The texture picker: its dialog resource, and the picker opened from a
// panel's "Texture" button and worked like a user (entries clicked, OK,
// Clear, Cancel, double clicks), read back from what reached the script.
#include "panel_fixture.h"

#include "texture.h"

#include <cstring>

namespace panel {
namespace {

constexpr int BUTTON = 5, NAME_FIELD = 6, CHECK = 7;

// A type with one texture control (and a check box after it); valueChanged
// records its calls as "id=value;" and stores the texture.
const std::string TEXTURED = ObjectClass(
    "Textured", "return 'Textured', '0123456789ABCDEF'", "",
    {{"init", "function(self) self.texture = 'Green' end"},
     {"getDialog", "function(self, d) d:addTexture(self.texture) d:addCheckBox('Check') end"},
     {"valueChanged", "function(self, id, value) calls = (calls or '') .. format('%d=%s;', id, tostring(value)) "
                      "if id == 5 then self.texture = value end end"}});

class Picker : public PanelTest {
protected:
    Instance Show(const char *texture)
    {
        Connect(TEXTURED);
        Instance o = Create();
        Bind("o", o);
        Eval(std::string("o.texture = '") + texture + "'");
        Notify(o, NOTIFY_CURRENT);
        Open();
        return o;
    }
};

// The resource as it is stored: window, then OK, Clear, Cancel and the list.
TEST(PickerResource, IsLaidOutAsThePickerNeeds)
{
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(2), reinterpret_cast<LPCSTR>(RT_DIALOG));
    ASSERT_NE(found, nullptr);
    const auto *p = static_cast<const uint8_t *>(LockResource(LoadResource(GetModuleHandleA(nullptr), found)));
    ASSERT_NE(p, nullptr);
    size_t at = 0;
    const auto dword = [&] {
        uint32_t v;
        std::memcpy(&v, p + at, 4);
        at += 4;
        return v;
    };
    const auto word = [&] {
        uint16_t v;
        std::memcpy(&v, p + at, 2);
        at += 2;
        return static_cast<int>(v);
    };
    const auto text = [&] {
        std::string t;
        for (int c = word(); c; c = word()) t += static_cast<char>(c);
        return t;
    };
    // The window: style, no extended style, four items at 0, 0, 147 x 158.
    EXPECT_EQ(dword(), 0x80C800C0u);
    EXPECT_EQ(dword(), 0u);
    ASSERT_EQ(word(), 4);
    const int window[4] = {word(), word(), word(), word()};
    EXPECT_EQ(std::vector<int>(window, window + 4), (std::vector<int>{0, 0, 147, 158}));
    EXPECT_EQ(word(), 0);  // no menu
    EXPECT_EQ(word(), 0);  // the dialog class
    EXPECT_EQ(text(), "Select Texture");
    EXPECT_EQ(word(), 8);
    EXPECT_EQ(text(), "MS Sans Serif");
    const struct {
        uint32_t style;
        int x, y, cx, cy, id, atom;
        const char *text;
    } items[] = {
        {0x50010001, 2, 141, 41, 14, 1, 0x80, "&OK"},
        {0x50010000, 53, 141, 41, 14, 4, 0x80, "&Clear"},
        {0x50010000, 103, 141, 41, 14, 2, 0x80, "Cancel"},
        {0x50A10103, 2, 5, 141, 130, 3, 0x83, ""},
    };
    for (const auto &item : items) {
        SCOPED_TRACE(item.text);
        at = (at + 3) / 4 * 4;
        EXPECT_EQ(dword(), item.style);
        EXPECT_EQ(dword(), 0u);
        const int place[5] = {word(), word(), word(), word(), word()};
        EXPECT_EQ(std::vector<int>(place, place + 5), (std::vector<int>{item.x, item.y, item.cx, item.cy, item.id}));
        EXPECT_EQ(word(), 0xFFFF);
        EXPECT_EQ(word(), item.atom);
        EXPECT_EQ(text(), item.text);
        EXPECT_EQ(word(), 0);  // no creation data
    }
}

// Each way out of the picker, as the panel and the script see it.
TEST_F(Picker, ChoicesReachTheScriptOnlyWhenTheNameChanges)
{
    const std::vector<HostTexture> rgb = {{"Red"}, {"Green"}, {"Blue"}};
    const std::string long63(63, 'M');
    const struct {
        const char *what;
        const char *shown;                  // the object's texture when the picker opens
        std::vector<HostTexture> textures;  // the scene's, in the host's order
        std::vector<PickerStep> steps;
        std::string selected;  // the entry selected when the picker opened
        std::string calls;     // what reached valueChanged
        std::string field;     // the name field afterwards
    } cases[] = {
        {"cancel", "Green", rgb, {Click("Blue"), Press(CANCEL)}, "Green", "", "Green"},
        {"the same name", "Green", rgb, {Click("Green"), Press(OK)}, "Green", "", "Green"},
        {"another name", "Green", rgb, {Click("Blue"), Press(OK)}, "Green", "5=Blue;", "Blue"},
        {"double click", "Green", rgb, {DoubleClick("Red")}, "Green", "5=Red;", "Red"},
        {"clear", "Green", rgb, {Press(CLEAR)}, "Green", "5=;", ""},
        {"clear with no name", "", rgb, {Press(CLEAR)}, "", "", ""},
        {"OK with nothing selected", "Gone", rgb, {Press(OK)}, "", "", "Gone"},
        {"the name is found whatever its case", "blue", rgb, {Press(OK)}, "Blue", "5=Blue;", "Blue"},
        {"the exact name before one in another case", "Gold", {{"GOLD"}, {"Gold"}}, {Press(OK)}, "Gold", "",
         "Gold"},
        {"the exact name listed first", "Gold", {{"Gold"}, {"GOLD"}}, {Press(OK)}, "Gold", "", "Gold"},
        {"the exact name among three cases", "GOLD", {{"gold"}, {"Gold"}, {"GOLD"}}, {Press(OK)}, "GOLD", "",
         "GOLD"},
        {"clear with an empty list", "Green", {}, {Press(CLEAR)}, "", "5=;", ""},
        {"a texture the host cannot describe is left out", "Green", {{"Red"}, {"Hidden", true}, {"Green"}},
         {Click("Red"), Press(OK)}, "Green", "5=Red;", "Red"},
        {"63 characters are taken", "Green", {{long63}}, {Click(long63), Press(OK)}, "", "5=" + long63 + ";",
         long63},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_textures = c.textures;
        Show(c.shown);
        const PickerSeen seen = PickTexture(BUTTON, c.steps);
        EXPECT_TRUE(seen.opened);
        EXPECT_FALSE(seen.leftOpen);
        EXPECT_EQ(seen.caption, "Select Texture");
        EXPECT_EQ(seen.selected, c.selected);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Text(NAME_FIELD), c.field);
        EXPECT_EQ(Eval("return o.texture"), c.field);
        Close();
    }
}

TEST_F(Picker, ListsTheScenesTexturesSortedEveryTimeItOpens)
{
    m_textures = {{"Wood"}, {"Chrome"}, {"glass"}, {"Brass"}};
    Show("Chrome");
    PickerSeen seen = PickTexture(BUTTON, {Press(CANCEL)});
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Brass", "Chrome", "glass", "Wood"}));
    EXPECT_EQ(seen.selected, "Chrome");

    // A texture added meanwhile is there the next time.
    m_textures.push_back({"Amber"});
    seen = PickTexture(BUTTON, {Press(CANCEL)});
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Amber", "Brass", "Chrome", "glass", "Wood"}));
    EXPECT_EQ(Calls(), "");
}

// Without the host's list the picker is empty: OK keeps the name, Clear still empties it.
TEST_F(Picker, AListTheHostCannotOpenGivesAnEmptyPicker)
{
    m_failOpen = true;
    Show("Green");
    PickerSeen seen = PickTexture(BUTTON, {Press(OK)});
    EXPECT_TRUE(seen.entries.empty());
    EXPECT_EQ(Calls(), "");
    seen = PickTexture(BUTTON, {Press(CLEAR)});
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(Calls(), "5=;");
    SCN_scene = nullptr;  // no scene services at all
    seen = PickTexture(BUTTON, {Press(OK)});
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(seen.entries.empty());
    EXPECT_EQ(Calls(), "");
}

// A name longer than the 63 characters a panel holds is refused with a
// message, and the picker stays open for another choice: cut, it would name
// a texture the scene does not have.
TEST_F(Picker, ANameLongerThanAPanelHoldsIsRefused)
{
    const std::string longName = std::string(63, 'L') + "X";
    m_textures = {{"Red"}, {longName}};
    Show("Red");
    PickerSeen seen = PickTexture(BUTTON, {Click(longName), Press(OK)});
    EXPECT_TRUE(seen.leftOpen);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("error: error in TEX_transfer_data (texture at ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("longer than 63 characters"), std::string::npos) << boxes[0];
    EXPECT_EQ(Calls(), "");

    seen = PickTexture(BUTTON, {DoubleClick(longName), Click("Red"), DoubleClick("Red")});
    EXPECT_FALSE(seen.leftOpen);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Calls(), "");  // Red was the name already

    seen = PickTexture(BUTTON, {Click(longName), Press(OK), Press(CLEAR)});
    EXPECT_FALSE(seen.leftOpen);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Calls(), "5=;");
}

// A name the script holds that is longer than the field's 63 characters is
// shown whole; the picker starts from its first 63, so Cancel changes nothing.
TEST_F(Picker, ALongNameOfTheObjectIsKeptOnCancel)
{
    const std::string longName(80, 'n');
    Show(longName.c_str());
    EXPECT_EQ(Text(NAME_FIELD), longName);
    PickTexture(BUTTON, {Press(CANCEL)});
    PickTexture(BUTTON, {Press(OK)});
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Eval("return o.texture"), longName);
}

// The picker opens over the active window and holds it until it closes.
struct OwnerProbe {
    static HWND host, owner;
    static bool hostEnabled;
    // Reads when the picker activates, before the driver acts on it.
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_ACTIVATE && GetDlgItem(window, 3)) {
            owner = GetWindow(window, GW_OWNER);
            hostEnabled = IsWindowEnabled(host) != 0;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
HWND OwnerProbe::host, OwnerProbe::owner;
bool OwnerProbe::hostEnabled;

TEST_F(Picker, IsModalOverTheActiveWindow)
{
    Show("Green");
    OwnerProbe::host = m_host;
    HHOOK hook = SetWindowsHookExA(WH_CBT, OwnerProbe::OnCbt, nullptr, GetCurrentThreadId());
    const PickerSeen seen = PickTexture(BUTTON, {Press(CANCEL)});
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(OwnerProbe::owner, m_host);
    EXPECT_FALSE(OwnerProbe::hostEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_host));
}

}  // namespace
}  // namespace panel
