// Resource loading from the module's resource handle.
#include "classlib/resources.h"

#include "classlib/cstring.h"
#include "classlib/module_state.h"

HICON LoadIconResource(unsigned id)
{
    return LoadIconA(GetResourceHandle(), MAKEINTRESOURCEA(id));
}

// The string table keeps strings in blocks of 16 as counted UTF-16 texts; the
// text is read at its full length rather than into a fixed buffer.
bool LoadStringResource(unsigned id, CString &out)
{
    HINSTANCE module = GetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id / 16 + 1), MAKEINTRESOURCEA(6));
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const WCHAR *entry = loaded ? static_cast<const WCHAR *>(LockResource(loaded)) : nullptr;
    if (!entry) return false;
    for (unsigned i = 0; i < id % 16; ++i) entry += 1 + *entry;
    const int length = *entry;
    if (length == 0) return false;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, entry + 1, length, nullptr, 0, nullptr, nullptr);
    CString text;
    WideCharToMultiByte(CP_ACP, 0, entry + 1, length, text.GetBuffer(bytes), bytes, nullptr, nullptr);
    text.ReleaseBuffer(bytes);
    out = text;
    return true;
}
