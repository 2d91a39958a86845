// Figures for the two paths a script's drawing and export spend their time
// in: one Wireframe:line segment (host callback included) and one Pov:write
// piece, each against a bare call of a native function that takes the same
// arguments and does nothing, with the part of it that is the host's own
// calls; then a whole object, the Terrain example at
// its largest grid, redrawn and exported, against as many bare calls as it
// makes line and write calls; and the script's own loops and calls, where
// the time limit's count of steps is paid. Prints figures; asserts nothing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "class.h"
#include "lua_services.h"
#include "msgbox_capture.h"
#include "nightjar.h"
#include "script_classes.h"

#include "terrain_script.h"

namespace {

volatile long g_hostCalls;
volatile long g_lineEnds;

void __stdcall CountSegment(HostId, const double *) { g_hostCalls = g_hostCalls + 1; }
void __stdcall CountPiece(HostId, const char *) { g_hostCalls = g_hostCalls + 1; }
// Also counts the Pov:write calls: each ends its line with one "\n" piece.
void __stdcall CountLine(HostId, const char *text)
{
    g_hostCalls = g_hostCalls + 1;
    if (text[0] == '\n' && text[1] == 0) g_lineEnds = g_lineEnds + 1;
}

int Bare(lua_State *) { return 0; }

// The host's output as the bound instance hands it over: through a pointer,
// so that the calls below cost what a call of the host costs.
OutputFn volatile g_output = CountPiece;

// Where a text piece's time goes: the host's output called as often as
// Pov:write calls it for these arguments (once a piece, once for the line
// end) and nothing else.
int OutputCalls(lua_State *L)
{
    const OutputFn output = g_output;
    for (int calls = lua_gettop(L); calls > 0; calls--) output(nullptr, "");
    return 0;
}

// Where a segment's time goes: the two property reads alone.
int ReadProperties(lua_State *L)
{
    CLS_get_property(L, 1, "addVertexEdge");
    CLS_get_property(L, 1, "objectID");
    return 0;
}

// The loop of n runs of the statement against the global o.
std::string Loop(const std::string &statement, int n)
{
    return "local o = o for i = 1, " + std::to_string(n) + " do " + statement + " end";
}

// Seconds one run of the code takes; a negative figure when it fails.
double RunOnce(const std::string &code)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    LUA_Block block;
    if (LUA_run_buffer(code.data(), code.size(), "=bench") != 0) return -1;
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

constexpr int RUNS = 7;

// Seconds per loop iteration of the statement run against the global o,
// the best of seven runs (the least disturbed by the rest of the machine).
double PerCall(const std::string &statement, int n)
{
    const std::string code = Loop(statement, n);
    double best = 1e300;
    for (int run = 0; run < RUNS; run++) {
        const double seconds = RunOnce(code);
        if (seconds < 0) return 0;
        if (seconds < best) best = seconds;
    }
    return best / n;
}

// Binds the instance to the global o and gives it the bare native (and the
// property reads and the host calls alone) beside its real methods, so that
// all are found the same way.
void Bind(int ref)
{
    lua_State *L = LUA_state;
    CLS_push(ref);
    lua_pushcfunction(L, Bare);
    lua_setfield(L, -2, "bare");
    lua_pushcfunction(L, ReadProperties);
    lua_setfield(L, -2, "properties");
    lua_pushcfunction(L, OutputCalls);
    lua_setfield(L, -2, "outputCalls");
    lua_setglobal(L, "o");
}

// Prints the method's figure beside the bare call's with the same arguments,
// each the best of seven runs taken in turns, so that a busy moment of the
// machine weighs on both alike; returns the method's seconds per piece.
double Compare(const char *what, const char *method, const char *arguments, int pieces, int n)
{
    const std::string method_code = Loop(std::string("o:") + method + "(" + arguments + ")", n);
    const std::string bare_code = Loop(std::string("o:bare(") + arguments + ")", n);
    double real = 1e300, bare = 1e300;
    for (int run = 0; run < RUNS; run++) {
        const double r = RunOnce(method_code), b = RunOnce(bare_code);
        if (r < 0 || b < 0) return 0;
        if (r < real) real = r;
        if (b < bare) bare = b;
    }
    real /= static_cast<double>(n) * pieces;
    bare /= static_cast<double>(n) * pieces;
    std::printf("%-34s %8.1f ns   bare call %8.1f ns   ratio %.2f\n", what, real * 1e9, bare * 1e9,
                real / bare);
    return real;
}

// Seconds one call of the object's method takes with the bound instance as
// its argument, the best of seven runs.
double PerOperation(int object, const char *method, const CLS_Bound &auxiliary)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double best = 1e300;
    for (int run = 0; run < RUNS; run++) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        CLS_push(auxiliary.Ref());
        if (CLS_call_method(object, method, 1, 0) != 0) return 0;
        QueryPerformanceCounter(&end);
        const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (seconds < best) best = seconds;
    }
    return best;
}

