// The check command and the warnings about scripts.
#include "check_command.h"

#include <map>
#include <ostream>

#include "command_run.h"
#include "files.h"
#include "nightjar_scripts.h"
#include "plugin_library.h"
#include "type_probe.h"

namespace {

// Where a type comes from: its script, for Nightjar's, else its library.
struct COrigin {
    // Points at a type the library owns, so an origin must not outlive the plug-in set it was
    // gathered from.
    const CObjectType *m_type;
    std::string m_from;
};

// Matches the type's own m_index, not its position in the list. The result points into the report,
// which must outlive it, and is null when the report has no such type.
const CTypeRecord *type_record(const CScriptReport &report, int index)
{
    for (const CTypeRecord &type : report.m_types)
        if (type.m_index == index) return &type;
    return nullptr;
}

// The link runs from class to type, so this searches the classes backwards; the first class that
// names the type is taken.
const CClassRecord *class_of_type(const CScriptReport &report, int index)
{
    for (const CClassRecord &record : report.m_classes)
        if (record.m_type == index) return &record;
    return nullptr;
}

// m_script is a position in m_scripts and is checked against its size before use. An empty result
// tells the caller to go on naming the library instead.
std::string script_of_type(const CScriptReport &report, int index)
{
    const CClassRecord *record = class_of_type(report, index);
    return record && record->m_script < report.m_scripts.size() ? report.m_scripts[record->m_script].m_path : "";
}

// The script's path without its extension, for finding a script present twice.
std::string stem(const std::string &path)
{
    // "a\Door.lua" and "a\door.tamp" both become "a\door", which makes them meet under one key.
    // Any other extension falls through to "", which the caller leaves out.
    for (const char *extension : {".lua", ".tamp"})
        if (CFiles::EndsWith(path, extension)) return CFiles::Lower(path.substr(0, path.size() - std::string(extension).size()));
    return "";
}

std::string type_text(const CObjectType &type)
{
    return "type \"" + type.m_name + "\"  id " + type.IdText() + "  names \"" + type.m_pattern + "\"";
}

// A missing method, with the near miss the class has for it.
std::string missing_text(const CClassRecord &record)
{
    std::string text;
    // Each entry pairs the absent method's name with the similar name the class does have, empty
    // when there is none.
    for (const auto &missing : record.m_missing) {
        if (!text.empty()) text += ", ";
        text += missing.first;
        if (!missing.second.empty()) text += " (it has " + missing.second + ": method names are case-sensitive)";
    }
    return text;
}

}  // namespace

// Works in two passes. The first goes library by library, collecting the warnings that need its
// script report and noting the origin of each type; the second compares the identifiers of all the
// origins together, since two types that clash may come from different libraries.
std::vector<std::string> CScriptWarnings::Of(const CPluginSet &plugins)
{
    std::vector<std::string> warnings;
    std::vector<COrigin> origins;
    for (const auto &library : plugins.m_libraries) {
        // A library that does not report gets an empty report, so the script checks below find
        // nothing in it, but its types still join origins for the identifier comparison.
        const bool reports = CNightjarScripts::Reports(*library);
        const CScriptReport report = reports ? CNightjarScripts::Report(*library) : CScriptReport();
        for (const auto &type : library->m_types) {
            std::string from = library->FileName();
            if (reports) {
                const int index = type->m_index;
                const std::string script = script_of_type(report, index);
                if (!script.empty()) from = script;
                const CTypeRecord *record = type_record(report, index);
                // The missing identifier is tested first because m_id is only worth judging when
                // the script gave one; a type gets at most one of these two warnings.
                if (record && !record->m_hasId)
                    warnings.push_back("type " + type->m_name + " (" + from +
                                       "): getProperties gives no identifier, so it is all zeros; give the type "
                                       "16 hexadecimal digits of its own");
                else if (record && !CPluginLibrary::IsHexId(record->m_id))
                    warnings.push_back("type " + type->m_name + " (" + from + "): the identifier \"" + record->m_id +
                                       "\" is not 16 hexadecimal digits; it was read as " + type->IdText());
            }
            origins.push_back(COrigin{type.get(), from});
        }
        // The places of the scripts that newer Lua reads another way than 3.2.
        warnings.insert(warnings.end(), report.m_notes.begin(), report.m_notes.end());
        // Made afresh for each library, so only scripts of the same report are compared with each
        // other.
        std::map<std::string, std::vector<std::string>> stems;
        for (const CScriptRecord &script : report.m_scripts) {
            const std::string key = stem(script.m_path);
            if (!key.empty()) stems[key].push_back(script.m_path);
        }
        for (const auto &entry : stems)
            if (entry.second.size() > 1)
                warnings.push_back(entry.second[0] + " and " + entry.second[1] +
                                   " are the same script twice: both run, and each registers its classes again; "
                                   "keep one of them");
    }
    // Grouped by the identifier's text, which also puts the warnings in the order of the
    // identifiers. A group of one is no clash and is passed over.
    std::map<std::string, std::vector<const COrigin *>> byId;
    for (const COrigin &origin : origins) byId[origin.m_type->IdText()].push_back(&origin);
    for (const auto &entry : byId) {
        if (entry.second.size() < 2) continue;
        std::string names;
        for (const COrigin *origin : entry.second)
            names += (names.empty() ? "" : " and ") + origin->m_type->m_name + " (" + origin->m_from + ")";
        warnings.push_back("the types " + names + " share the identifier " + entry.first +
                           ": the modeller tells types apart by it, so scenes would mix them up; give each its own");
    }
    return warnings;
}

