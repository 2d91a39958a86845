// The test plug-in's panels, one of each route a host must run, with the
// modal dialogs they open, so that plughost's tests drive real windows:
//
//   TestBox, template route, as a scripted plug-in does it: fnGetDialog gives
//   an in-memory template, fnDialogProc answers as a window procedure would
//   (DefWindowProcA's answers), the number field 101 (the box's size) is the
//   host's to run through fnGetControlInfo and fnValueChanged.
//     101 number "Size"      110 text "Label" (taken when the field is left)
//     111 check "Redraw"     (ticked: fnObjectChanged 12 and fnInvalidate)
//     104 "Browse..."        (fnBrowseFile into the label)
//     112 "Message"          (a message box)
//     113 drop-down list     "small", "medium", "large"
//     114 "Pick..."          modal "Test Picker": 201 field, 202 list of the scene's
//                            textures, 203 "More..." (modal "Test Details": 301
//                            check box, OK, Cancel), OK, Cancel
//     115 "Open file..."     the system's open-file dialog
//     118 number "Wide"      any double, 15 decimals
//     116 "Reset"            size 1 and wide 0 again (then fnObjectChanged 12 and fnInvalidate)
//     117 "Flood"            the host's services called millions of times (fnInvalidate
//                            repeated and with ever new arguments, lists opened and
//                            never closed, unknown lists asked), then a redraw
//   TestUnion, panel-object route, as the class framework does it: fnCreatePanel
//   makes one panel window (a child dialog of the host's window, not visible)
//   and returns its own object; fnAttachPanel shows an object in it.
//     101 "Radius" field (taken when left: fnObjectChanged 12)
//     120 "Label" field (taken at every change)   121 check "Export"
//     122 "Advanced..."      modal "Union Settings": 401 field, OK, Cancel
//                            (OK: the radius, fnObjectChanged 12, fnInvalidate)
// Every change that reaches an object is logged ("panel ...").
#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testplugin.h"

namespace tp {
namespace {

// Builds an in-memory dialog template: a head, then its items.
class CTemplate {
public:
    // The words must follow in the order the dialog manager reads them: head, menu, class,
    // caption, then point size and face name. DS_SETFONT announces those last two, so the flag and
    // the words both hang on font; one without the other would shift everything after it.
    CTemplate(DWORD style, short cx, short cy, const char *caption, bool font)
    {
        Words(sizeof(DLGTEMPLATE) / 2);
        DLGTEMPLATE head = {};
        head.style = style | (font ? DS_SETFONT : 0);
        head.cx = cx;
        head.cy = cy;
        std::memcpy(m_words.data(), &head, sizeof head);
        m_words.push_back(0);  // no menu
        m_words.push_back(0);  // the dialog class
        Text(caption);
        if (font) {
            m_words.push_back(8);
            Text("MS Sans Serif");
        }
    }
    // Appends one control and returns the template for chaining. Each item has to start on a DWORD
    // boundary, hence the padding word after an odd count: with an empty caption and a font the
    // head takes 9 + 2 + 1 + 15 = 27 words, so the first item starts at index 28.
    CTemplate &Item(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id, const char *text)
    {
        while (m_words.size() % 2) m_words.push_back(0);  // DWORD aligned
        const size_t at = m_words.size();
        Words(sizeof(DLGITEMTEMPLATE) / 2);
        DLGITEMTEMPLATE item = {};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        std::memcpy(&m_words[at], &item, sizeof item);
        m_words.push_back(0xFFFF);
        m_words.push_back(atom);
        Text(text);
        m_words.push_back(0);  // no creation data
        // The item count in the head is raised through a fresh data() pointer, since the appends
        // above may have moved the buffer.
        reinterpret_cast<DLGTEMPLATE *>(m_words.data())->cdit++;
        return *this;
    }
    // Points into the vector, so it holds only until the next Item call or the end of this object.
    const DLGTEMPLATE *Get() const { return reinterpret_cast<const DLGTEMPLATE *>(m_words.data()); }

private:
    void Words(size_t n) { m_words.resize(m_words.size() + n, 0); }
    void Text(const char *text)
    {
        // Widens each byte to one UTF-16 unit, which is right for ASCII text; the cast keeps a
        // char above 0x7F from being sign-extended.
        for (; *text; ++text) m_words.push_back(static_cast<unsigned char>(*text));
        m_words.push_back(0);
    }
    std::vector<WORD> m_words;
};

// Ordinals of the predefined window classes; Item writes them after 0xFFFF, which marks an ordinal
// in place of a class name.
enum : WORD { BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, LISTBOX = 0x83, COMBO = 0x85 };
constexpr DWORD FIELD = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD PUSH = WS_TABSTOP | BS_PUSHBUTTON;

// Finds the module that contains this function, which is the plug-in and not the program that
// loaded it. The reference count stays unchanged, so asking does not keep the DLL loaded.
HMODULE module()
{
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&module), &self);
    return self;
}

