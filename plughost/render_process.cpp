// The background program: a Windows process, or under wine a Linux one run
// through /bin/sh. Each run has a folder of its own among the temporary
// files for what the program writes and, for a Linux program, its exit code
// and process numbers.
#include "render_process.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "files.h"
#include "host_error.h"

namespace {

constexpr DWORD KILL_WAIT_MS = 10000;  // how long a killed program may take to end
constexpr DWORD POLL_MS = 10;

std::string read_file(const std::string &path)
{
    try {
        return CFiles::Read(path);
    } catch (const CHostError &) {
        return std::string();
    }
}

// The folder of one run, removed with what is in it when the run is over.
class CRunFolder {
public:
    CRunFolder()
    {
        static unsigned s_runs = 0;
        char temp[MAX_PATH] = {};
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        const std::string base = length > 0 && length < MAX_PATH ? std::string(temp, length) : std::string(".\\");
        m_path = base + "plughost-render-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_runs) +
                 "-" + std::to_string(GetTickCount());
        if (!CreateDirectoryA(m_path.c_str(), nullptr)) throw CHostError("cannot make the folder " + m_path);
    }
    ~CRunFolder()
    {
        for (const char *name : {"output", "status", "status.part", "child", "shell", "heartbeat"})
            DeleteFileA(File(name).c_str());
        // A file still open in a process that has just ended goes with its
        // last handle, a moment later.
        for (int i = 0; i < 100 && !RemoveDirectoryA(m_path.c_str()) && GetLastError() == ERROR_DIR_NOT_EMPTY; ++i)
            Sleep(POLL_MS);
    }
    CRunFolder(const CRunFolder &) = delete;
    CRunFolder &operator=(const CRunFolder &) = delete;

    std::string File(const char *name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

std::string full_path(const std::string &path)
{
    const std::string from = CFiles::FromStartFolder(path);
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(from.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : from;
}

// One word of a Windows command line, as the C runtime splits it again:
// when it holds a space or a quote, in double quotes, with backslashes
// doubled where a quote follows them.
std::string windows_word(const std::string &word)
{
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string shell_word(const std::string &word)
{
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// wine's own functions, present only under wine: a Windows file name's Linux
// path and back.
using UnixNameFn = char *(__cdecl *)(const WCHAR *);
using DosNameFn = WCHAR *(__cdecl *)(const char *);

UnixNameFn unix_name_function()
{
    return reinterpret_cast<UnixNameFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
}

std::string unix_path(const std::string &path)
{
    const std::string full = full_path(path);
    std::wstring wide(full.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, &wide[0], static_cast<int>(wide.size())));
    char *name = unix_name_function()(wide.c_str());
    if (!name) throw CHostError("no Linux path for " + path);
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Whether a Linux path exists, seen through wine's drive of the Linux root.
bool unix_path_exists(const std::string &path)
{
    const auto dosName =
        reinterpret_cast<DosNameFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name"));
    WCHAR *name = dosName ? dosName(path.c_str()) : nullptr;
    if (!name) return true;  // cannot tell: count it as running, the status file will say
    const bool exists = GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
    HeapFree(GetProcessHeap(), 0, name);
    return exists;
}

// Starts a process of the given command line without a window; its handles
// are closed unless wanted.
PROCESS_INFORMATION start(std::string commandLine, const std::string &folder, STARTUPINFOA &startup, bool inherit)
{
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, inherit, CREATE_NO_WINDOW, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        throw CHostError("cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")");
    CloseHandle(process.hThread);
    return process;
}

// The program's command line: program, then each word with its file or
// folder name in the program's own form (path), quoted as it wants (quote).
std::string command_line(const std::string &program, const std::vector<CProgramWord> &words,
                         std::string (*quote)(const std::string &), std::string (*path)(const std::string &))
{
    std::string line = program;
    for (const CProgramWord &word : words)
        line += " " + quote(word.m_text + (word.m_path.empty() ? "" : path(word.m_path)));
    return line;
}

// Runs a Linux shell script without waiting for it.
void start_shell(const std::string &script)
{
    STARTUPINFOA startup = {sizeof startup};
    CloseHandle(start("/bin/sh -c " + windows_word(script), "", startup, false).hProcess);
}

// A file whose time plughost renews every second from a thread of its own,
// from its construction to its end: a Linux program's watcher knows by it
// that plughost still runs.
class CHeartbeat {
public:
    static constexpr int STALE_SECONDS = 10;  // a beat older than this: plughost is gone

    explicit CHeartbeat(std::string path) : m_path(std::move(path))
    {
        Beat();
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; })) Beat();
        });
    }
    ~CHeartbeat()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    CHeartbeat(const CHeartbeat &) = delete;
    CHeartbeat &operator=(const CHeartbeat &) = delete;

private:
    void Beat() const
    {
        HANDLE file =
            CreateFileA(m_path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        SetFileTime(file, nullptr, nullptr, &now);
        CloseHandle(file);
    }

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

class CWindowsProcess : public CRenderProcess {
public:
    CWindowsProcess(const std::string &program, const std::vector<CProgramWord> &words, const std::string &folder)
    {
        const std::string commandLine = command_line(program, words, windows_word, full_path);
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE output = CreateFileA(m_run.File("output").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) throw CHostError("cannot make " + m_run.File("output"));
        STARTUPINFOA startup = {sizeof startup};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = startup.hStdError = output;
        try {
            m_process = start(commandLine, full_path(folder), startup, true).hProcess;
        } catch (...) {
            CloseHandle(output);
            throw;
        }
        CloseHandle(output);
    }
    ~CWindowsProcess() override
    {
        if (!Ended()) Kill();
        CloseHandle(m_process);
    }

    bool Ended() override
    {
        if (m_ended) return true;
        if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) return false;
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        m_code = static_cast<int>(code);
        return m_ended = true;
    }
    void Kill() override
    {
        if (Ended()) return;
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, KILL_WAIT_MS);
        m_code = -1;
        m_ended = true;
    }
    int ExitCode() const override { return m_code; }
    std::string Output() const override { return read_file(m_run.File("output")); }

private:
    CRunFolder m_run;
    HANDLE m_process = nullptr;
    bool m_ended = false;
    int m_code = -1;
};

// The shell records its own process number (to tell that it still runs),
// the program's (to kill it), and at the end the program's exit code, made
// whole by a rename. The program runs in a process group of its own
// (setsid), so that a kill ends what it started as well; the shell's own
// words ("Killed") are dropped, as the program's go to its output file.
class CUnixProcess : public CRenderProcess {
public:
    CUnixProcess(const std::string &program, const std::vector<CProgramWord> &words, const std::string &folder)
    {
        const std::string command = command_line(program, words, shell_word, unix_path);
        const std::string output = Unix("output");
        // The shell's lines, one after the other.
        const std::string script = "exec 2> /dev/null; echo $$ > " + Unix("shell") + "; if cd " +
                                   shell_word(unix_path(folder)) + " 2> " + output + "; then $(command -v setsid) " +
                                   command + " >> " + output + " 2>&1 & child=$!; echo $child > " + Unix("child") +
                                   "; " + Watchdog() +
                                   " wait $child; code=$?; kill $watchdog; else code=$?; fi; echo $code > " +
                                   Unix("status.part") + "; mv " + Unix("status.part") + " " + Unix("status");
        start_shell(script);
        m_started = GetTickCount();
    }
    ~CUnixProcess() override
    {
        if (!Ended()) Kill();
    }

