// Change detection by snapshots of files' sizes and write times.
#include "change_watch.h"

#include <windows.h>

#include <utility>

#include "files.h"

namespace {

// Finds changed files by comparing two maps from path to size and write time. Take builds such a
// map from the disk, Poll compares a new one with the last and then keeps the new one, and
// WaitForChange repeats Poll with a sleep between. One change is therefore reported by one Poll
// only.
uint64_t join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

}  // namespace

// Take reads m_paths, so that member must stay declared before m_last: members are initialised in
// the order of their declaration.
CChangeWatch::CChangeWatch(std::vector<std::string> paths) : m_paths(std::move(paths)), m_last(Take()) {}

CChangeWatch::CSnapshot CChangeWatch::Take() const
{
    CSnapshot snapshot;
    for (const std::string &path : m_paths) {
        const std::string full = CFiles::FromStartFolder(path);
        const bool folder = CFiles::IsFolder(path);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder ? full + "\\*" : full).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;  // a missing file: its absence is what is compared
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string name = folder ? path + "\\" + found.cFileName : path;
            snapshot[name] = {join(found.nFileSizeHigh, found.nFileSizeLow),
                              join(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime)};
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return snapshot;
}

std::vector<std::string> CChangeWatch::Poll()
{
    CSnapshot now = Take();
    std::vector<std::string> changed;
    for (const auto &[name, stamp] : now) {
        const auto before = m_last.find(name);
        if (before == m_last.end() || !(before->second == stamp)) changed.push_back(name);
    }
    // Files that are gone appear only in the old snapshot, so they need this second pass.
    for (const auto &entry : m_last)
        if (!now.count(entry.first)) changed.push_back(entry.first);
    m_last = std::move(now);
    return changed;
}

std::vector<std::string> CChangeWatch::WaitForChange(int intervalMs, int timeoutMs)
{
    for (int waited = 0;; waited += intervalMs) {
        std::vector<std::string> changed = Poll();
        // The test follows the poll, so a timeout of 0 still polls once. Only the sleeps are
        // counted: interval 500 and timeout 1000 poll at 0, 500 and 1000.
        if (!changed.empty() || (timeoutMs >= 0 && waited >= timeoutMs)) return changed;
        Sleep(static_cast<DWORD>(intervalMs));
    }
}
