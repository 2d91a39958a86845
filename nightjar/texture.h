// Module texture: the texture picker a panel's "Texture" button opens. It
// lists the textures of the host's scene and lets the user choose one, clear
// the choice or cancel; it writes nothing to the scene.
#pragma once

#include <windows.h>

#include <cstddef>

// The name buffer the picker works on: a name of up to 63 characters.
constexpr size_t TEX_NAME_SIZE = 64;

// Opens the picker (dialog resource 2) modally over the active window with
// the name in the buffer; returns when it closes, with the chosen name in
// the buffer (unchanged after Cancel, empty after Clear).
void TEX_dialog(char name[TEX_NAME_SIZE]);
// The picker's dialog procedure.
INT_PTR CALLBACK TEX_dialog_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// fill 1: fills the list from the scene's textures and selects the buffer's
// name. fill 0: takes the selected name into the buffer (none selected: the
// buffer stays). Returns 0 only when the selected name is refused because it
// is longer than the buffer holds (the buffer then stays as well), else 1.
int TEX_transfer_data(HWND window, int fill);