    bool Ended() override
    {
        if (m_ended) return true;
        const std::string status = read_file(m_run.File("status"));
        if (!status.empty()) {
            m_code = std::atoi(status.c_str());
            return m_ended = true;
        }
        // A shell that was itself killed writes no status.
        const std::string shell = read_file(m_run.File("shell"));
        const bool gone = shell.empty() ? GetTickCount() - m_started > KILL_WAIT_MS
                                        : !unix_path_exists("/proc/" + std::to_string(std::atoi(shell.c_str())));
        if (!gone || CFiles::Exists(m_run.File("status"))) return false;
        m_code = -1;
        return m_ended = true;
    }
    void Kill() override
    {
        const DWORD since = GetTickCount();
        bool sent = false;
        while (!Ended() && GetTickCount() - since < KILL_WAIT_MS) {
            const std::string child = read_file(m_run.File("child"));
            if (!sent && !child.empty()) {
                const std::string group = std::to_string(std::atoi(child.c_str()));
                start_shell("kill -KILL -" + group + " 2> /dev/null || kill -KILL " + group);
                sent = true;
            }
            Sleep(POLL_MS);
        }
        m_code = -1;
        m_ended = true;
    }
    int ExitCode() const override { return m_code; }
    std::string Output() const override { return read_file(m_run.File("output")); }

private:
    std::string Unix(const char *name) const { return shell_word(unix_path(m_run.File(name))); }

    // What ends the program when plughost ends without ending it (killed,
    // or Ctrl+C in the terminal, which never reaches the program's session
    // of its own): a watcher in the shell, to which plughost's heartbeat
    // file tells that it still runs.
    std::string Watchdog() const
    {
        const std::string beat = Unix("heartbeat");
        return "(while [ $(($(date +%s) - $(stat -c %Y " + beat + " || echo 0))) -lt " +
               std::to_string(CHeartbeat::STALE_SECONDS) +
               " ]; do sleep 1; done; kill -KILL -$child || kill -KILL $child) & watchdog=$!;";
    }

    CRunFolder m_run;
    CHeartbeat m_heartbeat{m_run.File("heartbeat")};
    DWORD m_started = 0;
    bool m_ended = false;
    int m_code = -1;
};

}  // namespace

bool CRenderProcess::IsLinuxProgram(const std::string &program)
{
    const size_t first = program.find_first_not_of(" \t");
    return first != std::string::npos && program[first] == '/' && unix_name_function();
}

std::unique_ptr<CRenderProcess> CRenderProcess::Start(const std::string &program,
                                                      const std::vector<CProgramWord> &words, const std::string &folder)
{
    if (IsLinuxProgram(program)) return std::make_unique<CUnixProcess>(program, words, folder);
    return std::make_unique<CWindowsProcess>(program, words, folder);
}
