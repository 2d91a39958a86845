// Reloading the plug-ins that read scripts (Nightjar) while a scene stays
// open: every object of theirs is saved and held as a kept object (its
// stored data, transforms, name and place in the list unchanged), the
// libraries are unloaded and loaded again in the same process (reading the
// scripts anew), and each kept object whose type the scripts register again
// is made again from its stored data. Objects whose type is gone stay kept
// (live_kept.h) until a later reload brings the type back.
#pragma once

#include <string>
#include <vector>

class CBlockServices;
class CPluginSet;
class CScene;

struct CReloadOutcome {
    size_t m_remade = 0;  // objects made again from their stored data
    size_t m_kept = 0;    // objects left without their type
    // What went wrong: a library that did not load again, an object that
    // could not be made again, a script that failed (file and message).
    std::vector<std::string> m_problems;
};

class CLiveReload {
public:
    // The libraries of the set that read scripts are the ones reloaded.
    CLiveReload(CScene &scene, CPluginSet &plugins, const CBlockServices &services);

    // The files and folders whose change calls for a reload: the scripts
    // Nightjar was told to read (--scripts), else the Plugins folder beside
    // plughost.exe; empty when no library reads scripts.
    std::vector<std::string> ScriptPaths() const;

    CReloadOutcome Reload();
    size_t Reloads() const { return m_reloads; }

private:
    void KeepObjects(CReloadOutcome &outcome);
    void LoadLibraries(CReloadOutcome &outcome);
    void RemakeObjects(CReloadOutcome &outcome);

    CScene &m_scene;
    CPluginSet &m_plugins;
    const CBlockServices &m_services;
    std::vector<std::string> m_paths;  // the libraries that read scripts
    size_t m_reloads = 0;
};
