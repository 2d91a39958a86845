// tamp: compresses one Lua script into a gzip file with the extension ".tamp",
// which Nightjar loads from its Plugins folder like a plain script.
//
// Usage: tamp filename[.lua]. Everything it says goes to the standard error
// stream. Exit status: 0 done (or the usage asked for with --help or -h), 1 an
// error it reported, 2 a wrong command line (the usage follows). An output it
// could not write completely is removed, so that no damaged .tamp file is
// left where Nightjar would run it.
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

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

    FILE *src = std::fopen(in.c_str(), "rb");
    if (!src) {
        std::fprintf(stderr, "ERROR: file %s not found.\n", in.c_str());
        return EXIT_ERROR;
    }
    gzFile dst = gzopen(out.c_str(), "wb9");
    if (!dst) {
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
    if (copied && closed) return EXIT_DONE;
    std::remove(out.c_str());
    if (readFailed)
        std::fprintf(stderr, "ERROR: file %s could not be read.\n", in.c_str());
    else
        std::fprintf(stderr, "ERROR: file %s could not be written.\n", out.c_str());
    return EXIT_ERROR;
}
