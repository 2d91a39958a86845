// Reloading script-reading plug-ins under an open scene.
#include "live_reload.h"

#include <algorithm>

#include "files.h"
#include "live_kept.h"
#include "nightjar_scripts.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

// Compares paths, not library objects, because a reload replaces those objects. A type with no
// library does not match.
bool reads_scripts(const std::vector<std::string> &paths, const CObjectType &type)
{
    return type.m_library && std::find(paths.begin(), paths.end(), type.m_library->Path()) != paths.end();
}

// The type of the plug-ins that a kept object's stands for: of its name and,
// when several share the name, of its identifier.
const CObjectType *type_for(const CPluginSet &plugins, const CObjectType &kept)
{
    const CObjectType *named = nullptr;
    size_t count = 0;
    for (const CObjectType *type : plugins.Types()) {
        if (type->m_name != kept.m_name) continue;
        // The same name and identifier settle it at once, whatever else shares the name.
        if (type->IdText() == kept.IdText()) return type;
        named = type;
        ++count;
    }
    // A single type of the name is taken even if its identifier changed. With two of the name and
    // neither identifier matching, the choice would be a guess, so the object stays kept.
    return count == 1 ? named : nullptr;
}

}  // namespace

CLiveReload::CLiveReload(CScene &scene, CPluginSet &plugins, const CBlockServices &services)
    : m_scene(scene), m_plugins(plugins), m_services(services)
{
    // The paths are gathered once and remembered, so a library that fails to load in one reload is
    // tried again in the next.
    for (const auto &library : m_plugins.m_libraries)
        if (CNightjarScripts::Reports(*library)) m_paths.push_back(library->Path());
}

// No script-reading library gives an empty list; otherwise the scripts in use come first and the
// default folder is the fallback.
std::vector<std::string> CLiveReload::ScriptPaths() const
{
    if (m_paths.empty()) return {};
    if (!CNightjarScripts::Used().empty()) return CNightjarScripts::Used();
    return {CNightjarScripts::DefaultFolder()};
}

// The order matters: objects must be off their types before the libraries holding those types'
// code are unloaded, and they can be made again only once the libraries are back.
CReloadOutcome CLiveReload::Reload()
{
    CReloadOutcome outcome;
    KeepObjects(outcome);
    LoadLibraries(outcome);
    RemakeObjects(outcome);
    ++m_reloads;
    return outcome;
}

// Every object of a library about to be unloaded becomes a kept object with
// the data it saves now (the panel's edits included). One whose save fails
// keeps the data it was last loaded from.
void CLiveReload::KeepObjects(CReloadOutcome &outcome)
{
    for (const auto &object : m_scene.Objects()) {
        if (!reads_scripts(m_paths, *object->m_type)) continue;
        // Starts as the data last loaded; the assignment below happens only if the save succeeds,
        // so a throw leaves this fallback in place.
        std::vector<uint8_t> data = object->m_stored;
        try {
            data = m_scene.SaveObject(*object);
        } catch (const std::exception &error) {
            outcome.m_problems.push_back(std::string(error.what()) + "; its data as last loaded is kept");
        }
        m_scene.Remake(*object, CKeptTypes::For(*object->m_type));
        CKeptTypes::Hold(*object, data);
    }
}

void CLiveReload::LoadLibraries(CReloadOutcome &outcome)
{
    auto &libraries = m_plugins.m_libraries;
    for (const std::string &path : m_paths) {
        const auto found = std::find_if(libraries.begin(), libraries.end(),
                                        [&](const std::unique_ptr<CPluginLibrary> &l) { return l->Path() == path; });
        // Keeps the library's place in the order: with A, N, B, N is taken out at 1 and put back
        // at 1. If N fails to load, A, B remain, and a later reload that succeeds adds N at the
        // end.
        size_t place = libraries.size();
        if (found != libraries.end()) {
            place = static_cast<size_t>(found - libraries.begin());
            libraries.erase(found);  // unloaded before it is loaded again, so that its state starts afresh
        }
        auto library = std::make_unique<CPluginLibrary>(path);
        std::string reason;
        if (!library->Load(m_services, reason)) {
            outcome.m_problems.push_back(CFiles::FileName(path) + " " + reason);
            // The library stays out of the set, so its objects find no type in RemakeObjects and
            // remain kept.
            continue;
        }
        // A failed script is only reported; the library still joins the set with the types it did
        // register.
        for (const CScriptRecord &script : CNightjarScripts::Report(*library).m_scripts)
            if (script.m_outcome == "error") outcome.m_problems.push_back("script " + script.m_path + ": " + script.m_message);
        libraries.insert(libraries.begin() + static_cast<std::ptrdiff_t>(place), std::move(library));
    }
}

void CLiveReload::RemakeObjects(CReloadOutcome &outcome)
{
    for (const auto &object : m_scene.Objects()) {
        if (!CKeptTypes::IsKept(*object->m_type)) continue;
        const CObjectType &kept = *object->m_type;
        const CObjectType *type = type_for(m_plugins, kept);
        if (!type) {
            ++outcome.m_kept;
            continue;
        }
        // A copy, because Remake replaces the instance that holds the data.
        const std::vector<uint8_t> data = CKeptTypes::Held(*object);
        const bool declare = object->m_declare;
        try {
            m_scene.Remake(*object, *type);
            m_scene.LoadObject(*object, data);
            m_scene.SetDeclare(*object, declare);
            ++outcome.m_remade;
        } catch (const std::exception &error) {
            outcome.m_problems.push_back(std::string(error.what()) + "; the object is kept with its data");
            m_scene.Remake(*object, kept);
            CKeptTypes::Hold(*object, data);
            ++outcome.m_kept;
        }
    }
}
