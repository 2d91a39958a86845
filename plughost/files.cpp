// Files and paths.
#include "files.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host_error.h"

namespace {

// Resolves relative paths against one remembered folder, reads and writes whole files, and takes
// paths apart as plain text. Each function here that opens or looks up a caller's path passes it
// through FromStartFolder first, while error messages keep the path as the caller gave it. The
// splitting functions never touch the disk. CPartFile adds a staged write: construct, Write any
// number of times, then Commit once.
size_t last_slash(const std::string &path) { return path.find_last_of("\\/"); }

std::string current_folder()
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means failure. The empty result makes FromStartFolder hand paths back unchanged.
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// Taken before main, so before any plug-in ran.
const std::string g_startFolder = current_folder();

}  // namespace

std::string CFiles::FromStartFolder(const std::string &path)
{
    const bool absolute = (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
                          (path.size() >= 2 && path[1] == ':');
    if (absolute || path.empty() || g_startFolder.empty()) return path;
    return g_startFolder + (g_startFolder.back() == '\\' ? "" : "\\") + path;
}

std::string CFiles::Read(const std::string &path)
{
    std::ifstream file(FromStartFolder(path), std::ios::binary);
    if (!file) throw CHostError("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void CFiles::Write(const std::string &path, const std::string &data)
{
    CPartFile file(path);
    file.Write(data.data(), data.size());
    file.Commit();
}

std::string CFiles::WriteTime(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME time;
    if (!GetFileAttributesExA(FromStartFolder(path).c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time))
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

bool CFiles::Exists(const std::string &path)
{
    return GetFileAttributesA(FromStartFolder(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CFiles::IsFolder(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(FromStartFolder(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CFiles::FileName(const std::string &path)
{
    const size_t slash = last_slash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CFiles::Folder(const std::string &path)
{
    const size_t slash = last_slash(path);
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string CFiles::ReplaceExtension(const std::string &path, const std::string &extension)
{
    const size_t slash = last_slash(path);
    const size_t dot = path.rfind('.');
    // A dot counts only after the last slash: a.b\scene has no extension and gets the new one
    // appended.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

bool CFiles::EndsWith(const std::string &name, const std::string &ending)
{
    // The size test comes first because the unsigned subtraction would wrap for a name shorter
    // than the ending.
    return name.size() >= ending.size() && Lower(name.substr(name.size() - ending.size())) == Lower(ending);
}

bool CFiles::SameName(const std::string &a, const std::string &b)
{
    return Lower(a) == Lower(b);
}

std::string CFiles::Lower(std::string name)
{
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::string CFiles::ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return Folder(path);
}

CPartFile::CPartFile(const std::string &path)
    : m_path(path), m_part(CFiles::FromStartFolder(path) + "." + std::to_string(GetCurrentProcessId()) + ".part")
{
    m_file = std::fopen(m_part.c_str(), "wb");
    if (!m_file) throw CHostError("cannot write " + path);
}

CPartFile::~CPartFile()
{
    // Commit clears m_file even when it fails, so this cleans up only a part that was never
    // committed.
    if (!m_file) return;
    std::fclose(m_file);
    DeleteFileA(m_part.c_str());
}

void CPartFile::Write(const char *data, size_t length)
{
    if (std::fwrite(data, 1, length, m_file) != length) throw CHostError("cannot write " + m_path);
}

void CPartFile::Commit()
{
    // Closing writes out what is still buffered, so its result decides whether the data is
    // complete. Clearing m_file before the throw below keeps the destructor from closing it twice.
    const bool written = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || !MoveFileExA(m_part.c_str(), CFiles::FromStartFolder(m_path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(m_part.c_str());
        throw CHostError("cannot write " + m_path);
    }
}
