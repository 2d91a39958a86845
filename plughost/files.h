// Files and paths as plughost uses them: whole files read and written as
// bytes, and Windows paths, whose parts may be divided by either slash and
// whose names compare in any case. A relative path means the folder plughost
// started in, also after a plug-in moved the current folder (the standard
// open-file dialog does).
#pragma once

#include <cstdio>
#include <string>

class CFiles {
public:
    // The whole file; CHostError when it cannot be read.
    static std::string Read(const std::string &path);
    // Replaces the file with data, whole (through a CPartFile); CHostError
    // when that fails.
    static void Write(const std::string &path, const std::string &data);
    static bool Exists(const std::string &path);
    // When the file was last written, in local time ("2027-01-03 19:22:05");
    // empty when there is no such file.
    static std::string WriteTime(const std::string &path);
    static bool IsFolder(const std::string &path);

    // path when it is absolute, else path inside the folder plughost started in.
    static std::string FromStartFolder(const std::string &path);

    // The name after the last slash (the whole path when there is none).
    static std::string FileName(const std::string &path);
    // What comes before the last slash; "." when there is none.
    static std::string Folder(const std::string &path);
    // The path with its extension (if the name has one) replaced.
    static std::string ReplaceExtension(const std::string &path, const std::string &extension);
    // Whether name ends with ending, in any case.
    static bool EndsWith(const std::string &name, const std::string &ending);
    // Whether two names are the same, in any case.
    static bool SameName(const std::string &a, const std::string &b);
    // The name in lower case, for keys that compare in any case.
    static std::string Lower(std::string name);
    // The folder of plughost.exe.
    static std::string ProgramFolder();
};

// A file written piece by piece: the pieces go to PATH.PROCESS.part, which
// becomes PATH only with Commit (a rename, which replaces the old file in one
// step), so that a command that fails half way leaves no half-finished file
// (and the old one, if any, as it was), a reader never finds PATH missing or
// half written, and two programs writing PATH at once never mix their parts.
class CPartFile {
public:
    explicit CPartFile(const std::string &path);  // CHostError when it cannot be made
    ~CPartFile();                                  // removes the part unless committed
    CPartFile(const CPartFile &) = delete;
    CPartFile &operator=(const CPartFile &) = delete;

    void Write(const char *data, size_t length);   // CHostError when that fails
    void Commit();                                 // CHostError when that fails

private:
    std::string m_path, m_part;
    std::FILE *m_file = nullptr;
};
