// Shared by the panel tests: a fake host that connects one scripted object
// type and the scene services (with a list of textures), shows the type's
// panel as a host does (a child dialog made from the template fnGetDialog
// gives, its own dialog procedure forwarding every message to the type's
// fnDialogProc), and drives the real controls. The texture picker, a modal
// dialog that runs inside the click that opens it, is driven from a hook on
// this thread, the way message boxes are caught.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace panel {

struct Host;

// One texture of the fake scene; fail: the host cannot describe it.
struct HostTexture {
    std::string name;
    bool fail = false;
};

// What the picker showed when it opened.
struct PickerSeen {
    bool opened = false;
    std::string caption;
    std::vector<std::string> entries;
    std::string selected;     // the selected entry, "" for none
    bool leftOpen = false;    // still open after the last step: closed by the driver
};

// One user action in the picker.
struct PickerStep {
    enum What { SINGLE, DOUBLE, PRESS } what;
    std::string entry;  // SINGLE, DOUBLE: the entry's text
    int button = 0;     // PRESS: the item id (1 OK, 2 Cancel, 4 Clear)
};

inline PickerStep Click(const std::string &entry) { return {PickerStep::SINGLE, entry, 0}; }
inline PickerStep DoubleClick(const std::string &entry) { return {PickerStep::DOUBLE, entry, 0}; }
inline PickerStep Press(int button) { return {PickerStep::PRESS, "", button}; }
constexpr int OK = 1, CANCEL = 2, CLEAR = 4;

// While alive, acts on the first texture picker that opens on this thread:
// reads what it shows, then does the steps.
class PickerDriver {
public:
    explicit PickerDriver(std::vector<PickerStep> steps);
    ~PickerDriver();
    PickerDriver(const PickerDriver &) = delete;
    PickerDriver &operator=(const PickerDriver &) = delete;

    PickerSeen seen;

private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnTimer(HWND window, UINT, UINT_PTR id, DWORD);
    void Act(HWND window);

    std::vector<PickerStep> m_steps;
    HHOOK m_hook;
    HWND m_picker = nullptr;  // the picker acted on
    DWORD m_activated = 0;    // when it activated
};

class PanelTest : public CoreTest {
    friend struct Host;

protected:
    void SetUp() override;
    void TearDown() override;

    // Publishes the code's classes and connects type 0 and the scene services.
    void Connect(const std::string &code);
    Instance Create();
    void Notify(Instance o, int32_t event);
    // Makes the panel as the host does; it shows the current object.
    HWND Open();
    void Close();
    HWND Item(int id) const { return GetDlgItem(m_panel, id); }

    // The user's actions on the real controls.
    void ClickButton(int id);
    void Type(int id, const std::string &text);  // replaces the field's text by typing
    void Leave(int id);                           // the field loses the focus
    void ChooseEntry(int id, int index);          // picks the entry in the drop-down list
    // Clicks the texture button with id while a driver does the steps in the picker.
    PickerSeen PickTexture(int id, std::vector<PickerStep> steps);

    std::string Text(int id) const;
    bool Checked(int id) const { return IsDlgButtonChecked(m_panel, id) == BST_CHECKED; }
    std::vector<std::string> Entries(int id) const;
    int Selection(int id) const;

    // The valueChanged calls since the last look, as the probe notes them in its global calls.
    static std::string Calls()
    {
        const std::string calls = Eval("return calls or ''");
        Eval("calls = nil");
        return calls;
    }

    ObjectTypeBlock m_block;
    SceneServicesBlock m_scene;
    std::vector<HostTexture> m_textures;
    bool m_failOpen = false;
    int m_openLists = 0;
    int m_badRequests = 0;
    std::vector<std::pair<Instance, int32_t>> m_changed;  // fnObjectChanged
    std::vector<Instance> m_alive;
    HWND m_host = nullptr;
    HWND m_panel = nullptr;
};

}  // namespace panel
