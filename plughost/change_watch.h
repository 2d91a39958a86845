// Notices that files changed: a scene file and the scripts folders that the
// watch command and the live editor follow. It compares snapshots (each
// file's name, size and last-write time) rather than relying on the system's
// change notices, which do not reach a program under wine for every kind of
// folder and which editors defeat by saving through a renamed copy.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CChangeWatch {
public:
    // paths: files and folders; a folder stands for the files directly in it.
    explicit CChangeWatch(std::vector<std::string> paths);

    // Takes a new snapshot; the paths that were added, removed or changed
    // since the last one (the first call compares with the snapshot taken at
    // construction). Empty when nothing changed.
    std::vector<std::string> Poll();

    // Polls every intervalMs until something changed or timeoutMs passed
    // (a negative timeout waits for ever); what Poll gave last.
    std::vector<std::string> WaitForChange(int intervalMs, int timeoutMs = -1);

    const std::vector<std::string> &Paths() const { return m_paths; }

private:
    struct CStamp {
        uint64_t size = 0, written = 0;
        bool operator==(const CStamp &other) const { return size == other.size && written == other.written; }
    };
    using CSnapshot = std::map<std::string, CStamp>;

    CSnapshot Take() const;

    std::vector<std::string> m_paths;
    CSnapshot m_last;
};
