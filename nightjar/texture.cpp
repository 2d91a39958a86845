// Module texture: the texture picker. A small modal window, dialog resource
// 2 of the library, lists the names of the textures in the host's scene,
// sorted; OK or a double click takes the selected name, Clear the empty name,
// Cancel nothing. The list is read afresh from the scene every time the
// picker opens, so textures added meanwhile appear.
#include "texture.h"

#include "misc.h"
#include "nightjar.h"
#include "script_classes.h"

#include <cstring>

// The picker's resource and its items.
constexpr int TEX_RESOURCE = 2;
constexpr int TEX_OK = IDOK;
constexpr int TEX_CANCEL = IDCANCEL;
constexpr int TEX_LIST = 3;
constexpr int TEX_CLEAR = 4;

// Appends the name of every texture of the scene whose attributes the host
// gives; an item it cannot describe is left out. No scene services, or a
// list the host cannot open, leave the list empty.
static void TEX_fill(HWND list)
{
    SceneServicesBlock *scene = SCN_scene;
    if (!scene || !scene->fnOpenList || !scene->fnGetListItem || !scene->fnGetAttributes || !scene->fnCloseList)
        return;
    int32_t textures = 0;
    if (scene->fnOpenList(LIST_TEXTURES, &textures) != 0) return;
    HostHandle handle = 0;
    for (int32_t index = 0; scene->fnGetListItem(textures, index, &handle) == 0; index++) {
        AttributeRecord attributes;
        std::memset(&attributes, 0, sizeof attributes);
        attributes.size = ATTRIBUTE_RECORD_SIZE;
        attributes.version = ATTRIBUTE_RECORD_VERSION_NIGHTJAR;
        if (scene->fnGetAttributes(handle, &attributes) != 0) continue;
        attributes.name[sizeof attributes.name - 1] = 0;  // the name ends inside its field
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(attributes.name));
    }
    scene->fnCloseList(textures);
}

// The buffer the picker was opened with, kept as the window's user data.
static char *TEX_name(HWND window)
{
    return reinterpret_cast<char *>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The entry that names the texture: the one spelt exactly so, else the
// first that differs only in case (the system's search, which ignores
// case: of Gold and GOLD it may find either). LB_ERR for none.
static LRESULT TEX_find(HWND list, const char *name)
{
    const LRESULT first = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name));
    LRESULT entry = first;
    while (entry != LB_ERR) {
        char text[sizeof AttributeRecord::name] = "";
        if (SendMessageA(list, LB_GETTEXTLEN, entry, 0) < static_cast<LRESULT>(sizeof text)) {
            SendMessageA(list, LB_GETTEXT, entry, reinterpret_cast<LPARAM>(text));
            if (std::strcmp(text, name) == 0) return entry;
        }
        // The next one that matches without case, after this one; the search
        // wraps round to the first.
        entry = SendMessageA(list, LB_FINDSTRINGEXACT, entry, reinterpret_cast<LPARAM>(name));
        if (entry == first) break;
    }
    return first;
}

int TEX_transfer_data(HWND window, int fill)
{
    HWND list = GetDlgItem(window, TEX_LIST);
    char *name = TEX_name(window);
    if (fill) {
        TEX_fill(list);
        // An empty name stands for no texture and selects nothing.
        if (name[0]) {
            const LRESULT found = TEX_find(list, name);
            if (found != LB_ERR) SendMessageA(list, LB_SETCURSEL, found, 0);
        }
        return 1;
    }
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return 1;
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, selected, 0);
    if (length < 0) return 1;
    // A longer name would have to be cut into one the scene does not have,
    // and the object would then name a texture that does not exist.
    if (static_cast<size_t>(length) >= TEX_NAME_SIZE) {
        // The function, module and number are part of the message text.
        MSC_error("TEX_transfer_data", "texture", 72,
                  "the texture's name is longer than 63 characters, more than a panel holds: "
                  "rename the texture to choose it");
        return 0;
    }
    SendMessageA(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(name));
    return 1;
}

// OK and a double click take the selected name and close; a refused name
// keeps the picker open for another choice.
static void TEX_choose(HWND window)
{
    if (TEX_transfer_data(window, 0)) EndDialog(window, 1);
}

INT_PTR CALLBACK TEX_dialog_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        TEX_transfer_data(window, 1);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case TEX_OK:
            TEX_choose(window);
            break;
        case TEX_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK) TEX_choose(window);
            break;
        case TEX_CLEAR:
            TEX_name(window)[0] = 0;
            EndDialog(window, 1);
            break;
        case TEX_CANCEL:
            EndDialog(window, 0);
            break;
        }
        return TRUE;
    }
    return FALSE;
}

void TEX_dialog(char name[TEX_NAME_SIZE])
{
    DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(TEX_RESOURCE), GetActiveWindow(), TEX_dialog_proc,
                    reinterpret_cast<LPARAM>(name));
}
