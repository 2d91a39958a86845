// The fuzz command. For each object type, the stored data of a new object
// (fnInit, then fnGetStreamSize and fnSave) is the seed; each case mutates it
// (bit flips, bytes set, cuts, extensions, insertions, deletions, huge and
// negative lengths, NaN, infinities and other doubles written over it,
// splices of another type's data) with a generator whose state comes from
// the seed, the type and the case's number alone, so that any case can be
// made again. Each case then runs, in one scene of its own:
//
//   load      fnLoad of the damaged data
//   save      fnGetStreamSize and fnSave: must agree, must not grow beyond
//             the damaged data plus a new object's data
//   views     the wireframe and the mesh, and getInside at their centre
//   export    the scene as POV-Ray text (to nowhere), the camera framing
//             what the views collected
//   again     a second object loads what was saved: it must read exactly
//             those bytes, and save exactly them again
//
// Wrong: any warning but "read past the end" and "read only" on the first
// load (on the second, none at all), a message box, a save refused, data
// that grew, a second save that differs. A request plughost refused by its
// limits (callback_guard.h) is counted apart. A crash is caught by plughost's
// crash handler, which calls NoteCrash; a case that runs longer than
// HANG_SECONDS is a hang: the watchdog writes the case and ends the process.
// Either way the case is left as FOLDER/TYPE-SEED-CASE.json, a scene whose
// `plughost roundtrip` repeats it, and the run can go on with --from.
#include "fuzz_command.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "box_report.h"
#include "command_run.h"
#include "files.h"
#include "host_error.h"
#include "host_log.h"
#include "msgbox_capture.h"
#include "pov_export.h"
#include "scene.h"
#include "scene_file.h"
#include "geometry.h"

namespace {

constexpr DWORD HANG_SECONDS = 60;  // six times the script time limit of one call

// splitmix64: small, fast and good enough to pick mutations.
class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1; 0 when n is 0.
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }

private:
    uint64_t m_state;
};

uint64_t hash_text(const std::string &text)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

using Bytes = std::vector<uint8_t>;

void put(Bytes &data, size_t at, const void *value, size_t size)
{
    if (data.size() < size) return;
    at = std::min(at, data.size() - size);
    std::memcpy(data.data() + at, value, size);
}

const int32_t kLengths[] = {-1, -2, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                            0, 1, 255, 65536, 16 * 1024 * 1024, 16 * 1024 * 1024 + 1, 16 * 1024 * 1024 - 1,
                            0x10000000, 1000000};

double special_double(size_t i)
{
    uint64_t signalling = 0x7FF0000000000001ull, payload = 0xFFF8DEADBEEF0001ull;
    double s, p;
    std::memcpy(&s, &signalling, 8);
    std::memcpy(&p, &payload, 8);
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), s, p,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), 1e300, -1e300, 1e-300, -0.0, 0.0,
                             2147483648.0, -2147483649.0, 1e9, 4294967296.0};
    return values[i % (sizeof values / sizeof values[0])];
}

// One mutation of data; others are other types' seeds, for splices.
void mutate(Bytes &data, CRandom &random, const std::vector<Bytes> &others)
{
    const size_t size = data.size();
    switch (random.Below(10)) {
    case 0:  // bit flips
        for (size_t n = 1 + random.Below(4); n-- && size;) data[random.Below(size)] ^= uint8_t(1u << random.Below(8));
        break;
    case 1: {  // a byte set
        static const uint8_t bytes[] = {0, 0xFF, 0x7F, 0x80, 1};
        if (size) data[random.Below(size)] = random.Below(2) ? bytes[random.Below(5)] : uint8_t(random.Next());
        break;
    }
    case 2:  // cut
        data.resize(random.Below(size + 1));
        break;
    case 3: {  // extension: zeros or noise
        const size_t n = 1 + random.Below(64);
        const bool zeros = random.Below(2);
        for (size_t i = 0; i < n; ++i) data.push_back(zeros ? 0 : uint8_t(random.Next()));
        break;
    }
    case 4:
    case 5: {  // a length: huge, negative, just past the data
        int32_t length = kLengths[random.Below(sizeof kLengths / sizeof kLengths[0])];
        if (random.Below(3) == 0) length = static_cast<int32_t>(size + random.Below(16));
        put(data, random.Below(size + 1), &length, 4);
        break;
    }
    case 6: {  // a double: NaN (signalling too), infinities, extremes
        const double value = special_double(random.Next());
        put(data, random.Below(size + 1), &value, 8);
        break;
    }
    case 7: {  // splice: a piece of another type's data put in or over
        const Bytes &other = others[random.Below(others.size())];
        if (other.empty()) break;
        const size_t from = random.Below(other.size()), n = 1 + random.Below(other.size() - from);
        const size_t at = random.Below(size + 1);
        if (random.Below(2)) {
            data.insert(data.begin() + at, other.begin() + from, other.begin() + from + n);
        } else {
            data.resize(std::max(size, at + n));
            std::copy(other.begin() + from, other.begin() + from + n, data.begin() + at);
        }
        break;
    }
    case 8: {  // insertion of noise
        const size_t at = random.Below(size + 1), n = 1 + random.Below(16);
        for (size_t i = 0; i < n; ++i) data.insert(data.begin() + at, uint8_t(random.Next()));
        break;
    }
    default: {  // deletion of a range
        if (!size) break;
        const size_t at = random.Below(size), n = 1 + random.Below(std::min<size_t>(size - at, 16));
        data.erase(data.begin() + at, data.begin() + at + n);
        break;
    }
    }
}

