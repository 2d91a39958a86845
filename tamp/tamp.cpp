// tamp: compresses one Lua script into a gzip file with the extension ".tamp",
// which Nightjar loads from its Plugins folder like a plain script.
//
// Usage: tamp filename[.lua]. Everything it says goes to the standard error
// stream. Exit status: 0 done (or the usage asked for with --help or -h), 1 an
// error it reported, 2 a wrong command line (the usage follows). Only a
// regular file is read (a device, a pipe or a folder is refused as not
// found), and an output that is the input itself (a link to it, say) is
// refused. The output is written under a temporary name beside it and takes
// its own name only once it is complete, so that no damaged .tamp file is
// left where Nightjar would run it and a failure leaves an older one as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <zlib.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Both names live in 1024-byte buffers where the tool is used; the output name
// is the longer one, so it may have at most 1023 characters.
constexpr size_t NAME_LIMIT = 1023;

constexpr int EXIT_DONE = 0;
constexpr int EXIT_ERROR = 1;
constexpr int EXIT_USAGE = 2;

void usage()
{
    std::fputs("USAGE: tamp filename[.lua]\n"
               "       this will create a compressed filename.tamp\n"
               "       which can be used with Nightjar.\n",
               stderr);
}

// The argument names the script; ".lua" is appended unless its first
// occurrence ends the name (so x.lua.bak becomes x.lua.bak.lua).
std::string input_name(const char *arg)
{
    std::string name(arg);
    const size_t at = name.find(".lua");
    if (at == std::string::npos || at + 4 != name.size()) name += ".lua";
    return name;
}

// What tamp checks of a file before it opens it.
struct FileFacts {
    bool exists = false;
    bool regular = false;                 // a file on a disk, not a device, pipe or folder
    unsigned long long volume = 0, index = 0;  // the same pair: the same file
    bool SameFile(const FileFacts &other) const
    {
        return exists && other.exists && volume == other.volume && index == other.index;
    }
};

#ifdef _WIN32
FileFacts facts(const std::string &name)
{
    FileFacts facts;
    // No access asked for: a serial port or a pipe is only looked at.
    HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return facts;
    facts.exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        facts.regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        facts.volume = info.dwVolumeSerialNumber;
        facts.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(file);
    return facts;
}

int create_new(const std::string &name)
{
    return _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool replace(const std::string &from, const std::string &to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

int process_id() { return _getpid(); }
#else
FileFacts facts(const std::string &name)
{
    FileFacts facts;
    struct stat info;
    if (stat(name.c_str(), &info) != 0) return facts;
    facts.exists = true;
    facts.regular = S_ISREG(info.st_mode);
    facts.volume = info.st_dev;
    facts.index = info.st_ino;
    return facts;
}

int create_new(const std::string &name) { return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666); }

bool replace(const std::string &from, const std::string &to) { return std::rename(from.c_str(), to.c_str()) == 0; }

int process_id() { return static_cast<int>(getpid()); }
#endif

// A new file beside the output, under a name no other file has: the output's
// name with ".tmp" and a number after it. -1 when none could be made.
int create_temporary(const std::string &out, std::string &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = out + ".tmp" + std::to_string(process_id()) + (attempt ? "-" + std::to_string(attempt) : "");
        const int descriptor = create_new(name);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Copies the input into the gzip stream; false at the first read or write
// that fails, with which one in readFailed.
bool copy(FILE *src, gzFile dst, bool &readFailed)
{
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, src)) > 0)
        if (gzwrite(dst, buffer, static_cast<unsigned>(got)) != static_cast<int>(got)) return readFailed = false;
    readFailed = std::ferror(src) != 0;
    return !readFailed;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage();
        return EXIT_DONE;
    }
    if (argc != 2) {
        usage();
        return EXIT_USAGE;
    }
    const std::string in = input_name(argv[1]);
    const std::string out = in.substr(0, in.size() - 4) + ".tamp";
    if (out.size() > NAME_LIMIT) {
        std::fprintf(stderr, "ERROR: file name %s is too long: the compressed name may have at most %u characters.\n",
                     in.c_str(), static_cast<unsigned>(NAME_LIMIT));
        return EXIT_ERROR;
    }

    const FileFacts input = facts(in);
    FILE *src = input.regular ? std::fopen(in.c_str(), "rb") : nullptr;
    if (!src) {
        std::fprintf(stderr, "ERROR: file %s not found.\n", in.c_str());
        return EXIT_ERROR;
    }
    const FileFacts output = facts(out);
    if (output.SameFile(input)) {
        std::fclose(src);
        std::fprintf(stderr, "ERROR: file %s could not be created: it is the input file %s itself.\n", out.c_str(),
                     in.c_str());
        return EXIT_ERROR;
    }
    std::string temporary;
    const int descriptor = output.exists && !output.regular ? -1 : create_temporary(out, temporary);
    gzFile dst = descriptor >= 0 ? gzdopen(descriptor, "wb9") : nullptr;
    if (!dst) {
        if (descriptor >= 0) close(descriptor), std::remove(temporary.c_str());
        std::fclose(src);
        std::fprintf(stderr, "ERROR: file %s could not be created.\n", out.c_str());
        return EXIT_ERROR;
    }
    bool readFailed = false;
    const bool copied = copy(src, dst, readFailed);
    // The close writes what is left of the compressed data and the trailer:
    // it can fail too (a full disk).
    const bool closed = gzclose(dst) == Z_OK;
    std::fclose(src);
    if (copied && closed && replace(temporary, out)) return EXIT_DONE;
    std::remove(temporary.c_str());
    if (readFailed)
        std::fprintf(stderr, "ERROR: file %s could not be read.\n", in.c_str());
    else
        std::fprintf(stderr, "ERROR: file %s could not be written.\n", out.c_str());
    return EXIT_ERROR;
}
