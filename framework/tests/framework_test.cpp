// The framework's own behaviour, through the test plug-in (testapp): the
// library start-up, the counting mode of the stream helpers, Emit, the
// read helpers against damaged data, the host-service wrappers, the state
// word, the panel cache, and the guard that keeps exceptions inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "test_host.h"
#include "test_window.h"

namespace {

int env_count(const char *name)
{
    char value[16] = {};
    GetEnvironmentVariableA(name, value, sizeof value);
    return std::atoi(value);
}

// The test plug-in, connected; one per test.
class Framework : public CPluginFixture {
protected:
    Framework() : CPluginFixture("testapp.dll", 113, 204) {}
};

TEST(Startup, FailingInitInstanceRunsExitInstanceOnceAndFailsTheLoad)
{
    const int before = env_count("TESTAPP_EXITS");
    CTestPlugin refusing("testapp_refuse.dll");
    EXPECT_FALSE(refusing.Loaded());
    EXPECT_EQ(env_count("TESTAPP_EXITS"), before + 1);
}

TEST(Startup, UnloadRunsExitInstanceOnce)
{
    const int before = env_count("TESTAPP_EXITS");
    {
        CTestPlugin plugin("testapp_unload.dll");
        ASSERT_TRUE(plugin.Loaded());
        PluginInfo *info = nullptr;
        EXPECT_EQ(plugin.GetDLLInfo(&info), 1);
        EXPECT_EQ(env_count("TESTAPP_EXITS"), before);
    }
    EXPECT_EQ(env_count("TESTAPP_EXITS"), before + 1);
}

TEST_F(Framework, TypeNameIsCutToItsField)
{
    EXPECT_EQ(std::string(m_type->head.typeName), std::string("A type name longer than the thirty-two").substr(0, 31));
}

TEST_F(Framework, CountingModeSumsTheWritesAndCallsNoStream)
{
    Instance object = Create();
    EXPECT_EQ(m_type->fnGetStreamSize(object), 27);  // byte + int + double + 4 + 10 characters
    EXPECT_EQ(g_record.m_streamCalls, 0);
    // Back in writing mode: the save writes what was counted.
    EXPECT_EQ(Hex(SaveObject(m_type, object)),
              "07 fe ff ff ff 00 00 00 00 00 00 e0 3f 0a 00 00 00 30 31 32 33 34 35 36 37 38 39");
    m_type->fnDestroy(object);
}

TEST_F(Framework, StoredStringLengthsFromDamagedData)
{
    const struct {
        const char *length;   // the stored length word
        const char *text;     // the text after loading
        size_t consumed;      // bytes the load asked for
    } cases[] = {
        {"03 00 00 00", "abc", 1 + 4 + 8 + 4 + 3},
        {"00 00 00 00", "0123456789", 1 + 4 + 8 + 4},
        {"ff ff ff ff", "0123456789", 1 + 4 + 8 + 4},
        {"00 00 00 80", "0123456789", 1 + 4 + 8 + 4},
        {"01 00 00 01", "0123456789", 1 + 4 + 8 + 4},  // 16 MiB + 1: beyond the limit
        {"ff ff ff 7f", "0123456789", 1 + 4 + 8 + 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        Instance object = Create();
        LoadObject(m_type, object, Bytes(std::string("09 01 00 00 00 00 00 00 00 00 00 f0 3f ") + c.length +
                                         " 61 62 63"));
        EXPECT_EQ(g_record.m_readAt, c.consumed);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        ASSERT_GE(saved.size(), 17u);
        EXPECT_EQ(std::string(saved.begin() + 17, saved.end()), c.text);
        m_type->fnDestroy(object);
    }
}

// A stored length that runs past the data that is there (a damaged file)
// is treated as a length of 0: the text keeps its value, and no padding is
// kept or saved back, so the object's data cannot grow. A host that reports
// what it delivered tells every shortfall; one that leaves the rest of the
// buffer alone tells a shortfall of at least 16 bytes; a smaller one it
// cannot tell, and the string is taken as it comes.
TEST_F(Framework, StringPastTheDataKeepsTheText)
{
    const std::string kept = "0123456789";
    const struct {
        const char *what;
        bool reports;         // the host says what it delivered
        const char *length;   // the stored length word (cut when shorter)
        std::string chars;    // the characters there after it
        std::string text;     // the text after loading
    } cases[] = {
        {"reporting, all there", true, "03 00 00 00", "abc", "abc"},
        {"reporting, one byte past", true, "04 00 00 00", "abc", kept},
        {"reporting, characters cut to one", true, "14 00 00 00", "a", kept},
        {"reporting, no characters", true, "05 00 00 00", "", kept},
        {"reporting, length word cut", true, "03 00", "", kept},
        {"reporting, 8 MiB past", true, "00 00 80 00", "abc", kept},
        {"reporting, 16 MiB, the longest", true, "00 00 00 01", "abc", kept},
        {"leaving the buffer, all there", false, "14 00 00 00", std::string(20, 'x'), std::string(20, 'x')},
        {"leaving the buffer, 16 bytes past", false, "14 00 00 00", "abcd", kept},
        {"leaving the buffer, 8 MiB past", false, "00 00 80 00", "abc", kept},
        {"leaving the buffer, 16 MiB past", false, "00 00 00 01", "abc", kept},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CReportingReads reports(c.reports);
        Instance object = Create();
        std::vector<uint8_t> data = Bytes(std::string("09 01 00 00 00 00 00 00 00 00 00 f0 3f ") + c.length);
        data.insert(data.end(), c.chars.begin(), c.chars.end());
        LoadObject(m_type, object, data);
        const std::vector<uint8_t> saved = SaveObject(m_type, object);
        ASSERT_GE(saved.size(), 17u);
        EXPECT_EQ(std::string(saved.begin() + 17, saved.end()), c.text);
        m_type->fnDestroy(object);
    }
}

// A host that leaves the buffer alone and falls short by fewer bytes than
// its mark cannot be told from complete data: the string grows by no more
// than the bytes missing.
TEST_F(Framework, ShortfallBelowTheMarkGrowsByTheMissingBytesAtMost)
{
    for (size_t missing : {1u, 15u}) {
        SCOPED_TRACE(missing);
        Instance object = Create();
        std::vector<uint8_t> data = Bytes("09 01 00 00 00 00 00 00 00 00 00 f0 3f 14 00 00 00");
        data.insert(data.end(), 20 - missing, 'x');
        LoadObject(m_type, object, data);
        EXPECT_EQ(SaveObject(m_type, object).size(), data.size() + missing);
        m_type->fnDestroy(object);
    }
}

TEST_F(Framework, EmitHandsLongLinesOverWhole)
{
    Instance object = Create();
    for (size_t length : {size_t(1), size_t(2040), size_t(2043), size_t(2044), size_t(5000)}) {
        const std::string name(length, 'n');
        g_record.m_outputCalls = 0;
        EXPECT_EQ(PrintObject(m_type, object, name.c_str()), name + "|42\n") << length;
        EXPECT_EQ(g_record.m_outputCalls, 1);
    }
    m_type->fnDestroy(object);
}

TEST_F(Framework, ExceptionsStayInsideAndTheRequestIsUndone)
{
    Instance object = Create();
    int32_t result = -1;
    EXPECT_EQ(PrintObject(m_type, object, "throw", &result), "");
    EXPECT_EQ(result, 0);
    // The writer of the failed print is gone: output outside a request reaches nobody.
    g_record.m_outputCalls = 0;
    EXPECT_EQ(m_type->fnNotify(object, 1), 0);
    EXPECT_EQ(g_record.m_outputCalls, 0);
    MeshBuilderRecord builder = HostMeshBuilder();
    EXPECT_EQ(m_type->fnBuildMesh(object, 0, &builder), 0);
    m_type->fnBuildLazyWireframe(object, nullptr, HostAddVertexEdge);
    m_type->fnDestroy(object);
}

TEST_F(Framework, ChangeStateKeepsAndSets)
{
    const struct {
        uint32_t keep, set;
        int32_t result;
    } steps[] = {{0, 1, 1}, {0xFFFFFFFF, 8, 9}, {0xFFFFFFF7, 0, 1}, {0, 0, 0}, {0xFFFFFFFF, 0x80000000u, INT32_MIN}};
    Instance object = Create();
    for (const auto &s : steps) EXPECT_EQ(m_type->fnChangeState(object, s.keep, s.set), s.result);
    m_type->fnChangeState(object, 0, 0);
    EXPECT_EQ(m_type->fnPostPrint(object, nullptr, HostOutput), 0);
    EXPECT_EQ(m_type->fnChangeState(object, 0xFFFFFFFF, 0), 8);
    m_type->fnDestroy(object);
}

TEST_F(Framework, RefusedObjectIsDeletedAndTheHostGetsNull)
{
    const int destroyed = env_count("TESTAPP_DESTROYED");
    SetEnvironmentVariableA("TESTAPP_REFUSE_OBJECT", "1");
    Instance object = reinterpret_cast<CreateFn1>(m_type->fnCreate)(m_type);
    SetEnvironmentVariableA("TESTAPP_REFUSE_OBJECT", nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(env_count("TESTAPP_DESTROYED"), destroyed + 1);
    m_type->fnDestroy(nullptr);
    EXPECT_EQ(env_count("TESTAPP_DESTROYED"), destroyed + 1);
}

TEST_F(Framework, TextureNameOfAClassWithoutTextures)
{
    Instance object = Create();
    char name[64] = "unchanged";
    EXPECT_EQ(m_type->fnGetTextureName(object, 0, name), -30);
    EXPECT_STREQ(name, "unchanged");
    m_type->fnDestroy(object);
}

HWND panel_window(HWND parent)
{
    return FindWindowExA(parent, nullptr, MAKEINTATOM(32770), nullptr);
}

TEST_F(Framework, PanelRequestsBeforeAnyPanelAnswerZeroAndTouchNoObject)
{
    Instance object = Create();
    EXPECT_EQ(m_type->fnValueChanged(object, 3, 1.0), 0);  // control 3 would ask the host for a redraw
    EXPECT_EQ(g_record.m_objectChanged, 0);
    ControlInfoRecord info;
    EXPECT_EQ(m_type->fnGetControlInfo(object, 7, &info), 0);
    EXPECT_EQ(m_type->fnAttachPanel(object), 0);
    EXPECT_EQ(m_type->fnFreePanel(nullptr), 0);
    m_type->fnDestroy(object);
}

TEST_F(Framework, OnePanelPerLibraryUntilTheHostFreesIt)
{
    CHostWindow first, second;
    void *panel = m_type->fnCreatePanel(first.hwnd());
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel_window(first.hwnd()), nullptr);
    EXPECT_EQ(m_type->fnCreatePanel(second.hwnd()), panel);
    EXPECT_EQ(panel_window(second.hwnd()), nullptr);

    // With a panel, value changes reach the object and through it the host.
    Instance object = Create();
    EXPECT_EQ(m_type->fnAttachPanel(object), 0);
    const struct {
        int32_t id;
        double value;
        int32_t result;
    } changes[] = {{1, 0, -6}, {2, 0, -6}, {3, 0, 0}, {4, 0, 0}, {5, 0, -6}, {6, 0, 1}, {9, 23, 23}};
    for (const auto &c : changes) EXPECT_EQ(m_type->fnValueChanged(object, c.id, c.value), c.result) << c.id;
    EXPECT_EQ(g_record.m_objectChanged, 1);
    ControlInfoRecord info;
    EXPECT_EQ(m_type->fnGetControlInfo(object, 7, &info), 1);
    EXPECT_EQ(m_type->fnGetControlInfo(object, 8, &info), 0);

    EXPECT_EQ(m_type->fnFreePanel(panel), 0);
    EXPECT_EQ(panel_window(first.hwnd()), nullptr);
    EXPECT_EQ(m_type->fnValueChanged(object, 9, 23), 0);
    void *again = m_type->fnCreatePanel(second.hwnd());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(panel_window(second.hwnd()), nullptr);
    EXPECT_EQ(m_type->fnFreePanel(again), 0);
    m_type->fnDestroy(object);
}

// How many of the mouse message the stand-in host window received.
int host_received(UINT message)
{
    return static_cast<int>(std::count_if(CHostWindow::mouse.begin(), CHostWindow::mouse.end(),
                                          [message](const CHostWindow::Message &m) { return m.message == message; }));
}

// What reached the panel's first edit.
struct CPanelTraffic {
    int editKillFocusCommands = 0;
    WNDPROC editProc = nullptr;
} g_traffic;

LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) ++g_traffic.editKillFocusCommands;
    return CallWindowProcA(g_traffic.editProc, window, message, wParam, lParam);
}

TEST_F(Framework, PanelPassesMouseMessagesToTheHostAndRepeatsLostFocus)
{
    CHostWindow host;
    void *panel = m_type->fnCreatePanel(host.hwnd());
    HWND window = panel_window(host.hwnd());
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    g_traffic = CPanelTraffic();
    CHostWindow::mouse.clear();

    // A mouse move reaches the host once, at the panel's own coordinates.
    SendMessageA(window, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 7));
    ASSERT_EQ(host_received(WM_MOUSEMOVE), 1);
    EXPECT_EQ(CHostWindow::mouse.back().lParam, MAKELPARAM(5, 7));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 8));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(6, 8));
    EXPECT_EQ(host_received(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(host_received(WM_LBUTTONUP), 1);

    // Moving the focus from the first edit to the second: the edit's own
    // lost-focus notice comes back to it once from the panel.
    HWND first = GetDlgItem(window, 1001), second = GetDlgItem(window, 1002);
    g_traffic.editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc)));
    SetFocus(first);
    SetFocus(second);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(g_traffic.editKillFocusCommands, 1);

    SetWindowLongPtrA(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_traffic.editProc));
    EXPECT_EQ(m_type->fnFreePanel(panel), 0);
}

}  // namespace
