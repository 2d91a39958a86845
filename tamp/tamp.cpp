// tamp: compresses one Lua script into a gzip file with the extension ".tamp",
// which Nightjar loads from its Plugins folder like a plain script.
//
// Usage: tamp filename[.lua]. Every outcome, errors included, exits with 0 and
// is reported on the standard error stream only.
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

namespace {

// Both names live in 1024-byte buffers where the tool is used; the output name
// is the longer one, so it may have at most 1023 characters.
constexpr size_t NAME_LIMIT = 1023;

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        usage();
        return 0;
    }
    const std::string in = input_name(argv[1]);
    const std::string out = in.substr(0, in.size() - 4) + ".tamp";
    if (out.size() > NAME_LIMIT) {
        std::fprintf(stderr, "ERROR: file name %s is too long: the compressed name may have at most %u characters.\n",
                     in.c_str(), static_cast<unsigned>(NAME_LIMIT));
        return 0;
    }

    FILE *src = std::fopen(in.c_str(), "rb");
    if (!src) {
        std::fprintf(stderr, "ERROR: file %s not found.\n", in.c_str());
        return 0;
    }
    gzFile dst = gzopen(out.c_str(), "wb9");
    if (!dst) {
        std::fclose(src);
        std::fprintf(stderr, "ERROR: file %s could not be created.\n", out.c_str());
        return 0;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, src)) > 0)
        gzwrite(dst, buffer, static_cast<unsigned>(got));
    gzclose(dst);
    std::fclose(src);
    return 0;
}
