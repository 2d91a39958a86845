// Class Dialog and the template builder: descriptions made by the class's
// add methods, read back from the template the host would get.
#include "script_fixture.h"

#include <windows.h>

#include <cstdint>

namespace {

struct Item {
    uint32_t style;
    int x, y, cx, cy;
    int id;
    int atom;
    std::string text;

    bool operator==(const Item &o) const
    {
        return style == o.style && x == o.x && y == o.y && cx == o.cx && cy == o.cy && id == o.id &&
               atom == o.atom && text == o.text;
    }
};

std::ostream &operator<<(std::ostream &out, const Item &i)
{
    return out << "{style " << std::hex << i.style << std::dec << ", " << i.x << "," << i.y << " " << i.cx
               << "x" << i.cy << ", id " << i.id << ", atom " << i.atom << ", \"" << i.text << "\"}";
}

// A template read back: the header's fields and every item, walked the way
// the system walks it (so a wrong count or a cut item shows).
struct Template {
    uint32_t style = 0;
    int count = 0, width = 0, height = 0;
    std::vector<Item> items;
    size_t size = 0;
};

class Reader {
public:
    explicit Reader(const void *data) : m_p(static_cast<const uint8_t *>(data)) {}

    uint32_t Dword()
    {
        uint32_t v;
        std::memcpy(&v, m_p + m_at, 4);
        m_at += 4;
        return v;
    }
    int Word()
    {
        uint16_t v;
        std::memcpy(&v, m_p + m_at, 2);
        m_at += 2;
        return v;
    }
    std::string Text()
    {
        std::string text;
        for (int c = Word(); c != 0; c = Word()) text += static_cast<char>(c);
        return text;
    }
    void Align(size_t n) { m_at = (m_at + n - 1) / n * n; }
    size_t At() const { return m_at; }

private:
    const uint8_t *m_p;
    size_t m_at = 0;
};

Template Parse(const void *data)
{
    Template t;
    Reader r(data);
    t.style = r.Dword();
    r.Dword();
    t.count = r.Word();
    r.Word();
    r.Word();
    t.width = r.Word();
    t.height = r.Word();
    EXPECT_EQ(r.Word(), 0);  // menu
    EXPECT_EQ(r.Word(), 0);  // class
    EXPECT_EQ(r.Word(), 0);  // title
    for (int k = 0; k < t.count; k++) {
        r.Align(4);
        Item item;
        item.style = r.Dword();
        EXPECT_EQ(r.Dword(), 0u);
        item.x = r.Word();
        item.y = r.Word();
        item.cx = r.Word();
        item.cy = r.Word();
        item.id = r.Word();
        EXPECT_EQ(r.Word(), 0xFFFF);
        item.atom = r.Word();
        item.text = r.Text();
        EXPECT_EQ(r.Word(), 0);  // no creation data
        t.items.push_back(item);
    }
    t.size = r.At();
    return t;
}

constexpr int BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, COMBO = 0x85;

const Item top = {0x50020000, 3, 7, 103, 1, 0xFFFF, STATIC, ""};

class DialogTest : public ScriptTest {
protected:
    // Runs the code with d bound to a fresh Dialog and builds its template.
    Template Build(const std::string &code)
    {
        const int ref = DLG_dialog();
        SetGlobal("d", ref);
        EXPECT_TRUE(Run(code));
        const void *data = DLG_get_dialog(ref);
        CLS_destroy(ref);
        EXPECT_NE(data, nullptr);
        return data ? Parse(data) : Template();
    }
};

TEST_F(DialogTest, EmptyDescriptionIsFiftyBytes)
{
    const int ref = DLG_dialog();
    const uint8_t *data = static_cast<const uint8_t *>(DLG_get_dialog(ref));
    CLS_destroy(ref);
    const uint8_t expected[50] = {
        0x00, 0x04, 0xC0, 0x40, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x6E, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x02, 0x50, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x07, 0x00, 0x67, 0x00, 0x01,
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 50), std::vector<uint8_t>(expected, expected + 50));
    EXPECT_EQ(Parse(data).size, 50u);
}

