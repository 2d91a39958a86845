/*
 * Turns the child windows of a panel or dialog into text lines, and finds the one that a typed id
 * or caption means. List and Find both sort windows with KindOf and work out from screen
 * positions, in labels_of_fields, which label names which field. Nothing is kept between calls:
 * the windows are read afresh, and number ranges come from the CPanelHost passed in. List covers
 * the direct children of its window, Find all descendants. Controls must be visible for a caption
 * or label to count, but not for an id.
 */
#include "panel_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <vector>

#include "panel_host.h"
#include "window_text.h"

namespace {

// Indexed by the enum's value, so the texts must stay in the order of ControlKind.
const char *kind_name(ControlKind kind)
{
    static const char *const names[] = {"button", "check box", "radio button", "group", "field",
                                        "list", "list box", "label", "control"};
    return names[static_cast<int>(kind)];
}

BOOL CALLBACK add_child(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND> *>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> descendants(HWND window)
{
    std::vector<HWND> found;
    EnumChildWindows(window, add_child, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool takes_input(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::Combo || kind == ControlKind::List;
}

RECT rect_of(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

// How far a label stands from the field it would name, as a person reads a
// dialog: on the field's row and left of it, or else just above it and over
// it; -1 when it stands elsewhere. A label on the row counts as nearer than
// one above. Where the template lists them does not matter (a row
// "X: [ ] Y: [ ] Z: [ ]" may list each label after its field).
long label_distance(const RECT &label, const RECT &field)
{
    // Example on a row: a label from 10 to 50 across with middle 25, and a field starting at 54
    // that spans 18 to 32 down, gives 54 - 50 = 4.
    const long middle = (label.top + label.bottom) / 2;
    const long fieldHeight = field.bottom - field.top;
    if (middle >= field.top && middle <= field.bottom && label.right <= field.left + 2)
        return field.left - label.right;
    // Above: its middle over the field's top edge, within a field's height
    // (a label may reach a little into the field below it).
    const bool over = label.left < field.right && label.right > field.left;
    // The added 100000 puts a label above behind one on the row. With the label's middle at 5 and
    // a field from 12 to 26, the gap 7 is within the height 14 and gives 100007.
    if (over && middle < field.top && field.top - middle <= fieldHeight) return 100000 + (field.top - middle);
    return -1;
}

// Which label names each field (field -> label) among the controls: each
// label names the nearest field standing where it is read (of the same
// parent window), and a field that several labels name takes the nearest.
std::map<HWND, HWND> labels_of_fields(const std::vector<HWND> &controls)
{
    struct CPlaced {
        HWND m_window;
        RECT m_rect;
    };
    std::vector<CPlaced> labels, fields;
    for (HWND control : controls) {
        if (!IsWindowVisible(control)) continue;
        const ControlKind kind = CControls::KindOf(control);
        if (kind == ControlKind::Label && !WindowText(control).empty()) labels.push_back({control, rect_of(control)});
        else if (takes_input(kind)) fields.push_back({control, rect_of(control)});
    }
    std::map<HWND, std::pair<HWND, long>> nearest;  // field -> its nearest label and how near
    // A label that loses its field to a nearer one gets no second choice and names nothing; on
    // equal distances the earlier control in window order stays.
    for (const CPlaced &label : labels) {
        const CPlaced *named = nullptr;
        long distance = -1;
        for (const CPlaced &field : fields) {
            // Rectangles are in screen coordinates, so controls in different parents could look
            // adjacent; comparing parents rules those out.
            if (GetParent(field.m_window) != GetParent(label.m_window)) continue;
            const long d = label_distance(label.m_rect, field.m_rect);
            if (d >= 0 && (!named || d < distance)) named = &field, distance = d;
        }
        if (!named) continue;
        const auto found = nearest.find(named->m_window);
        if (found == nearest.end() || distance < found->second.second)
            nearest[named->m_window] = {label.m_window, distance};
    }
    std::map<HWND, HWND> result;
    for (const auto &entry : nearest) result[entry.first] = entry.second.first;
    return result;
}

// The field the label names among labels_of_fields' answer; null: none.
HWND field_named_by(HWND label, const std::map<HWND, HWND> &labels)
{
    const auto found =
        std::find_if(labels.begin(), labels.end(), [&](const auto &entry) { return entry.second == label; });
    return found == labels.end() ? nullptr : found->first;
}

std::string value_of(HWND control, ControlKind kind, const CPanelHost *host)
{
    switch (kind) {
    case ControlKind::Check:
    case ControlKind::Radio: {
        const LRESULT state = SendMessageA(control, BM_GETCHECK, 0, 0);
        return state == BST_CHECKED ? "ticked" : state == BST_INDETERMINATE ? "grey" : "clear";
    }
    case ControlKind::Edit: {
        std::string text = "\"" + WindowText(control) + "\"";
        // IsNumberField is true only for an id in the host's table, so NumberInfo cannot be null
        // here. snprintf cuts a range text that would not fit.
        if (host && host->IsNumberField(control)) {
            const ControlInfoRecord &info = *host->NumberInfo(GetDlgCtrlID(control));
            char range[96];
            std::snprintf(range, sizeof range, "  (number, %g to %g, %d decimals)", info.minimum, info.maximum,
                          info.decimals);
            text += range;
        }
        return text;
    }
    case ControlKind::Combo:
    case ControlKind::List: {
        const bool combo = kind == ControlKind::Combo;
        // An extended combo box wraps a real one, and the messages and text below are asked of
        // that inner window.
        HWND list = combo ? CControls::InnerCombo(control) : control;
        const LRESULT selected = SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        const LRESULT count = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        const std::string shown = combo ? "\"" + WindowText(list) + "\"" : "";
        // A negative answer means no entry is chosen. A combo box may still hold typed text, which
        // is then shown first: "abc", no entry chosen of 3.
        if (selected < 0)
            return (combo && shown != "\"\"" ? shown + ", " : "") + "no entry chosen of " + std::to_string(count);
        // Indexes count from 0 but entries are shown from 1: index 1 of 3 reads "(entry 2 of 3)".
        return "\"" + CControls::EntryText(list, combo, static_cast<int>(selected)) + "\" (entry " +
               std::to_string(selected + 1) + " of " + std::to_string(count) + ")";
    }
    default: return "";
    }
}

}  // namespace

ControlKind CControls::KindOf(HWND control)
{
    const std::string name = WindowClass(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    // Check boxes, radio buttons and group boxes share the Button class, so the type bits of the
    // style tell them apart. Class names are compared without case, as Windows does itself.
    if (lstrcmpiA(name.c_str(), "Button") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return ControlKind::Check;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return ControlKind::Radio;
        case BS_GROUPBOX: return ControlKind::Group;
        default: return ControlKind::Button;
        }
    }
    if (lstrcmpiA(name.c_str(), "Edit") == 0) return ControlKind::Edit;
    if (lstrcmpiA(name.c_str(), "ComboBox") == 0 || lstrcmpiA(name.c_str(), "ComboBoxEx32") == 0)
        return ControlKind::Combo;
    if (lstrcmpiA(name.c_str(), "ListBox") == 0) return ControlKind::List;
    if (lstrcmpiA(name.c_str(), "Static") == 0) return ControlKind::Label;
    return ControlKind::Other;
}

std::string CControls::Plain(const std::string &caption)
{
    // Example: "&Browse..." becomes "browse". The cast to unsigned char is needed because tolower
    // is undefined for the negative values that bytes above 127 have in a signed char.
    std::string text;
    for (char c : caption)
        if (c != '&') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto strip = [&](const std::string &end) {
        if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            text.erase(text.size() - end.size());
    };
    strip("...");
    strip(":");
    // Blanks are trimmed last, so "Name :" loses its colon first and then the blank left behind. A
    // text of blanks alone gives an empty string.
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

bool CControls::IsNumber(const std::string &text)
{
    // At most six digits, so atoi in Find cannot overflow; an empty text is no number. A sign or a
    // blank is refused as well.
    return !text.empty() && text.size() < 7 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string CControls::Name(HWND control)
{
    const std::string caption = WindowText(control);
    const int id = GetDlgCtrlID(control);
    // An edit's window text is its content, not a caption, so it is left out.
    return std::string(kind_name(KindOf(control))) + " " + std::to_string(id) +
           (caption.empty() || KindOf(control) == ControlKind::Edit ? "" : " \"" + caption + "\"");
}

std::string CControls::EntryText(HWND list, bool combo, int index)
{
    const LRESULT length = SendMessageA(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
    if (length < 0) return "";
    // One byte more for the terminating null that the control writes; the resize below drops it
    // again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

HWND CControls::InnerCombo(HWND control)
{
    if (lstrcmpiA(WindowClass(control).c_str(), "ComboBoxEx32") != 0) return control;
    return reinterpret_cast<HWND>(SendMessageA(control, CBEM_GETCOMBOCONTROL, 0, 0));
}

std::string CControls::Entries(HWND list, bool combo)
{
    const LRESULT count = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    std::string text;
    for (int i = 0; i < count && i < 12; ++i) text += (i ? ", \"" : "\"") + EntryText(list, combo, i) + "\"";
    if (count > 12) text += ", ...";
    return count <= 0 ? "none" : text;
}

HWND CControls::Find(HWND window, const std::string &target, bool wantsButton)
{
    const std::vector<HWND> all = descendants(window);
    // A numeric target is decided by id alone and never falls through to captions, so a button
    // captioned "12" is found only by its id. Hidden controls count too.
    if (IsNumber(target)) {
        // A label sharing the id loses to the control that has it.
        const int id = std::atoi(target.c_str());
        for (HWND child : all)
            if (GetDlgCtrlID(child) == id && KindOf(child) != ControlKind::Label) return child;
        for (HWND child : all)
            if (GetDlgCtrlID(child) == id) return child;
        return nullptr;
    }
    const std::string wanted = Plain(target);
    const std::map<HWND, HWND> labels = labels_of_fields(all);
    for (HWND child : all) {
        if (!IsWindowVisible(child) || Plain(WindowText(child)) != wanted) continue;
        const ControlKind kind = KindOf(child);
        if (kind == ControlKind::Label || kind == ControlKind::Group) {
            // Labels and group boxes are passed over when a button is wanted, so a button further
            // on with the same caption can match.
            if (wantsButton) continue;
            // A label that names no field does not end the search. An edit itself is passed over
            // below, because its text is content and not a caption.
            if (HWND field = field_named_by(child, labels)) return field;
        } else if (kind != ControlKind::Edit) {
            return child;
        }
    }
    return nullptr;
}

void CControls::List(HWND window, const CPanelHost *host, std::ostream &out, const std::string &indent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    const std::map<HWND, HWND> labels = labels_of_fields(children);
    for (HWND child : children) {
        if (!IsWindowVisible(child)) continue;
        const ControlKind kind = KindOf(child);
        const std::string caption = WindowText(child);
        if (kind == ControlKind::Label) {
            // A label goes with the field it names; a text with an id of its
            // own shows a value (a texture's name, say).
            const int id = GetDlgCtrlID(child);
            // Skipped here: labels that are printed with their field, and those with one of these
            // three ids.
            if (field_named_by(child, labels) || id == 0xFFFF || id == -1 || id == 0) continue;
            char number[16];
            std::snprintf(number, sizeof number, "%-6d", id);
            out << indent << number << "text: \"" << caption << "\"\n";
            continue;
        }
        if (kind == ControlKind::Other) continue;
        char id[16];
        std::snprintf(id, sizeof id, "%-6d", GetDlgCtrlID(child));
        std::string line = indent + id + kind_name(kind);
        const auto label = labels.find(child);
        // A field's own text is its value and appears after the colon; its name is taken from the
        // label found for it, or left out.
        const std::string shownCaption = takes_input(kind) ? (label != labels.end() ? WindowText(label->second) : "") : caption;
        if (!shownCaption.empty()) line += " \"" + shownCaption + "\"";
        const std::string value = value_of(child, kind, host);
        if (!value.empty()) line += ": " + value;
        if (!IsWindowEnabled(child)) line += " (disabled)";
        out << line << "\n";
    }
}
