// Module dialog: the class Dialog, through which a script's getDialog method
// describes its object type's panel, the builder that turns such a
// description into the in-memory dialog template the host makes the panel
// from, and the panel's window procedure, which shows the current object's
// values and hands the user's changes to the script. The script chooses
// kinds, labels and order; the builder lays the controls out in one column
// by fixed rules per kind.
#include "class.h"
#include "lua_services.h"
#include "mstream.h"
#include "object.h"
#include "script_classes.h"
#include "texture.h"

#include "classes/dialog.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

void *DLG_bold_font = nullptr;

// Ids below this are never a control's.
constexpr int DLG_FIRST_ID = 5;

// Window classes by atom.
constexpr uint16_t DLG_BUTTON = 0x0080;
constexpr uint16_t DLG_EDIT = 0x0081;
constexpr uint16_t DLG_STATIC = 0x0082;
constexpr uint16_t DLG_COMBO = 0x0085;

constexpr uint32_t DLG_SHOWN = WS_CHILD | WS_VISIBLE;
constexpr uint32_t DLG_LABEL_STYLE = DLG_SHOWN | WS_GROUP;
constexpr uint32_t DLG_EDIT_STYLE = DLG_SHOWN | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr uint32_t DLG_PUSH_STYLE = DLG_SHOWN | WS_TABSTOP | BS_PUSHBUTTON;

// The id word of items nothing addresses (labels, the top margin).
constexpr int DLG_NO_ID = -1;

// One item of a control: where it sits relative to the control's top, which
// id it takes (an offset from the control's id, or DLG_NO_ID) and its text
// (a fixed one, or null for the control's label).
struct DLG_Item {
    uint16_t atom;
    uint32_t style;
    int x, dy, cx, cy;
    int idOffset;
    const char *text;
};

// The kinds of control a description holds.
enum DLG_Type { DLG_EDIT_BOX, DLG_TEXT_EDIT, DLG_TEXTURE, DLG_SEPARATOR, DLG_CHECK_BOX, DLG_PUSH_BUTTON, DLG_LIST_BOX, DLG_RADIO_BUTTON };

// How each kind of control is laid out: its items and how far it moves the
// next control down.
struct DLG_Kind {
    const char *type;
    DLG_Type kind;
    int advance;
    int numItems;
    DLG_Item items[2];
};

static const DLG_Kind DLG_kinds[] = {
    {"editBox", DLG_EDIT_BOX, 15, 2,
     {{DLG_STATIC, DLG_LABEL_STYLE, 3, 2, 55, 12, DLG_NO_ID, nullptr},
      {DLG_EDIT, DLG_EDIT_STYLE, 62, 0, 45, 12, 0, ""}}},
    {"textEdit", DLG_TEXT_EDIT, 25, 2,
     {{DLG_STATIC, DLG_LABEL_STYLE, 3, 2, 101, 12, DLG_NO_ID, nullptr},
      {DLG_EDIT, DLG_EDIT_STYLE, 3, 12, 103, 12, 0, ""}}},
    {"texture", DLG_TEXTURE, 15, 2,
     {{DLG_BUTTON, DLG_PUSH_STYLE, 3, 0, 30, 12, 0, "Texture"},
      {DLG_STATIC, DLG_LABEL_STYLE | SS_SUNKEN | SS_LEFTNOWORDWRAP, 36, 0, 70, 12, 1, ""}}},
    {"separator", DLG_SEPARATOR, 10, 1, {{DLG_BUTTON, DLG_SHOWN | BS_GROUPBOX, 1, 0, 105, 5, 0, nullptr}}},
    {"checkBox", DLG_CHECK_BOX, 15, 1,
     {{DLG_BUTTON, DLG_SHOWN | WS_TABSTOP | BS_AUTOCHECKBOX, 3, 0, 103, 12, 0, nullptr}}},
    {"button", DLG_PUSH_BUTTON, 15, 1, {{DLG_BUTTON, DLG_PUSH_STYLE, 3, 0, 103, 12, 0, nullptr}}},
    {"listBox", DLG_LIST_BOX, 15, 1,
     {{DLG_COMBO, DLG_SHOWN | WS_VSCROLL | WS_TABSTOP | CBS_SORT | CBS_DROPDOWNLIST, 3, 0, 103, 72,
       0, ""}}},
    {"radioButton", DLG_RADIO_BUTTON, 15, 1,
     {{DLG_BUTTON, DLG_SHOWN | BS_AUTORADIOBUTTON, 3, 0, 103, 12, 0, nullptr}}},
};