// Every kind's items, ids and place in the column; the height is the top of
// the next control.
TEST_F(DialogTest, ItemPositions)
{
    struct Case {
        const char *code;
        std::vector<Item> items;  // after the top item
        int height;
    } cases[] = {
        {"d:addEditBox('Radius', 1)",
         {{0x50020000, 3, 7, 55, 12, 0xFFFF, STATIC, "Radius"}, {0x50810080, 62, 5, 45, 12, 5, EDIT, ""}},
         20},
        {"d:addTexture('T') d:addCheckBox('On')",
         {{0x50010000, 3, 5, 30, 12, 5, BUTTON, "Texture"},
          {0x5002100C, 36, 5, 70, 12, 6, STATIC, ""},
          {0x50010003, 3, 20, 103, 12, 7, BUTTON, "On"}},
         35},
        {"d:addSeparator('A') d:addSeparator('B')",
         {{0x50000007, 1, 5, 105, 5, 5, BUTTON, "A"}, {0x50000007, 1, 15, 105, 5, 6, BUTTON, "B"}},
         25},
        {"d:addEditBox('E') d:addTextEdit('Name', 'x')",
         {{0x50020000, 3, 7, 55, 12, 0xFFFF, STATIC, "E"},
          {0x50810080, 62, 5, 45, 12, 5, EDIT, ""},
          {0x50020000, 3, 22, 101, 12, 0xFFFF, STATIC, "Name"},
          {0x50810080, 3, 32, 103, 12, 6, EDIT, ""}},
         45},
        {"d:addButton('Go') d:addListBox({'b', 'a'}, 1) d:addRadioButton('R', 1)",
         {{0x50010000, 3, 5, 103, 12, 5, BUTTON, "Go"},
          {0x50210103, 3, 20, 103, 72, 6, COMBO, ""},
          {0x50000009, 3, 35, 103, 12, 7, BUTTON, "R"}},
         50},
        {"d:addCheckBox()", {{0x50010003, 3, 5, 103, 12, 5, BUTTON, ""}}, 20},
        // Unknown kinds (the case counts) add nothing and take no space.
        {"d:add({type = 'EditBox', label = 'x'}, 1) d:add({label = 'y'}, 1) d:addButton('B')",
         {{0x50010000, 3, 5, 103, 12, 7, BUTTON, "B"}},
         20},
        // Ids are cut to their low 16 bits; a label may be a number.
        {"d:add({type = 'button', label = 12}, 70000)  d:add({type = 'texture'}, 2)",
         {{0x50010000, 3, 5, 103, 12, 5, BUTTON, "12"},
          {0x50010000, 3, 20, 30, 12, 70005 & 0xFFFF, BUTTON, "Texture"},
          {0x5002100C, 36, 20, 70, 12, 70006 & 0xFFFF, STATIC, ""}},
         35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const Template t = Build(c.code);
        EXPECT_EQ(t.style, 0x40C00400u);
        EXPECT_EQ(t.width, 110);
        EXPECT_EQ(t.height, c.height);
        EXPECT_EQ(t.count, static_cast<int>(c.items.size()) + 1);
        std::vector<Item> expected = {top};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(t.items, expected);
    }
}

// The class's own bookkeeping: ids from 5, a texture takes two, every
// control is listed in order and found by its id.
TEST_F(DialogTest, DescriptionFields)
{
    const int ref = DLG_dialog();
    SetGlobal("d", ref);
    ASSERT_TRUE(Run("ids = {d:addEditBox(), d:addTexture(), d:addListBox(), d:addSeparator()} "
                    "local e, l = d.controls[0], d.controls[2] "
                    "result = format('%d %d %d %d | %d %d | %s %s %s %s %s %s | %s %d %s', "
                    "ids[1], ids[2], ids[3], ids[4], d.controls.n, d.byID.n, "
                    "e.type, e.label, e.value, e.min, e.max, e.decimals, "
                    "d.controls[1].value == '' and 'empty' or 'set', getn(l.options), tostring(l.value)) "
                    "byId = d.byID[6] == d.controls[1] and d.byID[7] == nil and d.byID[8] == d.controls[2]"));
    CLS_destroy(ref);
    LUA_Block block;
    lua_getglobal(LUA_state, "result");
    EXPECT_STREQ(lua_tostring(LUA_state, -1), "5 6 8 9 | 4 10 | editBox  0 0 1 3 | empty 0 nil");
    lua_getglobal(LUA_state, "byId");
    EXPECT_TRUE(lua_toboolean(LUA_state, -1));
}

// A description that outgrows the first buffer gets a larger one: the
// template stays whole, with every item and the right count.
TEST_F(DialogTest, LargeDescriptionIsComplete)
{
    const Template t = Build("for i = 1, 40 do d:addCheckBox(strrep('x', 200) .. i) end");
    EXPECT_GT(t.size, 8192u);
    ASSERT_EQ(t.count, 41);
    ASSERT_EQ(t.items.size(), 41u);
    EXPECT_EQ(t.items[40].text, std::string(200, 'x') + "40");
    EXPECT_EQ(t.items[40].y, 5 + 39 * 15);
    EXPECT_EQ(t.height, 5 + 40 * 15);

    // The next, small build still starts from the beginning of the buffer.
    EXPECT_EQ(Build("d:addButton('B')").count, 2);
}

// Coordinates are 16-bit: a column that would reach past them ends there,
// and the count still matches the items written.
TEST_F(DialogTest, FullColumnEndsTheTemplate)
{
    const Template t = Build("for i = 1, 3300 do d:addSeparator() end");
    EXPECT_EQ(t.count, 1 + 3276);
    EXPECT_EQ(static_cast<int>(t.items.size()), t.count);
    EXPECT_EQ(t.height, 5 + 3276 * 10);
}

// Tables a script changed: what is not a table where one belongs is absent.
TEST_F(DialogTest, DamagedDescriptions)
{
    struct Case {
        const char *code;
        int count;
    } cases[] = {
        {"d:addButton() d.controls = 5", 1},
        {"d:addButton() d.controls.n = 'x'", 1},
        {"d:addButton() d.controls[0] = 5", 1},
        {"d:addButton() d.controls.n = 2.9", 2},
        {"d:addButton() d.controls.n = -3", 1},
        {"d:addButton() d.controls.n = 0/0", 1},
        {"d:addButton() d.controls[0].id = 'x'", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Build(c.code).count, c.count);
    }
}

TEST_F(DialogTest, BoldFont)
{
    ASSERT_NE(DLG_bold_font, nullptr);
    LOGFONTA font = {};
    ASSERT_EQ(GetObjectA(static_cast<HFONT>(DLG_bold_font), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfPitchAndFamily, FF_SWISS | DEFAULT_PITCH);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
}

}  // namespace
