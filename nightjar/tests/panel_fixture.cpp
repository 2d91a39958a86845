/*
 * Plays the host for a scripted object type, then works its panel and the texture picker through
 * window messages. SetUp fills the scene block with the static services of Host, which reach the
 * running test through g_test. Connect must come before Create and Open, because both call through
 * entries that OBJ_connect puts in m_block. The picker runs a modal loop inside the click that
 * opens it, so PickerDriver hooks the thread first and does its steps from a timer in that loop.
 * TearDown fails the test on unbalanced lists, refused requests or message boxes left unread.
 */
#include "panel_fixture.h"

#include <algorithm>
#include <cstring>

namespace panel {

namespace {

// Set from SetUp to TearDown: the host services are plain functions with no context argument, so
// they find the test's textures and counters here.
PanelTest *g_test = nullptr;
PickerDriver *g_driver = nullptr;

constexpr int32_t TEXTURE_LIST = 0x7E;
constexpr HostHandle FIRST_TEXTURE = 500;
constexpr UINT_PTR ACT_TIMER = 0x5445;
constexpr int PICKER_LIST = 3;

}  // namespace

// The fake host's services. They check what they are given the way the
// host relies on it and count every request they would refuse.
struct Host {
    static int32_t __stdcall OpenList(int32_t selector, int32_t *list)
    {
        if (selector != LIST_TEXTURES) g_test->m_badRequests++;
        // Refused before the count goes up, so a caller that rightly does not close a list it
        // never got still ends at 0 open lists.
        if (g_test->m_failOpen) return 1;
        *list = TEXTURE_LIST;
        g_test->m_openLists++;
        return 0;
    }
    static int32_t __stdcall GetListItem(int32_t list, int32_t index, HostHandle *handle)
    {
        if (list != TEXTURE_LIST) g_test->m_badRequests++;
        // An index past the end is refused but not counted as a bad request. With three textures,
        // indexes 0 to 2 give handles 500 to 502 and index 3 gives 1.
        if (index < 0 || static_cast<size_t>(index) >= g_test->m_textures.size()) return 1;
        *handle = FIRST_TEXTURE + index;
        return 0;
    }
    static int32_t __stdcall CloseList(int32_t list)
    {
        if (list != TEXTURE_LIST) g_test->m_badRequests++;
        g_test->m_openLists--;
        return 0;
    }
    static int32_t __stdcall GetAttributes(HostHandle handle, AttributeRecord *a)
    {
        // A handle below 500 wraps to a huge index, so the single upper bound check below refuses
        // it too.
        const size_t index = static_cast<size_t>(handle - FIRST_TEXTURE);
        const auto *bytes = reinterpret_cast<const uint8_t *>(a);
        // Everything after the first 8 bytes must arrive zeroed; size and version are checked by
        // value instead.
        const bool zeroed = std::all_of(bytes + 8, bytes + sizeof *a, [](uint8_t b) { return b == 0; });
        if (a->size != 260 || a->version != 102 || !zeroed || index >= g_test->m_textures.size()) {
            g_test->m_badRequests++;
            return 1;
        }
        const HostTexture &texture = g_test->m_textures[index];
        // Tested after the request itself was checked, so a texture that cannot be described does
        // not count as the caller's mistake.
        if (texture.fail) return 1;
        a->kind = 7;
        // Writes bytes 12 to 138 at most. Byte 139 was just found to be zero, so a name of 127
        // characters or more is cut but still terminated.
        std::strncpy(reinterpret_cast<char *>(a) + 12, texture.name.c_str(), 127);
        return 0;
    }
    static int32_t __stdcall ObjectChanged(Instance instance, int32_t code)
    {
        g_test->m_changed.push_back({instance, code});
        return 0;
    }
    // The host's procedure of the panel: every message goes to the type's
    // fnDialogProc, and the dialog manager's own handling stays on.
    static INT_PTR CALLBACK Forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        g_test->m_block.fnDialogProc(window, message, wParam, lParam);
        return FALSE;
    }
};

void PanelTest::SetUp()
{
    CoreTest::SetUp();
    g_test = this;
    std::memset(&m_scene, 0, sizeof m_scene);
    m_scene.size = sizeof m_scene;
    m_scene.version = 201;
    m_scene.fnOpenList = Host::OpenList;
    m_scene.fnGetListItem = Host::GetListItem;
    m_scene.fnCloseList = Host::CloseList;
    m_scene.fnGetAttributes = Host::GetAttributes;
    m_textures = {{"Red"}, {"Green"}, {"Blue"}};
    m_host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 700, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_host, nullptr);
    SetForegroundWindow(m_host);
}

