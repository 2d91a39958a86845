// The live editor's figures on the demo scene with the real plug-ins: from a
// script saved to the views redrawn with its change, from a panel edit to the
// render pane's new picture (320 x 240), and the process's memory over 100
// reloads. A benchmark, not a test: it prints figures and checks nothing.
//   scripts/wine-run build/win/plughost/tests/live_bench.exe DIST SCENE SCRIPTS
// DIST: the dist folder (plug-ins); SCENE: the demo scene; SCRIPTS: a scratch
// copy of the dist's Plugins folder, whose torus.lua the benchmark rewrites.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "action_runner.h"
#include "box_report.h"
#include "command_run.h"
#include "editor_window.h"
#include "files.h"
#include "live_editor.h"
#include "msgbox_capture.h"
#include "nightjar_scripts.h"
#include "panel_actions.h"
#include "scene.h"

namespace {

using CClock = std::chrono::steady_clock;

double ms_since(CClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(CClock::now() - start).count();
}

// Lets the window work until done() or the timeout (ms); false on the timeout.
bool pump_until(const std::function<bool()> &done, int timeout)
{
    const auto start = CClock::now();
    MSG message;
    while (!done()) {
        if (ms_since(start) > timeout) return false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

double megabytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: live_bench DIST SCENE SCRIPTS\n");
        return 2;
    }
    const std::string scripts = argv[3], torus = scripts + "\\torus.lua";
    const std::string original = CFiles::Read(torus);
    COptions options;
    options.m_command = "edit";
    options.m_arguments = {argv[2]};
    options.m_plugins = argv[1];
    options.m_scripts = {scripts};
    CNightjarScripts::Use(options.m_scripts);
    CMessageBoxCapture capture(false);
    CBoxReport boxes;
    std::ostringstream out, err;
    CCommandRun run(options, out, err);
    auto scene = run.LoadScene(run.ScenePath());
    CEditorWindow editor(*scene, CFiles::FromStartFolder("live-bench-saved.json"), "demo.json", &run.Plugins());
    editor.m_source = run.ScenePath();
    editor.Select(*scene->FindObject("Ring"));
    editor.Show();
    CLiveEditor &live = editor.StartLive();
    pump_until([] { return false; }, 300);

    // A saved script: the torus's outer ring drawn larger, then as it was.
    std::vector<double> redrawn;
    for (int i = 0; i < 8; ++i) {
        std::string text = original;
        if (i % 2 == 0) text.replace(text.find("R + r)"), 6, "R + 2 * r)");
        const size_t before = live.Reloads();
        const auto start = CClock::now();
        CFiles::Write(torus, text);
        if (!pump_until([&] { return live.Reloads() > before; }, 10000)) break;
        redrawn.push_back(ms_since(start));
        pump_until([] { return false; }, 100);
    }
    CFiles::Write(torus, original);
    if (redrawn.empty())
        std::printf("live: script saved to views redrawn: no reload seen\n");
    else
        std::printf("live: script saved to views redrawn %.0f ms (median of %zu; the fastest %.0f ms, the slowest %.0f ms;"
                    " the watch polls every 50 ms and waits one poll for the file to settle)\n",
                    median(redrawn), redrawn.size(), *std::min_element(redrawn.begin(), redrawn.end()),
                    *std::max_element(redrawn.begin(), redrawn.end()));
    pump_until([&] { return live.Reloads() > 8; }, 500);

    // A panel edit through the real number field, then the render pane's picture.
    if (!live.RenderAvailable()) {
        std::printf("live: panel edit to render pane: no render (%s)\n", live.RenderUnavailable().c_str());
    } else {
        std::vector<double> rendered;
        for (int i = 0; i < 5; ++i) {
            pump_until([&] { return live.PictureCurrent(); }, 20000);
            const size_t before = live.Pictures();
            CActionRunner runner(editor.Panels(), *scene, out, "");
            const auto start = CClock::now();
            runner.Run(CActionParser::ParseAll({"type:Major radius=" + std::to_string(1.1 + 0.1 * i)}));
            if (!pump_until([&] { return live.Pictures() > before && live.PictureCurrent(); }, 20000)) break;
            rendered.push_back(ms_since(start));
        }
        if (rendered.empty())
            std::printf("live: panel edit to render pane: no picture came\n");
        else
            std::printf("live: panel edit to render pane %.0f ms (median of %zu, 320 x 240)\n", median(rendered),
                        rendered.size());
    }

    // 100 reloads in a row.
    live.Reload();
    const double first = megabytes();
    for (int i = 1; i < 100; ++i) live.Reload();
    const double last = megabytes();
    std::printf("live: memory growth over 100 reloads %.1f MB (committed private memory %.1f MB after the first, %.1f MB after "
                "the last)\n",
                last - first, first, last);
    return 0;
}
