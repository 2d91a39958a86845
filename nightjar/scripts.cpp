// Module scripts: script discovery. The Plugins folder beside the host's
// executable is listed, and every name ending in ".lua" (a plain script) or
// ".tamp" (a gzip-compressed one) runs as a chunk in a block of its own; the
// classes the scripts register are published by the object module.
#include "scripts.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lua_services.h"

std::string SCR_plugins_folder(const char *exePath)
{
    const char *slash = std::strrchr(exePath, '\\');
    return slash ? std::string(exePath, slash + 1) + "Plugins" : std::string(".\\Plugins");
}

static std::vector<std::string> SCR_list_folder(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do
        names.push_back(entry.cFileName);
    while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return names;
}

// True when the first occurrence of the extension ends the name; case counts.
static bool SCR_has_extension(const std::string &name, const char *extension)
{
    const size_t at = name.find(extension);
    return at != std::string::npos && at + std::strlen(extension) == name.size();
}

static void SCR_run_plain(const std::string &path)
{
    LUA_Block block;
    LUA_run_file(path.c_str());
}

// The content of a compressed script, read with zlib's gzip reader, which
// passes a file without a gzip header through unchanged. False when the file
// cannot be opened or the reader did not reach a clean end.
static bool SCR_read_compressed(const std::string &path, std::string &text)
{
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) return false;
    char chunk[16384];
    int n;
    while ((n = gzread(file.get(), chunk, sizeof chunk)) > 0) text.append(chunk, n);
    int error = Z_OK;
    gzerror(file.get(), &error);
    return n == 0 && error == Z_OK;
}

// Runs from memory under the file's own name, so that its error messages
// name it; no temporary file is made. A damaged or truncated file runs
// nothing at all.
static void SCR_run_compressed(const std::string &path)
{
    std::string text;
    try {
        if (!SCR_read_compressed(path, text)) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    LUA_Block block;
    LUA_run_buffer(text.data(), text.size(), ("@" + path).c_str());
}

static const struct {
    const char *extension;
    void (*run)(const std::string &path);
} SCR_script_kinds[] = {
    {".lua", SCR_run_plain},
    {".tamp", SCR_run_compressed},
};

// Sorted names make the order of the object types, and so their interface
// indexes, the same on every machine.
void SCR_run_scripts(const std::string &folder)
{
    std::vector<std::string> names = SCR_list_folder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
        for (const auto &kind : SCR_script_kinds)
            if (SCR_has_extension(name, kind.extension)) kind.run(folder + "\\" + name);
}