class CDiscard : public CExportSink {
public:
    void Write(const char *, size_t) override {}
};

enum Stage { STAGE_LOAD, STAGE_SAVE, STAGE_VIEWS, STAGE_EXPORT, STAGE_AGAIN, STAGE_COUNT };

struct CTally {
    size_t m_cases = 0, m_wrong = 0, m_refused = 0;
    size_t m_pastEnd = 0, m_unread = 0, m_changed = 0;
    DWORD m_slowest = 0;
    int64_t m_ticks[STAGE_COUNT] = {};  // performance-counter ticks spent in each stage
};

int64_t now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// The case in progress, for the crash handler and the watchdog: the scene
// text that repeats it and the file it goes to, made before the case runs.
struct CCaseNote {
    std::string m_folder;  // as the system finds it
    std::string m_path;    // as the user gave it
    std::string m_file;    // as the system finds it
    std::string m_scene;
    std::string m_line;  // what is said about it
    std::atomic<bool> m_running{false};
    std::atomic<DWORD> m_started{0};
    // The run so far, told when it ends early.
    std::ostream *m_out = nullptr;
    const CTally *m_tally = nullptr;
    std::string m_type;
    uint64_t m_seed = 0;
    size_t m_from = 0;
    DWORD m_runStarted = 0;
};
CCaseNote g_case;