// Every template starts with this item: a thin empty static that keeps a
// margin above the first control.
static const DLG_Item DLG_top_item = {DLG_STATIC, DLG_LABEL_STYLE, 3, 7, 103, 1, DLG_NO_ID, ""};

// The template names no font (no DS_SETFONT), so coordinates are dialog
// units of the system font. The height grows with every control: it is the
// top of the next one.
constexpr uint32_t DLG_TEMPLATE_STYLE = WS_CHILD | WS_CAPTION | DS_CONTROL;
constexpr int DLG_WIDTH = 110;
constexpr int DLG_TOP = 5;
// Offsets of the item count and the height in the template header.
constexpr uint32_t DLG_COUNT_AT = 8;
constexpr uint32_t DLG_HEIGHT_AT = 16;
// Coordinates are 16-bit signed: a column that would reach past this is full,
// and the controls after it are left out (the item count stays exact).
constexpr int DLG_MAX_HEIGHT = 0x7FFF;

// The template of the last build. It starts at 8192 bytes and grows (and
// stays grown) when a description does not fit, so that a template is never
// cut short; its address is valid until the next build.
static std::vector<uint8_t> DLG_buffer(8192);

// A template being written. Every put of the stream writer writes all or
// nothing; after the first that does not fit, nothing more is written and
// the build is repeated in a larger buffer.
struct DLG_Writer {
    MemoryStream stream;
    bool fits;

    void Word(uint32_t v) { fits = fits && MST_put_word(&stream, v); }
    void Dword(uint32_t v) { fits = fits && MST_put_dword(&stream, v); }
    void Text(const char *text) { fits = fits && MST_put_unicode(&stream, text); }
    void Align(uint32_t n)
    {
        while (fits && stream.length % n) fits = MST_put_byte(&stream, 0);
    }
    void Patch(uint32_t offset, uint32_t v)
    {
        MemoryStream at;
        MST_init(&at, stream.buffer + offset, 2);
        MST_put_word(&at, v);
    }
};

// One DLGITEMTEMPLATE with its class atom, text and empty creation data.
static void DLG_put_item(DLG_Writer *w, const DLG_Item &item, int top, int id, const char *label)
{
    w->Align(4);
    w->Dword(item.style);
    w->Dword(0);
    w->Word(item.x);
    w->Word(top + item.dy);
    w->Word(item.cx);
    w->Word(item.cy);
    w->Word(item.idOffset == DLG_NO_ID ? 0xFFFF : static_cast<uint32_t>(id) + item.idOffset);
    w->Align(2);
    w->Word(0xFFFF);
    w->Word(item.atom);
    w->Text(item.text ? item.text : label);
    w->Align(2);
    w->Word(0);
}

// A description (classes/dialog.lua) keeps its controls in d.controls[0],
// [1], ... and their number in d.controls.n; d.byID[id] is the control of
// that id. Pushes d.controls and returns its position.
static int DLG_push_controls(lua_State *L, int dialog)
{
    LUA_push_field(L, dialog, "controls");
    return lua_gettop(L);
}

// Calls visit(control) with each control controls[0..n-1] on top of the
// stack, in order, until visit returns false; the stack is cut back to
// controls after each. n, the number the description says it holds, is a
// script's: only the controls it holds are visited.
template <class Visit>
static void DLG_for_controls(lua_State *L, int controls, Visit visit)
{
    const int32_t n = LUA_int_field(L, controls, "n");
    LUA_for_indices(L, controls, 0, int64_t(n) - 1, [&](int i) {
        LUA_push_item(L, controls, i);
        const bool more = visit(lua_gettop(L));
        lua_settop(L, controls);
        return more;
    });
}

// The kind named by the control's type, exactly as written; null for none.
static const DLG_Kind *DLG_kind(lua_State *L, int control)
{
    LUA_push_field(L, control, "type");
    if (lua_type(L, -1) != LUA_TSTRING) return nullptr;
    size_t length = 0;
    const char *type = lua_tolstring(L, -1, &length);
    for (const DLG_Kind &kind : DLG_kinds)
        if (std::strlen(kind.type) == length && std::memcmp(kind.type, type, length) == 0) return &kind;
    return nullptr;
}

