// Module nightjar: the library's entry points. GetDLLInfo does all of the
// plug-in's start-up; GetInterfaceFunctions connects one interface at a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugin_info.h"

// The library's module handle, kept by DllMain (icon, dialog resources).
extern HINSTANCE g_hInst;
// Published object types (0 to 256), and interfaces: the types, then the
// scene services.
extern int NJR_num_objects;
extern int NJR_num_interfaces;

// Start-up up to the scripts: opens the script state and runs the modules'
// start-up routines in their order. False when the state cannot be opened.
bool NJR_open_script_state();

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
int32_t __cdecl GetDLLInfo(PluginInfo **out);
int32_t __cdecl GetInterfaceFunctions(int32_t index, void *block);
}
