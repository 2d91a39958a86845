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
#include <string>
#include <vector>

#include "lua_services.h"
#include "misc.h"
#include "report.h"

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

// What a run function returns: the chunk's status (0 it ran), or this when
// the file gave no chunk to run.
static constexpr int SCR_NOT_RUN = -1;

static int SCR_run_plain(const std::string &path)
{
    LUA_Block block;
    return LUA_run_file(path.c_str());
}

// A compressed script holds at most this much text: far more than any
// script, and little enough that a small file that unpacks to gigabytes (a
// damaged or crafted one) is refused before it takes the host's memory.
constexpr size_t SCR_MAX_TEXT = 64u << 20;

// The content of a compressed script, read with zlib's gzip reader, which
// passes a file without a gzip header through unchanged. Empty when it was
// read to a clean end; else why it could not be.
static std::string SCR_read_compressed(const std::string &path, std::string &text)
{
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) return "the file cannot be opened";
    char chunk[16384];
    int n;
    while ((n = gzread(file.get(), chunk, sizeof chunk)) > 0) {
        if (text.size() + n > SCR_MAX_TEXT)
            return "it holds more than " + std::to_string(SCR_MAX_TEXT >> 20) + " MB of script text";
        text.append(chunk, n);
    }
    int error = Z_OK;
    std::string message = gzerror(file.get(), &error);
    if (n == 0 && error == Z_OK) return "";
    if (message.compare(0, path.size() + 2, path + ": ") == 0) message.erase(0, path.size() + 2);  // named already
    return "the compressed data is damaged (" + (message.empty() ? std::string("read error") : message) + ")";
}

// Runs from memory under the file's own name, so that its error messages
// name it; no temporary file is made. A file that cannot be read to its
// clean end runs nothing at all, and a box says why.
static int SCR_run_compressed(const std::string &path)
{
    std::string text, failure;
    try {
        failure = SCR_read_compressed(path, text);
    } catch (const std::bad_alloc &) {
        failure = "there is not enough memory to unpack it";
    }
    if (!failure.empty()) {
        text.clear();
        text.shrink_to_fit();
        MSC_error("SCR_run_compressed", "scripts", 73, (path + ": not run: " + failure).c_str());
        return SCR_NOT_RUN;
    }
    LUA_Block block;
    return LUA_run_buffer(text.data(), text.size(), ("@" + path).c_str());
}

static const struct {
    const char *extension;
    int (*run)(const std::string &path);
    const char *notRun;  // why a file of the kind ran nothing
} SCR_script_kinds[] = {
    {".lua", SCR_run_plain, "the file could not be read"},
    {".tamp", SCR_run_compressed, "the compressed file could not be read to its end (damaged or cut off)"},
};

// Runs the file as the script kind its name ends in, telling module report
// how it went; false, and nothing run, when the name ends in no kind's
// extension.
static bool SCR_run_one(const std::string &path, const std::string &name)
{
    for (const auto &kind : SCR_script_kinds) {
        if (!SCR_has_extension(name, kind.extension)) continue;
        RPT_script_begins(path);
        const int status = kind.run(path);
        RPT_script_ends(status, status == SCR_NOT_RUN ? kind.notRun : nullptr);
        return true;
    }
    return false;
}

// Sorted names make the order of the object types, and so their interface
// indexes, the same on every machine.
void SCR_run_scripts(const std::string &folder)
{
    std::vector<std::string> names = SCR_list_folder(folder);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) SCR_run_one(folder + "\\" + name, name);
}

void SCR_run_list(const std::vector<std::string> &paths)
{
    for (const std::string &path : paths) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SCR_run_scripts(path);
            continue;
        }
        if (!SCR_run_one(path, path.substr(path.find_last_of("\\/") + 1))) {
            RPT_script_begins(path);
            RPT_script_ends(SCR_NOT_RUN, "not a script: the name ends neither in .lua nor in .tamp");
        }
    }
}