// The exit code is 1 as soon as problems is above zero. Four things add to it: scripts that did
// not run to their end, classes with only part of the object methods, the number CTypeProbe::Run
// returns, and every warning, including those the probe left in found.
int CCheckCommand::Command(CCommandRun &run)
{
    std::ostream &out = run.Out();
    int problems = 0;
    std::vector<std::string> found;  // what trying the types found
    bool any = false;
    for (const auto &library : run.Plugins().m_libraries) {
        if (!CNightjarScripts::Reports(*library)) continue;
        any = true;
        const CScriptReport report = CNightjarScripts::Report(*library);
        out << library->FileName() << ": " << report.m_scripts.size() << " script"
            << (report.m_scripts.size() == 1 ? "" : "s") << " read\n";
        size_t types = 0, errors = 0;
        // Counted by position because the classes refer to their script by it.
        for (size_t s = 0; s < report.m_scripts.size(); ++s) {
            const CScriptRecord &script = report.m_scripts[s];
            out << "script " << script.m_path << ": ";
            if (script.m_outcome == "ran") {
                out << "ran\n";
            } else {
                // Every outcome but "ran" counts as an error, also those printed as "not run".
                ++errors;
                out << (script.m_outcome == "error" ? "error" : "not run") << "\n    " << script.m_message << "\n";
            }
            size_t classes = 0;
            for (const CClassRecord &record : report.m_classes) {
                if (record.m_script != s) continue;
                ++classes;
                out << "  class " << record.m_name << ": ";
                // A null type leaves two cases. A class lacking all the object methods is taken
                // for a plain helper and is no problem; one lacking, say, two of the ten was
                // evidently meant as an object type, so it counts as a problem and its gaps are
                // listed.
                const CObjectType *type = library->TypeAt(record.m_type);
                if (type) {
                    ++types;
                    out << "object " << type_text(*type) << "\n";
                } else if (record.m_missing.size() == OBJECT_METHOD_COUNT) {
                    out << "a class, no object type (it has none of the ten object methods)\n";
                } else {
                    ++problems;
                    out << "no object type: it lacks " << missing_text(record) << "\n";
                }
            }
            // The hint is given only for a script that ran, since one that failed may have stopped
            // before it reached its registration.
            if (!classes) out << "  (registered no class" << (script.m_outcome == "ran" ? ": registerClass forgotten?" : "") << ")\n";
        }
        // errors starts at zero for each library, so it is added once here, after the library's
        // last script.
        problems += static_cast<int>(errors);
        out << library->FileName() << ": " << errors << " of " << report.m_scripts.size() << " scripts failed, "
            << report.m_classes.size() << (report.m_classes.size() == 1 ? " class" : " classes") << " registered, "
            << types << " object type" << (types == 1 ? "" : "s") << "\n";
        problems += CTypeProbe::Run(run.Plugins(), *library, out, found);
    }
    if (!any) out << "check: no plug-in of " << run.Plugins().m_folder << " reports on scripts (no nightjar.dll)\n";
    // Covers the whole plug-in set, so identifiers shared between libraries are told even when
    // none of them reports on scripts.
    std::vector<std::string> warnings = CScriptWarnings::Of(run.Plugins());
    warnings.insert(warnings.end(), found.begin(), found.end());
    for (const std::string &warning : warnings) out << "warning: " << warning << "\n";
    // Taken after found was appended, so it counts both kinds. One failed script and two warnings,
    // with nothing else, give "3 problem(s)" and exit code 1.
    problems += static_cast<int>(warnings.size());
    out << "check: " << (problems ? std::to_string(problems) + " problem(s)" : std::string("no problems")) << "\n";
    return problems ? 1 : 0;
}