void write_note(const char *what) noexcept
{
    if (!g_case.m_running) return;
    CreateDirectoryA(g_case.m_folder.c_str(), nullptr);
    HANDLE file = CreateFileA(g_case.m_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, g_case.m_scene.data(), static_cast<DWORD>(g_case.m_scene.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::fprintf(stderr, "plughost: fuzz: %s %s; the case is in %s\n", what, g_case.m_line.c_str(),
                 g_case.m_path.c_str());
    std::fflush(stderr);
    // The cases done before it, in the words of the run's last line, so that
    // a script going on after the case can add them up.
    if (!g_case.m_out || !g_case.m_tally) return;
    g_case.m_out->flush();
    const CTally &tally = *g_case.m_tally;
    std::printf("fuzz: %s: %lu objects (seed %llu, from case %lu; case %lu ended the run), 0 crashes, "
                "0 hangs, %lu wrong, %lu refused by plughost's limits; %.3f s, stopped\n",
                g_case.m_type.c_str(), static_cast<unsigned long>(tally.m_cases),
                static_cast<unsigned long long>(g_case.m_seed), static_cast<unsigned long>(g_case.m_from),
                static_cast<unsigned long>(g_case.m_from + tally.m_cases), static_cast<unsigned long>(tally.m_wrong),
                static_cast<unsigned long>(tally.m_refused), (GetTickCount() - g_case.m_runStarted) / 1000.0);
    std::fflush(stdout);
}

DWORD WINAPI watch(void *)
{
    for (;;) {
        Sleep(1000);
        if (g_case.m_running && GetTickCount() - g_case.m_started > HANG_SECONDS * 1000) {
            write_note("hang (no end after 60 s) in");
            TerminateProcess(GetCurrentProcess(), 4);
        }
    }
}

bool expected_first_warning(const std::string &warning)
{
    return warning.find("read past the end of its stored data") != std::string::npos ||
           warning.find(" read only ") != std::string::npos;
}

class CFuzzer {
public:
    CFuzzer(CCommandRun &run, const std::string &folder) : m_run(run), m_folder(folder)
    {
        g_case.m_folder = CFiles::FromStartFolder(folder);
    }

    // The seed of each type: a new object's stored data.
    Bytes Seed(const CObjectType &type)
    {
        CScene scene(m_run.Plugins());
        CSceneObject &object = scene.AddObject(type, CSceneObject());
        scene.InitObject(object);
        return scene.SaveObject(object);
    }

    void Type(const CObjectType &type, const Bytes &seed, const std::vector<Bytes> &seeds, uint64_t seedNumber,
              size_t from, size_t count, CTally &tally)
    {
        const uint64_t base = hash_text(type.m_name) ^ (seedNumber * 0x9E3779B97F4A7C15ull);
        g_case.m_out = &m_run.Out();
        g_case.m_tally = &tally;
        g_case.m_type = type.m_name;
        g_case.m_seed = seedNumber;
        g_case.m_from = from;
        g_case.m_runStarted = GetTickCount();
        for (size_t i = from; i < from + count; ++i) {
            CRandom random(base + i);
            Bytes data = seed;
            for (size_t n = 1 + random.Below(4); n--;) mutate(data, random, seeds);
            Case(type, seed, data, seedNumber, i, tally);
        }
    }

private:
    std::string CaseFile(const CObjectType &type, uint64_t seedNumber, size_t index) const
    {
        std::string name = type.m_name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        const char slash = m_folder.find('\\') == std::string::npos && m_folder.find('/') != std::string::npos ? '/' : '\\';
        return m_folder + slash + name + "-" + std::to_string(seedNumber) + "-" + std::to_string(index) + ".json";
    }

    void Case(const CObjectType &type, const Bytes &seed, const Bytes &data, uint64_t seedNumber, size_t index,
              CTally &tally)
    {
        g_case.m_path = CaseFile(type, seedNumber, index);
        g_case.m_file = CFiles::FromStartFolder(g_case.m_path);
        g_case.m_scene = "{ \"objects\": [ { \"type\": \"" + type.m_name + "\", \"data\": \"" + CSceneFile::Encode(data) +
                         "\" } ] }\n";
        g_case.m_line = type.m_name + " case " + std::to_string(index) + " (seed " + std::to_string(seedNumber) + ")";
        g_case.m_started = GetTickCount();
        g_case.m_running = true;
        std::string wrong;
        bool refused = false;
        try {
            wrong = Run(type, seed, data, tally);
        } catch (const CHostError &error) {
            refused = true;
            m_lastRefusal = error.what();
        }
        g_case.m_running = false;
        tally.m_slowest = std::max<DWORD>(tally.m_slowest, GetTickCount() - g_case.m_started);
        ++tally.m_cases;
        if (CMessageBoxCapture *capture = CMessageBoxCapture::Active()) {
            const auto boxes = capture->Take();
            if (!boxes.empty() && wrong.empty())
                wrong = "a message box: " + boxes[0].caption + ": " + boxes[0].text;
        }
        if (refused) ++tally.m_refused;
        if (wrong.empty()) return;
        ++tally.m_wrong;
        CreateDirectoryA(g_case.m_folder.c_str(), nullptr);
        CFiles::Write(g_case.m_path, g_case.m_scene);
        if (tally.m_wrong <= 20) m_run.Out() << "  wrong: " << g_case.m_line << ": " << wrong << " (" << g_case.m_path << ")\n";
    }

    // "" when the case holds up, else what went wrong. CHostError when plughost refused it.
    std::string Run(const CObjectType &type, const Bytes &seed, const Bytes &data, CTally &tally)
    {
        g_log.Reset();
        const int errors = CBoxReport::ScriptErrors();
        int64_t mark = now();
        const auto stage = [&](Stage done) {
            const int64_t t = now();
            tally.m_ticks[done] += t - mark;
            mark = t;
        };
        CScene scene(m_run.Plugins());
        CSceneObject &object = scene.AddObject(type, CSceneObject());
        scene.LoadObject(object, data);
        stage(STAGE_LOAD);
        for (const std::string &warning : g_log.m_warnings) {
            if (!expected_first_warning(warning)) return "on load: " + warning;
            (warning.find("past the end") != std::string::npos ? tally.m_pastEnd : tally.m_unread)++;
        }
        Bytes saved;
        try {
            saved = scene.SaveObject(object);
        } catch (const CHostError &error) {
            return std::string("the save was refused: ") + error.what();
        }
        if (saved.size() > data.size() + seed.size())
            return "the saved data grew from " + std::to_string(data.size()) + " to " + std::to_string(saved.size()) +
                   " bytes";
        if (saved != data) ++tally.m_changed;
        stage(STAGE_SAVE);
        // The views first: the export frames what they collected, so that
        // the wireframe is drawn once a case.
        const std::vector<CObjectGeometry> geometry{CGeometry::Collect(object, true)};
        const CBox drawn = CGeometry::Extent(geometry);
        CGeometry::Inside(object, drawn.Center());
        stage(STAGE_VIEWS);
        CDiscard nowhere;
        CExportOptions framed;
        framed.m_drawn = &drawn;
        CPovExporter::Export(scene, framed, nowhere);
        stage(STAGE_EXPORT);
        for (const std::string &warning : g_log.m_warnings)
            if (!expected_first_warning(warning)) return "during save, views or export: " + warning;
        g_log.Reset();
        CSceneObject &again = scene.AddObject(type, CSceneObject());
        scene.LoadObject(again, saved);
        if (!g_log.m_warnings.empty()) return "loading the saved data again: " + g_log.m_warnings[0];
        const Bytes second = scene.SaveObject(again);
        if (second != saved)
            return "the saved data changed on the second round (" + std::to_string(saved.size()) + " then " +
                   std::to_string(second.size()) + " bytes)";
        stage(STAGE_AGAIN);
        if (!g_log.m_warnings.empty()) return "after loading: " + g_log.m_warnings[0];
        if (CBoxReport::ScriptErrors() != errors) return "a script error: " + CBoxReport::FirstError();
        return "";
    }

    CCommandRun &m_run;
    std::string m_folder;

public:
    std::string m_lastRefusal;
};

std::string thousands(double n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", n);
    std::string digits = text, out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

void CFuzzCommand::NoteCrash() noexcept
{
    write_note("crash in");
}

int CFuzzCommand::Command(CCommandRun &run)
{
    const COptions &options = run.Options();
    const size_t count = options.m_count ? static_cast<size_t>(options.m_count) : 1000;
    const std::string folder = options.m_output.empty() ? "fuzz-cases" : options.m_output;
    std::vector<const CObjectType *> types;
    for (const std::string &name : options.m_arguments) types.push_back(&run.Plugins().FindType(name, ""));
    if (types.empty())
        for (const CObjectType *type : run.Plugins().Types())
            if (type->m_block->fnLoad && type->m_block->fnSave) types.push_back(type);
    CFuzzer fuzzer(run, folder);
    std::vector<Bytes> seeds;
    std::vector<const CObjectType *> usable;
    for (const CObjectType *type : types) {
        try {
            seeds.push_back(fuzzer.Seed(*type));
            usable.push_back(type);
        } catch (const CHostError &error) {
            run.Out() << "fuzz: " << type->m_name << ": no seed (" << error.what() << "); left out\n";
        }
    }
    if (usable.empty()) throw CHostError("fuzz: no object type to fuzz");
    std::ostream *const err = g_log.m_err;
    g_log.m_err = nullptr;  // warnings are the oracle's, not the user's
    static const bool watching = (CloseHandle(CreateThread(nullptr, 0, watch, nullptr, 0, nullptr)), true);
    (void)watching;
    size_t wrong = 0;
    for (size_t t = 0; t < usable.size(); ++t) {
        CTally tally;
        const DWORD start = GetTickCount();
        fuzzer.Type(*usable[t], seeds[t], seeds, options.m_seed, options.m_from, count, tally);
        const double seconds = std::max<DWORD>(GetTickCount() - start, 1) / 1000.0;
        const double rate = tally.m_cases / seconds;
        run.Out() << "fuzz: " << usable[t]->m_name << ": " << tally.m_cases << " objects (seed " << options.m_seed
                  << ", cases " << options.m_from << " to " << options.m_from + count - 1 << "), 0 crashes, 0 hangs, "
                  << tally.m_wrong << " wrong, " << tally.m_refused << " refused by plughost's limits; "
                  << tally.m_pastEnd << " read past their data, " << tally.m_unread << " left data unread, "
                  << tally.m_changed << " saved other bytes than they were given; slowest " << tally.m_slowest
                  << " ms; " << seconds << " s, " << thousands(rate) << " objects/s (1,000,000 in "
                  << thousands(1e6 / rate / 60) << " min)\n";
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        static const char *const stages[STAGE_COUNT] = {"load", "save", "views", "export", "load and save again"};
        run.Out() << "  time per object:";
        for (int k = 0; k < STAGE_COUNT; ++k) {
            char text[64];
            std::snprintf(text, sizeof text, " %s %.0f us%s", stages[k],
                          1e6 * tally.m_ticks[k] / frequency.QuadPart / std::max<size_t>(tally.m_cases, 1),
                          k + 1 < STAGE_COUNT ? "," : "\n");
            run.Out() << text;
        }
        if (tally.m_refused && !fuzzer.m_lastRefusal.empty()) run.Out() << "  last refusal: " << fuzzer.m_lastRefusal << "\n";
        wrong += tally.m_wrong;
    }
    g_log.m_err = err;
    g_log.Reset();
    return wrong ? 1 : 0;
}