void PanelTest::TearDown()
{
    // The panel goes first, while its object still exists, then the current object is released,
    // and only then are the instances destroyed. The counters are read last so that they include
    // whatever this cleanup asked of the host.
    Close();
    if (OBJ_current) Notify(OBJ_current, NOTIFY_NOT_CURRENT);
    for (Instance o : m_alive) m_block.fnDestroy(o);
    m_alive.clear();
    DestroyWindow(m_host);
    EXPECT_EQ(m_openLists, 0) << "every list opened is closed";
    EXPECT_EQ(m_badRequests, 0);
    for (const std::string &box : Boxes()) ADD_FAILURE() << "box nobody looked at: " << box;
    g_test = nullptr;
    CoreTest::TearDown();
}

void PanelTest::Connect(const std::string &code)
{
    ASSERT_GE(Publish(code), 1);
    std::memset(&m_block, 0, sizeof m_block);
    m_block.head.size = sizeof m_block;
    m_block.head.version = 107;
    m_block.fnObjectChanged = Host::ObjectChanged;
    OBJ_connect(0, &m_block);
    SCN_scene = &m_scene;
}

Instance PanelTest::Create()
{
    Instance o = reinterpret_cast<CreateFn0>(m_block.fnCreate)();
    EXPECT_NE(o, nullptr);
    if (o) m_alive.push_back(o);
    m_block.fnInit(o);
    return o;
}

void PanelTest::Notify(Instance o, int32_t event)
{
    EXPECT_EQ(m_block.fnNotify(o, event), 0);
}

HWND PanelTest::Open()
{
    const auto *dialog = static_cast<const DLGTEMPLATE *>(reinterpret_cast<GetDialogFn>(m_block.fnGetDialog)());
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    // WM_INITDIALOG and other creation messages pass through Forward before this call returns, so
    // m_panel does not yet name the new window while they are handled.
    m_panel = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, m_host, Host::Forward, 0);
    EXPECT_NE(m_panel, nullptr);
    ShowWindow(m_panel, SW_SHOW);
    return m_panel;
}

void PanelTest::Close()
{
    if (m_panel) DestroyWindow(m_panel);
    m_panel = nullptr;
}

void PanelTest::ClickButton(int id)
{
    ASSERT_NE(Item(id), nullptr) << "no control " << id;
    // Sent, not posted: the control's notification and the script's reply to it are finished when
    // this returns.
    SendMessageA(Item(id), BM_CLICK, 0, 0);
}