// Whether the control's type names that kind.
static bool DLG_is(lua_State *L, int control, DLG_Type type)
{
    const DLG_Kind *kind = DLG_kind(L, control);
    return kind && kind->kind == type;
}

// The label as the template holds it: its first DLG_LABEL_LIMIT
// characters (a character of two bytes is never split), in shown when it
// must be cut.
static const char *DLG_shown_label(const char *label, char (&shown)[DLG_LABEL_LIMIT * 2 + 1])
{
    const char *end = label;
    for (int n = 0; *end && n < DLG_LABEL_LIMIT; n++) end = CharNextA(end);
    if (!*end) return label;
    const size_t length = static_cast<size_t>(end - label);
    std::memcpy(shown, label, length);
    shown[length] = 0;
    return shown;
}

// Writes the whole template of the description at index dialog.
static void DLG_build(lua_State *L, int dialog, DLG_Writer *w)
{
    int count = 1, height = DLG_TOP;
    w->Dword(DLG_TEMPLATE_STYLE);
    w->Dword(0);
    w->Word(count);
    w->Word(0);
    w->Word(0);
    w->Word(DLG_WIDTH);
    w->Word(height);
    w->Align(2);
    w->Word(0);  // no menu
    w->Word(0);  // the default class
    w->Word(0);  // no title
    DLG_put_item(w, DLG_top_item, 0, 0, "");

    const int controls = DLG_push_controls(L, dialog);
    DLG_for_controls(L, controls, [&](int control) {
        const DLG_Kind *kind = DLG_kind(L, control);
        if (!kind) return true;
        if (height + kind->advance > DLG_MAX_HEIGHT) return false;
        const int32_t id = LUA_int_field(L, control, "id");
        LUA_push_field(L, control, "label");
        const char *text = LUA_get_text(L, -1);
        char shown[DLG_LABEL_LIMIT * 2 + 1];
        const char *label = DLG_shown_label(text ? text : "", shown);
        for (int k = 0; k < kind->numItems; k++) DLG_put_item(w, kind->items[k], height, id, label);
        count += kind->numItems;
        height += kind->advance;
        return w->fits;
    });
    if (!w->fits) return;
    w->Patch(DLG_COUNT_AT, count);
    w->Patch(DLG_HEIGHT_AT, height);
}

// Texture names go to the host cut to the 63 characters that the panel's
// texture field and picker hold, so that no longer name overruns a host buffer.
constexpr size_t DLG_TEXTURE_NAME_MAX = TEX_NAME_SIZE - 1;

bool DLG_texture_name(lua_State *L, int dialog, int32_t index, char *buffer)
{
    const int controls = DLG_push_controls(L, dialog);
    bool found = false;
    int32_t textures = 0;
    DLG_for_controls(L, controls, [&](int control) {
        if (!DLG_is(L, control, DLG_TEXTURE) || textures++ != index) return true;
        LUA_push_field(L, control, "value");
        size_t length = 0;
        const char *text = LUA_get_text(L, -1, &length);
        if (!text) length = 0;
        length = std::min(length, DLG_TEXTURE_NAME_MAX);
        std::memcpy(buffer, text ? text : "", length);
        buffer[length] = 0;
        found = true;
        return false;
    });
    return found;
}

bool DLG_control_info(lua_State *L, int dialog, int32_t id, ControlInfoRecord *info)
{
    LUA_push_field(L, dialog, "byID");
    LUA_push_item(L, -1, id);
    const int control = lua_gettop(L);
    if (!DLG_is(L, control, DLG_EDIT_BOX)) return false;
    info->word0 = CONTROL_INFO_WORD0;
    info->word4 = CONTROL_INFO_WORD4;
    info->value = LUA_number_field(L, control, "value");
    info->minimum = LUA_number_field(L, control, "min");
    info->maximum = LUA_number_field(L, control, "max");
    info->decimals = LUA_int_field(L, control, "decimals");
    info->range = info->maximum - info->minimum;
    info->word44 = CONTROL_INFO_WORD44_NIGHTJAR;
    return true;
}

