// One command's run: its options, where it reports, the plug-ins it loaded
// and the scenes it loads. Each command is a function of the run, listed in
// the command table (commands.cpp); a new command goes into a file of its own.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "options.h"
#include "plugin_library.h"

class CScene;

constexpr size_t LISTED_OBJECTS = 20;  // reports name no more objects than these

class CCommandRun {
public:
    // Resets what the host records and loads the plug-ins (--plugins, else
    // the folder of plughost.exe).
    CCommandRun(const COptions &options, std::ostream &out, std::ostream &err);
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
    CPluginSet m_plugins;
};