std::string text_of(HWND window, int id)
{
    char text[512] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// Null when no object is current; notify_object sets g_current and destroy_object clears it, so
// the dialog procedures fetch it anew for each message.
TestObject *current() { return static_cast<TestObject *>(g_current); }

void redraw(TestObject *object)
{
    g_blocks[object->type]->fnObjectChanged(object, OBJECT_CHANGED_REDRAW);
    g_scene->fnInvalidate(1, 0);
}

// Calls the host's services as a runaway script may: each kind far more
// often than the host could record one by one.
void flood()
{
    for (int i = 0; i < 3000000; ++i) g_scene->fnInvalidate(1, 0);
    for (int i = 0; i < 30000; ++i) g_scene->fnInvalidate(i, 2);
    for (int i = 0; i < 70000; ++i) {
        int32_t list;
        g_scene->fnOpenList(1, &list);
    }
    for (int i = 0; i < 30000; ++i) {
        HostHandle handle;
        g_scene->fnGetListItem(-1 - i, 0, &handle);
    }
    note("flood done");
}

// ---- Modal dialogs ----

INT_PTR CALLBACK details_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        note("details ok check=" + std::to_string(IsDlgButtonChecked(dialog, 301)));
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
        note("details cancel");
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

INT_PTR details()
{
    CTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 120, 50, "Test Details", true);
    dialog.Item(BUTTON, WS_TABSTOP | BS_AUTOCHECKBOX, 8, 8, 100, 12, 301, "Remember")
        .Item(BUTTON, PUSH | BS_DEFPUSHBUTTON, 8, 30, 50, 14, IDOK, "OK")
        .Item(BUTTON, PUSH, 62, 30, 50, 14, IDCANCEL, "Cancel");
    // Owned by the active window, which is the picker when its More button opens this; the owner
    // stays disabled until the dialog ends. The result is the EndDialog value, so OK makes
    // picker_proc log "picker more -> 1" and Cancel 2.
    return DialogBoxIndirectParamA(module(), dialog.Get(), GetActiveWindow(), details_proc, 0);
}

INT_PTR CALLBACK picker_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // texture_name opens and closes the scene's list on each call and gives an empty string
        // past the end, which stops the loop.
        for (int32_t i = 0;; ++i) {
            const std::string name = texture_name(i);
            if (name.empty()) break;
            SendDlgItemMessageA(dialog, 202, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        if (current()) SetDlgItemTextA(dialog, 201, current()->label.c_str());
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == 202 && HIWORD(wParam) == LBN_SELCHANGE) note("picker list selection");
    if (id == 203) note("picker more -> " + std::to_string(details()));
    const bool chosen = id == IDOK || (id == 202 && HIWORD(wParam) == LBN_DBLCLK);
    if (chosen) {
        // With nothing selected the answer is LB_ERR, -1, and the texture stays empty. The list
        // sorts its entries, so a position in it is no scene index; the text is fetched instead.
        const LRESULT selected = SendDlgItemMessageA(dialog, 202, LB_GETCURSEL, 0, 0);
        char texture[128] = {};
        if (selected >= 0) SendDlgItemMessageA(dialog, 202, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(texture));
        note("picker ok name=" + text_of(dialog, 201) + " texture=" + texture);
        if (current()) current()->label = text_of(dialog, 201);
        EndDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        note("picker cancel");
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

void pick()
{
    CTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 150, 120, "Test Picker", true);
    // LBS_NOTIFY makes the list send the selection and double-click codes that picker_proc waits
    // for.
    dialog.Item(STATIC, 0, 6, 8, 30, 10, 0xFFFF, "Name:")
        .Item(EDIT, FIELD, 40, 6, 104, 12, 201, "")
        .Item(LISTBOX, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 6, 24, 138, 60, 202, "")
        .Item(BUTTON, PUSH, 6, 98, 40, 14, 203, "More...")
        .Item(BUTTON, PUSH | BS_DEFPUSHBUTTON, 56, 98, 40, 14, IDOK, "OK")
        .Item(BUTTON, PUSH, 104, 98, 40, 14, IDCANCEL, "Cancel");
    DialogBoxIndirectParamA(module(), dialog.Get(), GetActiveWindow(), picker_proc, 0);
}

void open_file()
{
    char name[MAX_PATH] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = name;
    dialog.nMaxFile = sizeof name;
    // Pairs of shown text and pattern; the literal's own terminator supplies the second null that
    // ends the list.
    dialog.lpstrFilter = "Include files (*.inc)\0*.inc\0All files\0*.*\0";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&dialog))
        note(std::string("open file -> ") + name);
    else
        note("open file cancelled");
}