// Calls visit with options[1], options[2], ... of a listBox control, up to
// the first entry that is neither a string nor a number.
template <class Visit>
static void DLG_for_options(lua_State *L, int control, Visit visit)
{
    LUA_push_field(L, control, "options");
    const int options = lua_gettop(L);
    for (int k = 1;; k++) {
        lua_settop(L, options);
        LUA_push_item(L, options, k);
        const char *option = LUA_get_text(L, -1);
        if (!option) break;
        visit(option);
    }
    lua_settop(L, options - 1);
}

void DLG_each_control(lua_State *L, int dialog, const std::function<void(const DLG_ControlFields &)> &visit)
{
    const int controls = DLG_push_controls(L, dialog);
    DLG_for_controls(L, controls, [&](int control) {
        if (!lua_istable(L, control)) return true;
        DLG_ControlFields fields{};
        LUA_push_field(L, control, "type");
        fields.type = LUA_get_text(L, -1);
        LUA_push_field(L, control, "label");
        fields.label = LUA_get_text(L, -1);
        fields.id = LUA_int_field(L, control, "id");
        fields.editBox = DLG_is(L, control, DLG_EDIT_BOX);
        if (fields.editBox) {
            fields.min = LUA_number_field(L, control, "min");
            fields.max = LUA_number_field(L, control, "max");
            fields.decimals = LUA_int_field(L, control, "decimals");
        }
        if (DLG_is(L, control, DLG_LIST_BOX))
            DLG_for_options(L, control, [&](const char *option) { fields.options.emplace_back(option); });
        visit(fields);
        return true;
    });
}

int DLG_describe(int objectRef, int *status)
{
    const int dialog = DLG_dialog();
    CLS_push(dialog);
    const int result = CLS_call_method(objectRef, "getDialog", 1, 0);
    if (status) *status = result;
    CLS_push(dialog);
    return dialog;
}

void *DLG_get_dialog(int dialogRef)
{
    lua_State *L = LUA_state;
    LUA_Block block;
    CLS_push(dialogRef);
    const int dialog = lua_gettop(L);
    try {
        for (;;) {
            DLG_Writer w;
            MST_init(&w.stream, DLG_buffer.data(), static_cast<uint32_t>(DLG_buffer.size()));
            w.fits = true;
            DLG_build(L, dialog, &w);
            if (w.fits) return DLG_buffer.data();
            lua_settop(L, dialog);
            DLG_buffer.assign(2 * DLG_buffer.size(), 0);
        }
    } catch (const std::exception &) {
        return nullptr;  // no memory for a template this large: no panel rather than a cut one
    }
}

int DLG_dialog()
{
    return CLS_instantiate(CLS_get_class("Dialog"));
}

// ---------------------------------------------------------------------------
// The panel. Its controls show the current object's values, taken from a
// fresh description every time, and every change the user makes becomes one
// call of the object's valueChanged, after which the whole panel is shown
// again, so that a script may change other controls in reply. The plug-in
// keeps no value between messages: the object's state lives in the script.

// A textEdit field holds at most this many characters.
constexpr int DLG_TEXT_LIMIT = 255;

// The value at index as a control shows it: a number as its text, nil (or
// anything else that is no text) as the empty text.
static const char *DLG_text(lua_State *L, int index)
{
    const char *text = LUA_get_text(L, index);
    return text ? text : "";
}

// Appends the list's options to the drop-down list, which sorts them.
static void DLG_add_options(lua_State *L, int control, HWND list)
{
    DLG_for_options(L, control, [&](const char *option) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option));
    });
}

