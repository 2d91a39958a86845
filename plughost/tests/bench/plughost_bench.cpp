// Load, export and save times for scenes of 1,000 and 10,000 objects of the
// test plug-in, to show that they grow in proportion to the scene (a ratio
// near 10). A benchmark, not a test: it prints figures and checks nothing.
//   scripts/wine-run build/win/plughost/tests/plughost_bench.exe
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "host_services.h"
#include "plugin_library.h"
#include "pov_export.h"
#include "scene.h"
#include "scene_file.h"

namespace {

// Times four stages on one generated scene: loading its text, exporting it, saving it and
// destroying it. The text is built before the clock starts, and one clock is handed from stage to
// stage, so each interval begins where the last ended. The plug-in's log is switched off before
// the plug-in set is loaded, and a first run is thrown away before two sizes are compared.
std::string folder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string exe = path;
    return exe.substr(0, exe.find_last_of("\\/")) + "\\plugins";
}

// Boxes and unions in a row, every tenth declared, all textured.
std::string scene_text(int objects)
{
    const std::vector<uint8_t> data = {1, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    // Encoded once, outside the loop, because each object carries the same block. Having data, the
    // objects are loaded rather than newly initialised.
    const std::string stored = CSceneFile::Encode(data);
    std::string text = R"({ "textures": [ { "name": "Grey", "pov": "pigment { color rgb 0.7 }" } ], "objects": [)";
    // Object 0 is a declared TestBox at x 0, object 1 an undeclared TestUnion at x 2. Multiples of
    // ten are even, so the declared objects are all boxes.
    for (int i = 0; i < objects; ++i)
        text += std::string(i ? "," : "") + "\n{ \"type\": \"" + (i % 2 ? "TestUnion" : "TestBox") +
                "\", \"translate\": [" + std::to_string(2 * i) + ", 0, 0], \"texture\": \"Grey\"" +
                (i % 10 ? "" : ", \"declare\": true") + ", \"data\": \"" + stored + "\" }";
    return text + "\n] }\n";
}

// Moves start to the moment just read, so the next call measures from there without a gap.
double since(std::chrono::steady_clock::time_point &start)
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

// Times in milliseconds.
struct Figures {
    double load, exported, save, remove;
};

Figures measure(const CPluginSet &plugins, int objects)
{
    const std::string text = scene_text(objects);
    Figures f;
    auto clock = std::chrono::steady_clock::now();
    {
        CScene scene(plugins);
        CSceneFile::Load(text, "bench", scene);
        f.load = since(clock);
        const std::string pov = CPovExporter::Export(scene, CExportOptions());
        f.exported = since(clock);
        const std::string saved = CSceneFile::Save(scene);
        f.save = since(clock);
    }
    // The scene died at the closing brace, so this is its teardown. It includes freeing pov and
    // saved, which belong to the same block, but not text.
    f.remove = since(clock);
    std::printf("%6d objects: load %8.1f ms   export %8.1f ms   save %8.1f ms   remove %8.1f ms"
                "   (per object: %5.1f, %5.1f, %5.1f, %5.1f us)\n",
                objects, f.load, f.exported, f.save, f.remove, 1000 * f.load / objects, 1000 * f.exported / objects,
                1000 * f.save / objects, 1000 * f.remove / objects);
    return f;
}

}  // namespace

int main()
{
    const std::string plugins_folder = folder();
    HMODULE plugin = LoadLibraryA((plugins_folder + "\\testplugin.dll").c_str());
    auto logging = reinterpret_cast<void(__cdecl *)(int)>(GetProcAddress(plugin, "TP_SetLogging"));
    if (!logging) {
        std::fprintf(stderr, "plughost_bench: no test plug-in in %s\n", plugins_folder.c_str());
        return 1;
    }
    logging(0);
    CPluginSet plugins;
    plugins.LoadFolder(plugins_folder, g_host);
    measure(plugins, 1000);  // warms the allocator and the caches
    const Figures small = measure(plugins, 1000);
    const Figures large = measure(plugins, 10000);
    std::printf("10,000 against 1,000 objects: load x%.1f, export x%.1f, save x%.1f, remove x%.1f"
                " (linear: about x10)\n",
                large.load / small.load, large.exported / small.exported, large.save / small.save,
                large.remove / small.remove);
    return 0;
}