void PanelTest::Type(int id, const std::string &text)
{
    HWND field = Item(id);
    ASSERT_NE(field, nullptr) << "no control " << id;
    SetFocus(field);
    // Selects and deletes the old text, then sends single characters, because the edit control
    // applies its length limit to typing but not to text set by program.
    SendMessageA(field, EM_SETSEL, 0, -1);
    SendMessageA(field, WM_KEYDOWN, VK_DELETE, 0);
    for (char c : text) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void PanelTest::Leave(int id)
{
    ASSERT_EQ(GetFocus(), Item(id)) << "the field has no focus to lose";
    // Moving the focus to the host window makes the edit control send its kill-focus notification.
    SetFocus(m_host);
}

void PanelTest::ChooseEntry(int id, int index)
{
    HWND list = Item(id);
    ASSERT_NE(list, nullptr) << "no control " << id;
    // Opened, then the entry clicked in the list that drops down.
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(list, &info));
    RECT item = {};
    ASSERT_NE(SendMessageA(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    // The click goes to the middle of the entry in the list's client coordinates. Real mouse
    // messages are needed because CB_SETCURSEL would change the selection without notifying the
    // parent.
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(info.hwndList, WM_MOUSEMOVE, 0, at);
    SendMessageA(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(info.hwndList, WM_LBUTTONUP, 0, at);
}

PickerSeen PanelTest::PickTexture(int id, std::vector<PickerStep> steps)
{
    // The driver must exist before the click, which returns only after a modal picker has closed.
    // If none opens, seen.opened stays false.
    PickerDriver driver(std::move(steps));
    ClickButton(id);
    return driver.seen;
}

std::string PanelTest::Text(int id) const
{
    char text[1024] = "";
    GetDlgItemTextA(m_panel, id, text, sizeof text);
    return text;
}

std::vector<std::string> PanelTest::Entries(int id) const
{
    std::vector<std::string> entries;
    const LRESULT n = SendDlgItemMessageA(m_panel, id, CB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < n; k++) {
        char text[256] = "";
        SendDlgItemMessageA(m_panel, id, CB_GETLBTEXT, k, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

int PanelTest::Selection(int id) const
{
    // CB_ERR, which is -1, when nothing is selected.
    return static_cast<int>(SendDlgItemMessageA(m_panel, id, CB_GETCURSEL, 0, 0));
}

// ---------------------------------------------------------------------------

PickerDriver::PickerDriver(std::vector<PickerStep> steps) : m_steps(std::move(steps))
{
    // Set before the hook is installed, since OnCbt works through it. There is one such pointer,
    // so one driver at a time.
    g_driver = this;
    m_hook = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
}

PickerDriver::~PickerDriver()
{
    UnhookWindowsHookEx(m_hook);
    g_driver = nullptr;
}

// The picker is filled when it activates; it is read and worked on from the
// first timer tick of its own message loop.
LRESULT CALLBACK PickerDriver::OnCbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && g_driver) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        GetClassNameA(window, cls, sizeof cls);
        // Once: the picker activates again whenever a box it opened closes.
        if (std::strcmp(cls, "#32770") == 0 && GetDlgItem(window, PICKER_LIST) && !GetDlgItem(window, 0xFFFF) &&
            !g_driver->m_picker) {
            g_driver->m_picker = window;
            g_driver->m_activated = GetTickCount();
            SetTimer(window, ACT_TIMER, 1, OnTimer);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The modal loop shows the picker only once it has made it; a user acts on
// it when it can be seen (within a few seconds, or the test fails).
void CALLBACK PickerDriver::OnTimer(HWND window, UINT, UINT_PTR id, DWORD)
{
    if (!g_driver) return KillTimer(window, id), void();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    if (!IsWindowVisible(window) && GetTickCount() - g_driver->m_activated < 5000) return;
    // Stopped before acting, because a step may open a box with its own message loop, where
    // another tick would start Act again.
    KillTimer(window, id);
    g_driver->Act(window);
}

static std::string ListText(HWND list, LRESULT k)
{
    // One more than the length, for the terminator LB_GETTEXT writes; the resize below drops it,
    // so "Red" takes 4 bytes and ends as 3.
    std::string text(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, k, 0)) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, k, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(std::strlen(text.c_str()));
    return text;
}

void PickerDriver::Act(HWND window)
{
    seen.opened = true;
    EXPECT_TRUE(IsWindowVisible(window)) << "the picker never showed";
    char caption[64] = "";
    GetWindowTextA(window, caption, sizeof caption);
    seen.caption = caption;
    HWND list = GetDlgItem(window, PICKER_LIST);
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    // Read before any step runs, so seen holds the picker as it opened.
    for (LRESULT k = 0; k < n; k++) seen.entries.push_back(ListText(list, k));
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    seen.selected = selected == LB_ERR ? "" : ListText(list, selected);

    for (const PickerStep &step : m_steps) {
        if (step.what == PickerStep::PRESS) {
            SendMessageA(GetDlgItem(window, step.button), BM_CLICK, 0, 0);
            continue;
        }
        // Starting at -1 searches the whole list; the match takes the full text but ignores case.
        const LRESULT k = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(step.entry.c_str()));
        if (k == LB_ERR) {
            ADD_FAILURE() << "the picker has no entry " << step.entry;
            continue;
        }
        // Scrolls the entry into view; otherwise its rectangle could lie outside the list and the
        // click would miss it.
        SendMessageA(list, LB_SETTOPINDEX, k, 0);
        RECT item = {};
        SendMessageA(list, LB_GETITEMRECT, k, reinterpret_cast<LPARAM>(&item));
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
        // Follows the order Windows uses for a double click: down, up, double click, up.
        if (step.what == PickerStep::DOUBLE) {
            SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageA(list, WM_LBUTTONUP, 0, at);
        }
    }
    // A picker the steps did not close (EndDialog hides it) would hold the
    // test for ever.
    if (IsWindowVisible(window)) {
        seen.leftOpen = true;
        EndDialog(window, 0);
    }
}

}  // namespace panel