// Shows one control's value; list entries are added only when the panel has
// just been made (first).
static void DLG_show(lua_State *L, HWND panel, int control, DLG_Type kind, bool first)
{
    const int32_t id = LUA_int_field(L, control, "id");
    LUA_push_field(L, control, "value");
    const int value = lua_gettop(L);
    switch (kind) {
    case DLG_TEXT_EDIT:
        SendDlgItemMessageA(panel, id, EM_LIMITTEXT, DLG_TEXT_LIMIT, 0);
        SetDlgItemTextA(panel, id, DLG_text(L, value));
        break;
    case DLG_TEXTURE:
        SetDlgItemTextA(panel, id + 1, DLG_text(L, value));
        break;
    case DLG_SEPARATOR:
        SendDlgItemMessageA(panel, id, WM_SETFONT, reinterpret_cast<WPARAM>(DLG_bold_font), TRUE);
        break;
    case DLG_CHECK_BOX:
    case DLG_RADIO_BUTTON:
        CheckDlgButton(panel, id, LUA_is_nil(L, value) ? BST_UNCHECKED : BST_CHECKED);
        break;
    case DLG_LIST_BOX: {
        HWND list = GetDlgItem(panel, id);
        if (first) DLG_add_options(L, control, list);
        const int32_t number = LUA_get_int(L, value);  // 1-based; nil or 0: no selection
        SendMessageA(list, CB_SETCURSEL, number > 0 ? static_cast<WPARAM>(number - 1) : static_cast<WPARAM>(-1), 0);
        break;
    }
    case DLG_EDIT_BOX:  // the host shows number fields itself
    case DLG_PUSH_BUTTON:
        break;
    }
}

// What the panel was made from, control by control: the kind (null for
// none) and the id.
using DLG_Shape = std::vector<std::pair<const DLG_Kind *, int32_t>>;

static DLG_Shape DLG_shape(lua_State *L, int dialog)
{
    DLG_Shape shape;
    const int controls = DLG_push_controls(L, dialog);
    DLG_for_controls(L, controls, [&](int control) {
        shape.emplace_back(DLG_kind(L, control), LUA_int_field(L, control, "id"));
        return true;
    });
    lua_settop(L, controls - 1);
    return shape;
}

// Shows the controls of the description at index dialog on the panel made
// from the type's description (shape). A getDialog that adds other controls
// for this object (a control only while a box is ticked) would put values
// into controls of other kinds; from the first control that is not the
// panel's, of the same kind and id, the controls keep what they show.
static void DLG_show_values(lua_State *L, int dialog, const DLG_Shape &shape, HWND panel, bool first)
{
    const int controls = DLG_push_controls(L, dialog);
    size_t i = 0;
    DLG_for_controls(L, controls, [&](int control) {
        const DLG_Kind *kind = DLG_kind(L, control);
        if (i >= shape.size() || shape[i] != std::make_pair(kind, LUA_int_field(L, control, "id"))) return false;
        ++i;
        if (kind) DLG_show(L, panel, control, kind->kind, first);
        return true;
    });
}

void DLG_set_controls(InstanceRecord *object, int first)
{
    if (!object || !object->type) return;
    HWND panel = object->type->panelWindow;
    if (!panel || !IsWindow(panel)) return;  // the panel is gone
    lua_State *L = LUA_state;
    LUA_Block block;
    DLG_Shape shape;
    if (object->type->dialogRef != -1) {
        CLS_push(object->type->dialogRef);
        shape = DLG_shape(L, lua_gettop(L));
    }
    int status = 0;
    const int dialog = DLG_describe(object->objectRef, &status);
    // A description that fails (its error reported) leaves the controls as they were.
    if (status == 0) DLG_show_values(L, lua_gettop(L), shape, panel, first != 0);
    CLS_destroy(dialog);
}

// The texture control's button: the picker opens with the name shown. A
// different name is shown and pushed; the same one (Cancel, or the name
// chosen again) pushes nothing.
static bool DLG_pick_texture(lua_State *L, HWND panel, int id)
{
    char shown[TEX_NAME_SIZE] = "";
    char chosen[TEX_NAME_SIZE];
    GetDlgItemTextA(panel, id + 1, shown, sizeof shown);
    std::memcpy(chosen, shown, sizeof chosen);
    TEX_dialog(chosen);
    chosen[sizeof chosen - 1] = 0;
    if (std::strcmp(chosen, shown) == 0) return false;
    SetDlgItemTextA(panel, id + 1, chosen);
    lua_pushstring(L, chosen);
    return true;
}