// ---- TestBox: the template route ----

HWND g_boxPanel;  // set at WM_INITDIALOG; a scripted plug-in keeps it the same way
// The combo box sorts, so the user sees large, medium, small; the handler reads the chosen text
// and not its position.
const char *const kSizes[] = {"small", "medium", "large"};

// Leaves 101 and 118 alone, since those are the host's to run. No guard like TestPanel's filling
// is needed: setting the label raises EN_CHANGE, which box_dialog_proc ignores, and CheckDlgButton
// sends no click.
void show_box(HWND panel, TestObject *object)
{
    SetDlgItemTextA(panel, 110, object->label.c_str());
    CheckDlgButton(panel, 111, object->ticked ? BST_CHECKED : BST_UNCHECKED);
}

// One panel serves whichever object is current, so the object is looked up per message and
// commands are dropped while there is none. Each message, handled or not, ends in DefWindowProcA,
// whose answer is returned.
intptr_t __stdcall box_dialog_proc(void *window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    HWND panel = static_cast<HWND>(window);
    TestObject *object = current();
    if (message == WM_INITDIALOG) {
        g_boxPanel = panel;
        note("panel init " + (object ? object->name : std::string("(none current)")));
        for (const char *size : kSizes) SendDlgItemMessageA(panel, 113, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
        if (object) show_box(panel, object);
    } else if (message == WM_COMMAND && object) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == 110 && code == EN_KILLFOCUS) {
            object->label = text_of(panel, 110);
            note("panel label " + object->name + "=" + object->label);
        } else if (id == 111 && code == BN_CLICKED) {
            object->ticked = IsDlgButtonChecked(panel, 111) == BST_CHECKED;
            note("panel redraw " + object->name + "=" + std::to_string(object->ticked));
            if (object->ticked) redraw(object);
        } else if (id == 104 && code == BN_CLICKED) {
            browse(object);
            show_box(panel, object);
        } else if (id == 112 && code == BN_CLICKED) {
            MessageBoxA(panel, ("the panel of " + object->name).c_str(), "TestBox panel", MB_OK);
        } else if (id == 113 && code == CBN_SELCHANGE) {
            char text[32] = {};
            GetDlgItemTextA(panel, 113, text, sizeof text);
            note("panel choice " + object->name + "=" + text);
        } else if (id == 114 && code == BN_CLICKED) {
            pick();
            show_box(panel, object);
        } else if (id == 115 && code == BN_CLICKED) {
            open_file();
        } else if (id == 116 && code == BN_CLICKED) {
            object->size = 1;
            object->wide = 0;
            note("panel reset " + object->name);
            redraw(object);
        } else if (id == 117 && code == BN_CLICKED) {
            flood();
            redraw(object);
        }
    } else if (message == WM_DESTROY && panel == g_boxPanel) {
        // The handle test above keeps the end of an older panel from clearing a newer one's
        // handle. Clearing it stops ShowCurrent from writing to a destroyed window.
        note("panel destroyed");
        g_boxPanel = nullptr;
    }
    return DefWindowProcA(panel, message, wParam, lParam);
}

