// Start-up cost: Nightjar's GetDLLInfo with 100 object scripts in its Plugins
// folder (half of them compressed), against plainly loading and running the
// same files with the Lua library in this process. Prints both and their
// ratio.
//
//   scripts/wine-run <build>/nightjar/bench/startup/startup_bench.exe [rounds]
//
// The program writes its Plugins folder beside itself. Each round loads the
// library afresh (it starts once per load) and times only GetDLLInfo.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host_blocks.h"
#include "lauxlib.h"
#include "lualib.h"
#include "msgbox_capture.h"

namespace {

constexpr int kScripts = 100;

std::string Folder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\') + 1);
}

// An object type as a script author writes one: ten methods, a helper, and
// a little work at load time.
std::string Script(int n)
{
    char head[512];
    std::snprintf(head, sizeof head,
                  "-- Object type %d of the start-up benchmark.\n"
                  "local Type = {radius = %d, minor = 0.25, segments = 24}\n"
                  "function Type.getProperties(self) return 'Bench %03d', '%016X' end\n",
                  n, n % 7 + 1, n, 0x1000 + n);
    return std::string(head) + R"(
function Type.getDialog(self, d)
  d:addEditBox(1, "Radius", self.radius, 0, 100, 3)
  d:addEditBox(2, "Minor radius", self.minor, 0, 10, 3)
  d:addEditBox(3, "Segments", self.segments, 3, 360, 0)
  d:addCheckBox(4, "Smooth", self.smooth)
  d:addTexture(5, "Texture", self.texture)
end
function Type.valueChanged(self, id, value)
  if id == 1 then self.radius = value
  elseif id == 2 then self.minor = value
  elseif id == 3 then self.segments = floor(value)
  elseif id == 4 then self.smooth = value
  else self.texture = value end
  self:redraw()
end
function Type.init(self) self.smooth = 1 self.texture = "" end
function Type.destroy(self) end
function Type.load(self, s)
  self.radius = s:readFloat() self.minor = s:readFloat()
  self.segments = s:readInt() self.smooth = s:readInt() self.texture = s:readString()
end
function Type.save(self, s)
  s:writeFloat(self.radius) s:writeFloat(self.minor)
  s:writeInt(self.segments) s:writeInt(self.smooth) s:writeString(self.texture)
end
function Type.getInside(self, x, y, z)
  local d = sqrt(x * x + y * y) - self.radius
  return d * d + z * z < self.minor * self.minor
end
local function ring(w, r, z, n)
  local i = 0
  while i < n do
    local a, b = 2 * PI * i / n, 2 * PI * (i + 1) / n
    w:line(r * cos(a), r * sin(a), z, r * cos(b), r * sin(b), z)
    i = i + 1
  end
end
function Type.wireframe(self, w)
  local k = 0
  while k < self.segments do
    local a = 2 * PI * k / self.segments
    ring(w, self.radius + self.minor * cos(a), self.minor * sin(a), self.segments)
    k = k + 1
  end
end
function Type.toPOV(self, p)
  p:write("torus { " .. self.radius .. ", " .. self.minor .. "\n")
  if strlen(self.texture) > 0 then p:write("  texture { " .. self.texture .. " }\n") end
  p:transforms(self.xforms)
  p:write("}\n")
end
-- A profile table computed when the script loads.
local profile = {}
for i = 1, 64 do profile[i] = math.sin(i / 64 * math.pi) * Type.radius end
Type.profile = profile
)" + "registerClass(Type, 'Bench" + std::to_string(n) + "')\n";
}

void WriteScripts(const std::string &plugins)
{
    CreateDirectoryA(plugins.c_str(), nullptr);
    for (int n = 0; n < kScripts; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "bench%03d.%s", n, n % 2 ? "tamp" : "lua");
        const std::string path = plugins + "\\" + name;
        const std::string text = Script(n);
        if (n % 2) {
            gzFile out = gzopen(path.c_str(), "wb9");
            gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
            gzclose(out);
        } else {
            std::ofstream(path, std::ios::binary) << text;
        }
    }
}

double Now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * count.QuadPart / frequency.QuadPart;
}

// Nightjar: one load of the library, GetDLLInfo timed; -1 if it failed.
double NightjarStartUp()
{
    HMODULE library = LoadLibraryA("nightjar.dll");
    auto info = reinterpret_cast<GetDLLInfoFn>(GetProcAddress(library, "GetDLLInfo"));
    if (!info) return -1;
    PluginInfo *block = nullptr;
    const double start = Now();
    const int32_t result = info(&block);
    const double elapsed = Now() - start;
    FreeLibrary(library);
    return result == 1 ? elapsed : -1;
}

std::string ReadCompressed(const std::string &path)
{
    std::string text;
    gzFile in = gzopen(path.c_str(), "rb");
    char chunk[16384];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) text.append(chunk, n);
    gzclose(in);
    return text;
}

// The same files with the bare Lua library: a state with the base,
// mathematics and string libraries, a registerClass that keeps the
// template, each file loaded (decompressed first) and run.
double PlainLua(const std::vector<std::string> &paths)
{
    const double start = Now();
    lua_State *L = luaL_newstate();
    for (lua_CFunction open : {luaopen_base, luaopen_math, luaopen_string}) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    luaL_dostring(L, "classes = {} function registerClass(t, n) classes[n] = t end");
    int failed = 0;
    for (const std::string &path : paths) {
        int status;
        if (path.compare(path.size() - 5, 5, ".tamp") == 0) {
            const std::string text = ReadCompressed(path);
            status = luaL_loadbuffer(L, text.data(), text.size(), ("@" + path).c_str());
        } else {
            status = luaL_loadfile(L, path.c_str());
        }
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        if (status != 0) {
            if (!failed++) std::fprintf(stderr, "plain Lua: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    const double elapsed = Now() - start;
    lua_close(L);
    return failed ? -1 : elapsed;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string plugins = Folder() + "Plugins";
    WriteScripts(plugins);
    std::vector<std::string> paths;
    for (int n = 0; n < kScripts; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "\\bench%03d.%s", n, n % 2 ? "tamp" : "lua");
        paths.push_back(plugins + name);
    }
    CMessageBoxCapture boxes(true);  // a script error must not block the run

    std::vector<double> nightjar, plain;
    for (int r = 0; r < rounds + 1; r++) {
        const double n = NightjarStartUp();
        const double p = PlainLua(paths);
        if (n < 0 || p < 0) {
            std::fprintf(stderr, "a start-up failed\n");
            return 1;
        }
        if (r > 0) {  // the first round warms the file cache
            nightjar.push_back(n);
            plain.push_back(p);
        }
    }
    if (!boxes.Boxes().empty()) std::fprintf(stderr, "message boxes were shown: the figures are not valid\n");
    const double n = Median(nightjar), p = Median(plain);
    std::printf("start-up with %d scripts (%d compressed), median of %d rounds:\n", kScripts, kScripts / 2, rounds);
    std::printf("  Nightjar GetDLLInfo      %8.2f ms\n", n);
    std::printf("  plain Lua, same files    %8.2f ms\n", p);
    std::printf("  ratio                    %8.2f\n", n / p);
    return 0;
}
