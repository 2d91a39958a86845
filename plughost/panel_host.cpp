/*
 * Shows one scene object's panel at a time in a parent window and carries values between its
 * number fields and the plug-in object. Panels are made once per type, kept in m_panels and reused
 * for other objects of that type; m_current is the object on view, m_shown its panel's window. For
 * template panels, messages pass through TemplateProc to the type's procedure first, after which
 * CommitNumber hands over a typed number or ShowNumbers refreshes the fields. m_numbers remembers
 * the text last shown in each field, which is how an edit is noticed.
 */
#include "panel_host.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "callback_guard.h"
#include "current.h"
#include "host_error.h"
#include "host_services.h"
#include "number_rule.h"
#include "plugin_library.h"
#include "scene.h"
#include "window_text.h"

namespace {

// The template panel being made: its first messages come before plughost
// could give the window its host and type.
struct CTemplateMaking {
    CPanelHost *m_host;
    const CObjectType *m_type;
};

const char *const PROP_HOST = "plughost.panelhost";
const char *const PROP_TYPE = "plughost.paneltype";

// The value handed to the object, in the fewest digits that read back as
// exactly it (1.1, not 1.1000000000000001).
std::string exact_text(double value)
{
    char text[32];
    // to_chars writes no terminating null, so the string is built up to the end pointer.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// Whether the message tells the panel of a user's action that the plug-in
// acts on: a click, a choice from a list, a field left.
bool acted_on(UINT message, WPARAM wParam)
{
    if (message != WM_COMMAND) return false;
    const WORD code = HIWORD(wParam);
    // Codes of different control classes share numbers: CBN_SELCHANGE and LBN_SELCHANGE are both
    // 1, so a new selection in a list box passes too.
    return code == BN_CLICKED || code == CBN_SELCHANGE || code == EN_KILLFOCUS || code == LBN_DBLCLK;
}

std::vector<HWND> child_dialogs(HWND parent)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (WindowClass(child) == "#32770") found.push_back(child);
    return found;
}

}  // namespace

CPanelHost::CPanelHost(CScene &scene, HWND parent, POINT origin) : m_scene(scene), m_parent(parent), m_origin(origin) {}

CPanelHost::~CPanelHost()
{
    // The object hears this while its panel still exists. Clearing m_current and m_numbers next
    // keeps messages that arrive during DestroyWindow from committing a number or asking the
    // object for values.
    if (m_current) Notify(*m_current, NOTIFY_NOT_CURRENT);
    m_current = nullptr;
    m_numbers.clear();
    for (auto &entry : m_panels) {
        const CObjectType &type = *entry.first;
        CTypePanel &panel = entry.second;
        if (panel.m_route == PanelRoute::PanelObject) {
            // The panel must not keep an object that is about to go.
            if (type.m_block->fnAttachPanel) {
                CPluginCall call("fnAttachPanel", nullptr, &type);
                type.m_block->fnAttachPanel(nullptr);
            }
            if (type.m_block->fnFreePanel) {
                CPluginCall call("fnFreePanel", nullptr, &type);
                type.m_block->fnFreePanel(panel.m_panelObject);
            }
        }
        // Tested because the plug-in may have destroyed its window in fnFreePanel, and because
        // entries of two types can share one window.
        if (IsWindow(panel.m_window)) DestroyWindow(panel.m_window);
    }
}

PanelRoute CPanelHost::RouteOf(const CObjectType &type)
{
    const ObjectTypeBlock &block = *type.m_block;
    // A type that gives both ways gets the panel object; a template counts only together with its
    // procedure.
    if (block.fnCreatePanel) return PanelRoute::PanelObject;
    if (block.fnGetDialog && block.fnDialogProc) return PanelRoute::Template;
    return PanelRoute::None;
}

const char *CPanelHost::RouteName(PanelRoute route)
{
    switch (route) {
    case PanelRoute::Template: return "template from fnGetDialog";
    case PanelRoute::PanelObject: return "panel object from fnCreatePanel";
    default: return "no panel";
    }
}