// Built on the first call and kept, so each call returns the same pointer and box_free_dialog has
// nothing to free.
void *__stdcall box_get_dialog()
{
    static CTemplate *panel = nullptr;
    note("getdialog");
    if (!panel) {
        panel = new CTemplate(WS_CHILD | WS_CAPTION | DS_CONTROL, 130, 142, "", false);
        // The combo box's height of 60 includes its dropped-down list, so it may reach from 52 to
        // 112 across the controls below; closed, it is one line high.
        panel->Item(STATIC, 0, 4, 6, 40, 10, 0xFFFF, "Size")
            .Item(EDIT, FIELD, 50, 4, 74, 12, 101, "")
            .Item(STATIC, 0, 4, 22, 40, 10, 0xFFFF, "Label")
            .Item(EDIT, FIELD, 50, 20, 74, 12, 110, "")
            .Item(BUTTON, WS_TABSTOP | BS_AUTOCHECKBOX, 4, 36, 120, 12, 111, "Redraw")
            .Item(COMBO, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 4, 52, 120, 60, 113, "")
            .Item(BUTTON, PUSH, 4, 70, 58, 14, 104, "Browse...")
            .Item(BUTTON, PUSH, 66, 70, 58, 14, 112, "Message")
            .Item(BUTTON, PUSH, 4, 88, 58, 14, 114, "Pick...")
            .Item(BUTTON, PUSH, 66, 88, 58, 14, 115, "Open file...")
            .Item(STATIC, 0, 4, 108, 40, 10, 0xFFFF, "Wide")
            .Item(EDIT, FIELD, 50, 106, 74, 12, 118, "")
            .Item(BUTTON, PUSH, 4, 122, 58, 14, 116, "Reset")
            .Item(BUTTON, PUSH, 66, 122, 58, 14, 117, "Flood");
    }
    return const_cast<DLGTEMPLATE *>(panel->Get());
}

void __stdcall box_free_dialog(void *) { note("freedialog"); }

// Answers 1 with the record filled for the two number fields, and 0 with the record untouched for
// other ids, which box_dialog_proc runs itself.
int32_t __stdcall box_control_info(Instance instance, int32_t id, ControlInfoRecord *record)
{
    if (id != 101 && id != 118) return 0;
    const TestObject *object = static_cast<TestObject *>(instance);
    const bool wide = id == 118;
    record->word0 = 100;
    record->word4 = 1;
    record->value = wide ? object->wide : object->size;
    record->minimum = wide ? -1e308 : 0.1;
    record->maximum = wide ? 1e308 : 10;
    record->decimals = wide ? 15 : 2;
    // This is 9.9 for the size. For the wide field, 1e308 minus -1e308 exceeds the largest double
    // and gives infinity.
    record->range = record->maximum - record->minimum;
    record->word44 = 1;
    return 1;
}

// ---- TestUnion: the panel-object route ----

struct TestPanel {
    HWND window = nullptr;
    // Borrowed: union_attach_panel sets it, and while it is null union_panel_proc ignores
    // commands.
    TestObject *object = nullptr;
    bool filling = false;  // the panel is showing an object: its own changes are no user's
};
TestPanel *g_panel;

INT_PTR CALLBACK settings_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object arrives as the creation parameter and is kept in DWLP_USER. Until WM_INITDIALOG
    // has stored it this reads null, so that branch uses lParam instead.
    TestObject *object = reinterpret_cast<TestObject *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, 401, num(reinterpret_cast<TestObject *>(lParam)->size).c_str());
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        object->size = std::atof(text_of(dialog, 401).c_str());
        note("settings ok " + object->name + " radius=" + num(object->size));
        // Runs while the dialog is still open, so the host is called back from inside its modal
        // loop.
        redraw(object);
        EndDialog(dialog, IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
        note("settings cancel");
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

void settings(HWND panel, TestObject *object)
{
    CTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 130, 50, "Union Settings", true);
    dialog.Item(STATIC, 0, 6, 8, 40, 10, 0xFFFF, "Radius:")
        .Item(EDIT, FIELD, 50, 6, 74, 12, 401, "")
        .Item(BUTTON, PUSH | BS_DEFPUSHBUTTON, 20, 28, 46, 14, IDOK, "OK")
        .Item(BUTTON, PUSH, 72, 28, 46, 14, IDCANCEL, "Cancel");
    DialogBoxIndirectParamA(module(), dialog.Get(), panel, settings_proc, reinterpret_cast<LPARAM>(object));
}

void show_union(TestPanel &panel)
{
    if (!panel.object) return;
    // Setting field 120 sends EN_CHANGE at once, inside the call. Without the flag
    // union_panel_proc would write the text back to the object and log a label change no user
    // made.
    panel.filling = true;
    SetDlgItemTextA(panel.window, 101, num(panel.object->size).c_str());
    SetDlgItemTextA(panel.window, 120, panel.object->label.c_str());
    CheckDlgButton(panel.window, 121, panel.object->ticked ? BST_CHECKED : BST_UNCHECKED);
    panel.filling = false;
}