// One whole operation of the object against calls native calls of the bare
// function with the arguments a typical one of them has.
void CompareWhole(const char *what, double seconds, long calls, const char *arguments)
{
    const double bare = PerCall(std::string("o:bare(") + arguments + ")", 100000) * static_cast<double>(calls);
    std::printf("%-34s %8.2f ms   %6ld bare calls %6.2f ms   ratio %.2f\n", what, seconds * 1e3, calls,
                bare * 1e3, seconds / bare);
}

// The Terrain example with the largest grid its panel allows, redrawn and
// exported as the host would ask (the bridge's own work around the script
// call aside).
void WholeTerrain()
{
    if (LUA_run_buffer(terrain_script, sizeof terrain_script - 1, "=terrain.lua") != 0) return;
    ClassEntry *entry = CLS_get_class("Terrain");
    if (!entry) return;
    const int terrain = CLS_instantiate(entry);
    {
        LUA_Block block;
        const char *setup = "local t = ... t.cells = 64 "
                            "t.xforms = {scale = {x = 1, y = 1, z = 1}, rotate = {x = 0, y = 0, z = 0}, "
                            "translate = {x = 0, y = 0, z = 0}}";
        luaL_loadbuffer(LUA_state, setup, std::strlen(setup), "=bench");
        CLS_push(terrain);
        LUA_call(1, 0);
    }
    {
        const CLS_Bound wireframe = WRF_wireframe(CountSegment, nullptr);
        Bind(wireframe.Ref());
        const long before = g_hostCalls;
        const double seconds = PerOperation(terrain, "wireframe", wireframe);
        CompareWhole("Terrain 64x64, one redraw", seconds, (g_hostCalls - before) / RUNS, "0, 0.5, 1, 2, 3.25, 4");
    }
    {
        const CLS_Bound pov = POV_pov(CountLine, nullptr);
        Bind(pov.Ref());
        const long before = g_lineEnds;
        const double seconds = PerOperation(terrain, "toPOV", pov);
        CompareWhole("Terrain 64x64, one export", seconds, (g_lineEnds - before) / RUNS,
                     "'triangle { <', 0.5, ',', 0.25, ',', 0.125, '>,<', 0.5, ',', 0.25, ',', 0.125, "
                     "'>,<', 0.5, ',', 0.25, ',', 0.125, '> }'");
    }
    CLS_destroy(terrain);
}

}  // namespace

int main()
{
    CMessageBoxCapture boxes(true);
    if (!NJR_open_script_state()) return 1;

    const int n = 1000000;
    {
    const CLS_Bound wireframe = WRF_wireframe(CountSegment, nullptr);
    Bind(wireframe.Ref());
    Compare("Wireframe:line, per segment", "line", "0, 0.5, 1, 2, 3.25, 4", 1, n);
    Compare("Wireframe:line(), defaults", "line", "", 1, n);
    Compare("  the two property reads alone", "properties", "0, 0.5, 1, 2, 3.25, 4", 1, n);
    }

    {
    const CLS_Bound pov = POV_pov(CountPiece, nullptr);
    Bind(pov.Ref());
    const double text =
        Compare("Pov:write, per text piece", "write", "'a', 'bc', 'def', 'g', 'hi', 'jkl', 'm', 'n'", 8, n / 4);
    const double calls =
        Compare("  its host calls alone", "outputCalls", "'a', 'bc', 'def', 'g', 'hi', 'jkl', 'm', 'n'", 8, n / 4);
    std::printf("  a text piece beyond its host call %8.1f ns\n", (text - calls) * 1e9);
    const double number = Compare("Pov:write, per number piece", "write", "1, 0.5, 2.25, -3, 4, 1e-3, 7, 100", 8, n / 4);
    std::printf("  a number piece against a text piece             ratio %.2f\n", number / text);
    Compare("Pov:write, one piece and line end", "write", "'sphere'", 1, n);
    }

    // The script's own work, where the time limit's count of steps (every
    // jump back and every call) is paid.
    const double loop = PerCall("local x = i", 10 * n);
    const double call = PerCall("o.bare()", n);
    lua_pushcfunction(LUA_state, Bare);
    lua_setglobal(LUA_state, "bare");
    LUA_run_buffer("function f(a) return a end", 26, "=bench");
    const double scriptCall = PerCall("f(i)", n);
    std::printf("%-34s %8.1f ns\n", "a loop round of the script", loop * 1e9);
    std::printf("%-34s %8.1f ns\n", "a call of a native", call * 1e9);
    std::printf("%-34s %8.1f ns\n", "a call of a script function", scriptCall * 1e9);

    WholeTerrain();

    std::printf("host calls made: %ld\n", g_hostCalls);
    return boxes.Boxes().empty() ? 0 : 1;
}
