// One command's run: its options, where it reports, the plug-ins it loaded
// and the scenes it loads. Each command is a function of the run, listed in
// the command table (commands.cpp); a new command goes into a file of its own.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "plugin_library.h"
#include "pov_export.h"

class CScene;

constexpr size_t LISTED_OBJECTS = 20;  // reports name no more objects than these

class CCommandRun {
public:
    // Resets what the host records and loads the plug-ins (--plugins, else
    // the folder of plughost.exe). unwritten, when given, gets the files the
    // command meant to write and did not (see WillWrite).
    CCommandRun(const COptions &options, std::ostream &out, std::ostream &err,
                std::vector<std::string> *unwritten = nullptr);
    ~CCommandRun();
    CCommandRun(const CCommandRun &) = delete;
    CCommandRun &operator=(const CCommandRun &) = delete;

    const COptions &Options() const { return m_options; }
    std::ostream &Out() { return m_out; }
    const CPluginSet &Plugins() const { return m_plugins; }
    // The set itself, for the editor's live workbench, which reloads libraries of it.
    CPluginSet &Plugins() { return m_plugins; }

    // The scene file, the command's first argument.
    const std::string &ScenePath() const { return m_options.m_arguments.at(0); }
    // Where the command writes: -o, else the scene file with the extension.
    std::string Output(const std::string &extension) const;
    // The export's options of the command line: its source, the picture's shape.
    CExportOptions ExportOptions() const;
    // The command is to write path (returned as given) and calls Wrote when
    // it has; a path left unwritten when the command fails still holds an
    // older file, which no longer shows the scene.
    const std::string &WillWrite(const std::string &path);
    void Wrote(const std::string &path);
    // Says of each unwritten file that exists that it is stale, and since when.
    static void ReportStale(const std::vector<std::string> &unwritten, std::ostream &err);

    // A scene loaded from its file, with the --value settings applied.
    std::unique_ptr<CScene> LoadScene(const std::string &path);
    // The --value settings, through fnValueChanged.
    void ApplyValues(CScene &scene);

    // Warnings about the plug-in folder and about lists left open.
    void WarnFailedLoads();
    void WarnOpenLists();

private:
    const COptions &m_options;
    std::ostream &m_out;
    std::vector<std::string> *m_unwritten;
    CPluginSet m_plugins;
};