// Pushes the value the user's action on a control of the kind gives the
// script; false (nothing pushed) when the control reports no change for it.
static bool DLG_push_value(lua_State *L, HWND panel, int code, int id, DLG_Type kind)
{
    switch (kind) {
    case DLG_TEXT_EDIT: {
        if (code != EN_KILLFOCUS) return false;
        char text[DLG_TEXT_LIMIT + 1] = "";
        GetDlgItemTextA(panel, id, text, sizeof text);
        lua_pushstring(L, text);
        return true;
    }
    case DLG_TEXTURE:
        return code == BN_CLICKED && DLG_pick_texture(L, panel, id);
    case DLG_CHECK_BOX:
    case DLG_RADIO_BUTTON:
        if (code != BN_CLICKED) return false;
        if (IsDlgButtonChecked(panel, id) == BST_CHECKED)
            lua_pushnumber(L, 1);
        else
            lua_pushnil(L);
        return true;
    case DLG_PUSH_BUTTON:
        if (code != BN_CLICKED) return false;
        lua_pushnil(L);
        return true;
    case DLG_LIST_BOX:
        if (code != CBN_SELCHANGE) return false;
        lua_pushnumber(L, static_cast<double>(SendDlgItemMessageA(panel, id, CB_GETCURSEL, 0, 0) + 1));
        return true;
    case DLG_EDIT_BOX:
    case DLG_SEPARATOR:
        break;
    }
    return false;
}

// A command from a control of the panel: a click, a new list selection or a
// text field left.
static void DLG_command(HWND panel, int code, int id)
{
    if (code != BN_CLICKED && code != CBN_SELCHANGE && code != EN_KILLFOCUS) return;
    if (!OBJ_current || OBJ_current->type->dialogRef == -1) return;
    lua_State *L = LUA_state;
    LUA_Block block;
    CLS_push(OBJ_current->type->dialogRef);
    const int dialog = lua_gettop(L);
    LUA_push_field(L, dialog, "byID");
    LUA_push_item(L, -1, id);
    const int control = lua_gettop(L);
    if (!lua_istable(L, control)) return;  // no control of the description has the id
    const DLG_Kind *kind = DLG_kind(L, control);
    OBJ_redraw = 0;
    if (kind && DLG_push_value(L, panel, code, id, kind->kind)) {
        const int value = lua_gettop(L);
        // Looked up again: the host may have changed it while the picker was open.
        if (InstanceRecord *object = OBJ_current) {
            lua_pushnumber(L, id);
            lua_pushvalue(L, value);
            // A change the script failed on leaves the controls as they were.
            if (CLS_call_method(object->objectRef, "valueChanged", 2, 0) == 0) DLG_set_controls(OBJ_current, 0);
        }
    }
    OBJ_do_redraw();
}

// The panel has been made for the current object's type: it becomes the
// type's panel and shows the object.
static void DLG_panel_created(HWND panel)
{
    if (!OBJ_current) return;
    OBJ_current->type->panelWindow = panel;
    DLG_set_controls(OBJ_current, 1);
}

// A panel that goes away is no type's panel any more, so that nothing is
// sent to a window that no longer exists (or to another that got its handle).
static void DLG_panel_destroyed(HWND panel)
{
    for (int i = 0; i < OBJ_num_classes; i++)
        if (OBJ_classes[i].panelWindow == panel) OBJ_classes[i].panelWindow = nullptr;
}

intptr_t __stdcall DLG_dialog_proc(void *window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    HWND panel = static_cast<HWND>(window);
    try {
        switch (message) {
        case WM_INITDIALOG:
            DLG_panel_created(panel);
            break;
        case WM_COMMAND:
            DLG_command(panel, HIWORD(wParam), LOWORD(wParam));
            break;
        case WM_DESTROY:
            DLG_panel_destroyed(panel);
            break;
        }
    } catch (...) {
        // Nothing leaves through the host's call; the message is answered as always.
    }
    return DefWindowProcA(panel, message, wParam, lParam);
}

void DLG_init()
{
    CLS_define_class(dialog_class_text, "=dialog.lua", "Dialog", nullptr, {{"@FIRST_ID@", DLG_FIRST_ID}});
    if (DLG_bold_font) return;  // a state opened again keeps the font
    DLG_bold_font = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                FF_SWISS | DEFAULT_PITCH, "MS Sans Serif");
}

void DLG_free_font()
{
    if (DLG_bold_font) DeleteObject(static_cast<HFONT>(DLG_bold_font));
    DLG_bold_font = nullptr;
}
