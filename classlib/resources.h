// Loading the module's own resources: icons and strings, from the
// module the class library is linked into.
#pragma once

#include <windows.h>

class CString;

HICON LoadIconResource(unsigned id);                 // icon id, or null when missing
bool LoadStringResource(unsigned id, CString &out);  // string id into out; false (out unchanged) when missing