INT_PTR CALLBACK union_panel_proc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND || !g_panel || g_panel->filling || !g_panel->object) return FALSE;
    TestObject *object = g_panel->object;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == 101 && code == EN_KILLFOCUS) {
        // Runs whenever the field loses the focus, edited or not. The field is filled with num's
        // ten significant digits, so 1/3 comes back as 0.3333333333.
        object->size = std::atof(text_of(window, 101).c_str());
        note("panel radius " + object->name + "=" + num(object->size));
        // Reports the change without fnInvalidate, unlike redraw.
        g_blocks[object->type]->fnObjectChanged(object, OBJECT_CHANGED_REDRAW);
    } else if (id == 120 && code == EN_CHANGE) {
        object->label = text_of(window, 120);
        note("panel label " + object->name + "=" + object->label);
    } else if (id == 121 && code == BN_CLICKED) {
        object->ticked = IsDlgButtonChecked(window, 121) == BST_CHECKED;
        note("panel export " + object->name + "=" + std::to_string(object->ticked));
    } else if (id == 122 && code == BN_CLICKED) {
        settings(window, object);
        show_union(*g_panel);
    }
    return TRUE;
}

void *__stdcall union_create_panel(void *parent)
{
    note("createpanel");
    // A second call returns the existing panel and ignores the new parent.
    if (g_panel) return g_panel;
    CTemplate panel(WS_CHILD | DS_CONTROL, 130, 70, "", true);
    panel.Item(STATIC, 0, 4, 6, 40, 10, 0xFFFF, "Radius")
        .Item(EDIT, FIELD, 50, 4, 74, 12, 101, "")
        .Item(STATIC, 0, 4, 22, 40, 10, 0xFFFF, "Label")
        .Item(EDIT, FIELD, 50, 20, 74, 12, 120, "")
        .Item(BUTTON, WS_TABSTOP | BS_AUTOCHECKBOX, 4, 36, 120, 12, 121, "Export")
        .Item(BUTTON, PUSH, 4, 52, 120, 14, 122, "Advanced...");
    // Set before the window exists, because union_panel_proc reads g_panel for commands that
    // arrive during creation; object is still null then, so they are ignored until the first
    // attach.
    g_panel = new TestPanel;
    g_panel->window = CreateDialogIndirectParamA(module(), panel.Get(), static_cast<HWND>(parent), union_panel_proc, 0);
    return g_panel;
}

int32_t __stdcall union_free_panel(void *panel)
{
    note("freepanel");
    TestPanel *freed = static_cast<TestPanel *>(panel);
    if (!freed) return 0;
    // The window goes first, while g_panel and the panel are still valid, because destroying it
    // can send commands to union_panel_proc. It may already be gone if the parent was destroyed
    // before.
    if (IsWindow(freed->window)) DestroyWindow(freed->window);
    if (freed == g_panel) g_panel = nullptr;
    delete freed;
    return 0;
}

int32_t __stdcall union_attach_panel(Instance instance)
{
    TestObject *object = static_cast<TestObject *>(instance);
    note("attach " + (object ? object->name : std::string("(none)")));
    // Nothing is remembered without a panel, so the host has to create it before attaching.
    if (!g_panel) return 0;
    g_panel->object = object;
    // With a null object the fields keep their old text, since show_union returns early.
    show_union(*g_panel);
    return 0;
}

}  // namespace

// Called by fill_type for each type while its interface is connected. Types other than BOX and
// UNION get no panel functions here.
void FillPanel(ObjectTypeBlock *block, int type)
{
    if (type == BOX) {
        block->fnGetDialog = box_get_dialog;
        block->fnFreeDialog = box_free_dialog;
        block->fnDialogProc = box_dialog_proc;
        block->fnGetControlInfo = box_control_info;
    } else if (type == UNION) {
        block->fnCreatePanel = union_create_panel;
        block->fnFreePanel = union_free_panel;
        block->fnAttachPanel = union_attach_panel;
    }
}

void ShowCurrent()
{
    // notify_object calls this after changing g_current, so the open panel follows the new object.
    // The type check matters because a union can become current while the box panel is open.
    if (g_boxPanel && current() && current()->type == BOX) show_box(g_boxPanel, current());
}

}  // namespace tp