void CPanelHost::Show(CSceneObject &object)
{
    if (&object == m_current) return;
    const CObjectType &type = *object.m_type;
    const PanelRoute route = RouteOf(type);
    if (route == PanelRoute::None)
        throw CHostError(object.Describe() + " has no panel: its type gives neither fnGetDialog with fnDialogProc nor "
                                            "fnCreatePanel");
    // Must come before m_current changes: taking the focus away sends EN_KILLFOCUS at once, and
    // CommitNumber then hands the typed number to the old object.
    LeavePanel();
    if (m_current) Notify(*m_current, NOTIFY_NOT_CURRENT);
    m_current = &object;
    // Fields of the previous object are forgotten, so ShowNumbers takes no text for half-typed and
    // fills in the new object's values, even when both objects share a panel.
    m_numbers.clear();
    Notify(object, NOTIFY_CURRENT);
    auto found = m_panels.find(&type);
    if (found == m_panels.end())
        found = m_panels.emplace(&type, route == PanelRoute::Template ? MakeTemplatePanel(type) : MakeObjectPanel(type))
                    .first;
    if (route == PanelRoute::PanelObject && type.m_block->fnAttachPanel) {
        CPluginCall call("fnAttachPanel", &object.m_name, &type);
        type.m_block->fnAttachPanel(object.m_instance);
    }
    HWND window = found->second.m_window;
    if (m_shown && m_shown != window) ShowWindow(m_shown, SW_HIDE);
    SetWindowPos(window, HWND_TOP, m_origin.x, m_origin.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    m_shown = window;
    // TemplateProc does no number work for a window other than m_shown, so messages that came
    // while the panel was being made filled in nothing; this call does it.
    if (route == PanelRoute::Template) ShowNumbers();
    if (m_onShow) m_onShow(object);
}

void CPanelHost::ShowNone()
{
    LeavePanel();
    if (m_current) Notify(*m_current, NOTIFY_NOT_CURRENT);
    m_current = nullptr;
    m_numbers.clear();
    if (m_shown) ShowWindow(m_shown, SW_HIDE);
    m_shown = nullptr;
}

// As clicking elsewhere does.
void CPanelHost::LeavePanel()
{
    if (m_shown && (GetFocus() == m_shown || IsChild(m_shown, GetFocus()))) SetFocus(m_parent);
}

CPanelHost::CTypePanel CPanelHost::MakeTemplatePanel(const CObjectType &type)
{
    void *dialogTemplate;
    {
        CPluginCall call("fnGetDialog", nullptr, &type);
        dialogTemplate = type.m_block->fnGetDialog();
    }
    if (!dialogTemplate) throw CHostError("type " + type.m_name + ": fnGetDialog gave no template");
    CTypePanel panel;
    panel.m_route = PanelRoute::Template;
    DWORD error;
    {
        // Set for the length of the creation call, because a dialog gets messages such as
        // WM_SETFONT before WM_INITDIALOG, when its window has no host property yet.
        CTemplateMaking making = {this, &type};
        const CCurrent<CTemplateMaking> current(making);
        panel.m_window = CreateDialogIndirectParamA(static_cast<HINSTANCE>(type.m_library->Module()),
                                                    static_cast<LPCDLGTEMPLATEA>(dialogTemplate), m_parent,
                                                    TemplateProc, reinterpret_cast<LPARAM>(this));
        // Read at once, before fnFreeDialog can change the thread's last error.
        error = GetLastError();
    }
    // The template is read only during creation, so it is freed here, and before the null check so
    // that a failure frees it too.
    if (type.m_block->fnFreeDialog) {
        CPluginCall call("fnFreeDialog", nullptr, &type);
        type.m_block->fnFreeDialog(dialogTemplate);
    }
    if (!panel.m_window)
        throw CHostError("type " + type.m_name + ": no panel could be made from fnGetDialog's template (error " +
                         std::to_string(error) + ")");
    return panel;
}

CPanelHost::CTypePanel CPanelHost::MakeObjectPanel(const CObjectType &type)
{
    // fnCreatePanel returns an object, not a window, so the window is found as the child dialog
    // that was not there before the call. If several are new, the first in window order is taken.
    const std::vector<HWND> before = child_dialogs(m_parent);
    CTypePanel panel;
    panel.m_route = PanelRoute::PanelObject;
    {
        CPluginCall call("fnCreatePanel", m_current ? &m_current->m_name : nullptr, &type);
        panel.m_panelObject = type.m_block->fnCreatePanel(m_parent);
    }
    if (!panel.m_panelObject) throw CHostError("type " + type.m_name + ": fnCreatePanel made no panel (it returned null)");
    // A plug-in keeps one panel for all its types: another type may have made it already.
    for (const auto &entry : m_panels)
        if (entry.second.m_panelObject == panel.m_panelObject) panel.m_window = entry.second.m_window;
    for (HWND child : child_dialogs(m_parent))
        if (!panel.m_window && std::find(before.begin(), before.end(), child) == before.end()) panel.m_window = child;
    if (!panel.m_window) {
        // Free it, so that the plug-in does not keep a panel nobody shows.
        if (type.m_block->fnFreePanel) type.m_block->fnFreePanel(panel.m_panelObject);
        throw CHostError("type " + type.m_name + ": fnCreatePanel made no child dialog of plughost's window");
    }
    return panel;
}

void CPanelHost::Notify(CSceneObject &object, int32_t event)
{
    const NotifyFn notify = object.m_type->m_block->fnNotify;
    if (!notify) return;
    CPluginCall call("fnNotify", &object.m_name, object.m_type);
    notify(object.m_instance, event);
}

void CPanelHost::ShowNumbers()
{
    const GetControlInfoFn info = m_current ? m_current->m_type->m_block->fnGetControlInfo : nullptr;
    if (!info || !m_shown || m_showing || RouteOf(*m_current->m_type) != PanelRoute::Template) return;
    // SetWindowTextA below sends EN_CHANGE to the same procedure, which could call back into
    // ShowNumbers; m_showing stops that nesting, and CDone clears it also when something throws.
    m_showing = true;
    struct CDone {
        bool &m_flag;
        ~CDone() { m_flag = false; }
    } done{m_showing};
    const HWND focus = GetFocus();
    // Built beside the old table, which is still needed to compare. A field the object does not
    // answer 1 for drops out.
    std::map<int, CNumberField> numbers;
    for (HWND child = GetWindow(m_shown, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (WindowClass(child) != "Edit") continue;
        const int id = GetDlgCtrlID(child);
        CNumberField field = {};
        int32_t result;
        {
            CPluginCall call("fnGetControlInfo", &m_current->m_name, m_current->m_type);
            result = info(m_current->m_instance, id, &field.m_info);
        }
        if (result != 1) continue;
        field.m_shown = CNumberRule::Text(field.m_info.value, CNumberRule::Decimals(field.m_info));
        const auto before = m_numbers.find(id);
        const std::string text = WindowText(child);
        // Text the user is in the middle of typing is kept: shown "1.00", now "1.5", focus still
        // there. Fields without the focus take the object's value.
        const bool typing = child == focus && before != m_numbers.end() && text != before->second.m_shown;
        if (!typing && text != field.m_shown) SetWindowTextA(child, field.m_shown.c_str());
        numbers[id] = field;
    }
    m_numbers = std::move(numbers);
}

bool CPanelHost::IsNumberField(HWND control) const
{
    return control && GetParent(control) == m_shown && m_numbers.count(GetDlgCtrlID(control));
}

const ControlInfoRecord *CPanelHost::NumberInfo(int id) const
{
    // The pointer is into m_numbers and lasts until ShowNumbers replaces the table, so use it at
    // once.
    const auto found = m_numbers.find(id);
    return found == m_numbers.end() ? nullptr : &found->second.m_info;
}

void CPanelHost::CommitNumber(HWND field)
{
    if (!IsNumberField(field) || !m_current) return;
    const int id = GetDlgCtrlID(field);
    // A copy, since ShowNumbers replaces m_numbers. Storing the typed text as m_shown below also
    // ends the typing test there, so the field may be overwritten even while it has the focus.
    const CNumberField number = m_numbers[id];
    const std::string text = WindowText(field);
    if (text == number.m_shown) return;
    // Handed over now: the field shows what the object makes of it next.
    m_numbers[id].m_shown = text;
    const std::string label = "number field " + std::to_string(id);
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    while (end && *end == ' ') ++end;
    // Trailing blanks are accepted, so "1.5 " counts, while "12x" leaves end on the x and is
    // refused; isfinite refuses "inf" and "nan".
    if (text.empty() || !end || *end || !std::isfinite(value)) {
        Report(label + ": \"" + text + "\" is no number; it shows " + number.m_shown + " again");
        // Restored too, or the old text would look like a new edit at the next focus loss.
        m_numbers[id].m_shown = number.m_shown;
        SetWindowTextA(field, number.m_shown.c_str());
        return;
    }
    const ControlInfoRecord &info = number.m_info;
    const int decimals = CNumberRule::Decimals(info);
    const double typed = value;
    // The typed value stays aside to tell whether the rule changed it. With two decimals the step
    // named in the message is 10 to the power -2, so 0.01.
    value = CNumberRule::Kept(info, value);
    // Said only when the number moved, not when its text merely gained decimals.
    if (CNumberRule::Moved(typed, value))
        Report(label + ": " + text + " kept within " + CNumberRule::Text(info.minimum, decimals) + " to " +
               CNumberRule::Text(info.maximum, decimals) + " in steps of " +
               CNumberRule::Text(std::pow(10.0, -decimals), decimals) + ": " + CNumberRule::Text(value, decimals));
    const ValueChangedFn changed = m_current->m_type->m_block->fnValueChanged;
    if (!changed) return;
    int32_t result;
    {
        CPluginCall call("fnValueChanged", &m_current->m_name, m_current->m_type);
        result = changed(m_current->m_instance, id, value);
    }
    Report("fnValueChanged(" + m_current->m_name + ", " + std::to_string(id) + ", " + exact_text(value) +
           ") answered " + std::to_string(result));
    // The object may change other values in reply: show them all afresh.
    ShowNumbers();
    if (m_onValueChanged) m_onValueChanged();
}

void CPanelHost::Report(const std::string &line) const
{
    if (m_onReport) m_onReport(line);
}

// Every message goes to the type's own procedure first, whose answer is a
// window procedure's; plughost then runs its number fields and leaves the
// rest to the dialog manager.
INT_PTR CALLBACK CPanelHost::TemplateProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const CTemplateMaking *making = CCurrent<CTemplateMaking>::Get();
    if (message == WM_INITDIALOG && making && making->m_host == reinterpret_cast<CPanelHost *>(lParam)) {
        // From here on the window finds its host by itself. The properties are set before the
        // type's procedure sees WM_INITDIALOG.
        SetPropA(window, PROP_HOST, making->m_host);
        SetPropA(window, PROP_TYPE, const_cast<CObjectType *>(making->m_type));
    }
    CPanelHost *host = static_cast<CPanelHost *>(GetPropA(window, PROP_HOST));
    const CObjectType *type = static_cast<const CObjectType *>(GetPropA(window, PROP_TYPE));
    if (!host && making) host = making->m_host, type = making->m_type;
    // Properties must be removed before the window is gone; host and type were read above, so the
    // type's procedure still gets this message.
    if (message == WM_NCDESTROY) {
        RemovePropA(window, PROP_HOST);
        RemovePropA(window, PROP_TYPE);
    }
    if (!host || !type) return FALSE;
    const std::string *name = host->m_current ? &host->m_current->m_name : nullptr;
    const uint64_t notices = g_host.Notices();
    {
        CPluginCall call("fnDialogProc", name, type);
        type->m_block->fnDialogProc(window, message, wParam, lParam);
    }
    // Called by the system's dialog manager: nothing thrown may leave.
    CCallbackGuard::Catch("the panel's dialog procedure", 0, [&] {
        if (window != host->m_shown) return 0;
        const HWND control = reinterpret_cast<HWND>(lParam);
        if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && host->IsNumberField(control))
            host->CommitNumber(control);
        else if (acted_on(message, wParam) || g_host.Notices() != notices)
            host->ShowNumbers();
        return 0;
    });
    // TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest
    // leaves it its default handling. The type's own answer is not used.
    return message == WM_INITDIALOG;
}

void settle_windows(const std::function<void()> &each)
{
    // Runs on for about 150 ms even with an empty queue, so timers and repaints that come late are
    // served too.
    const DWORD until = GetTickCount() + 150;
    MSG message;
    do {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (each) each();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    } while (GetTickCount() < until);
}
