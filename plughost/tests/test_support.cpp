/*
 * Gives the tests their paths, file helpers and text checks, runs plughost commands in-process,
 * and reads the call log kept inside the test plug-in's DLL. plugin() loads that DLL on its first
 * call and keeps the handle without freeing it; the log functions look up their exports in that
 * same module. A test can thus clear the log, run a command with its output captured in string
 * streams, and then read the log.
 */
#include "test_support.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

#include "commands.h"
#include "files.h"

namespace {

HMODULE plugin()
{
    static HMODULE module = LoadLibraryA((TestFolder("plugins") + "\\testplugin.dll").c_str());
    return module;
}

template <typename F>
F plugin_function(const char *name)
{
    return reinterpret_cast<F>(GetProcAddress(plugin(), name));
}

}  // namespace

std::string TestFolder(const std::string &name)
{
    return CFiles::ProgramFolder() + "\\" + name;
}

std::string ScratchFile(const std::string &name)
{
    const std::string folder = TestFolder("scratch");
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

void WriteText(const std::string &path, const std::string &text) { CFiles::Write(path, text); }

std::string ReadText(const std::string &path) { return CFiles::Exists(path) ? CFiles::Read(path) : ""; }

bool FileExists(const std::string &path) { return CFiles::Exists(path); }

bool AnyFile(const std::string &pattern)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void RemoveFile(const std::string &path) { DeleteFileA(path.c_str()); }

std::string PluginLog() { return plugin_function<const char *(__cdecl *)()>("TP_Log")(); }

void ResetPluginLog() { plugin_function<void(__cdecl *)()>("TP_ResetLog")(); }

CCommandResult RunCommand(std::vector<std::string> args)
{
    // Must come before the run: this extra reference keeps the module, and so its log, alive when
    // the command unloads it.
    plugin();
    if (std::find(args.begin(), args.end(), "--plugins") == args.end()) {
        args.push_back("--plugins");
        args.push_back(TestFolder("plugins"));
    }
    std::ostringstream out, err;
    CCommandResult result;
    result.m_code = CHostCommands::Run(args, out, err);
    result.m_out = out.str();
    result.m_err = err.str();
    return result;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // Resumes after the whole match, so "aa" counts once in "aaa"; what must not be empty, or the
    // position never advances.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

void ExpectInOrder(const std::string &text, const std::vector<std::string> &pieces)
{
    size_t at = 0;
    for (const std::string &piece : pieces) {
        const size_t found = text.find(piece, at);
        // A failure returns from this function but not from the test that called it.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\nin:\n" << text;
        at = found + piece.size();
    }
}
