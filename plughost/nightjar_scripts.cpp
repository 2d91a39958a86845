// Reading Nightjar's extra exports.
#include "nightjar_scripts.h"

#include <windows.h>

#include <cstdlib>

#include "plugin_library.h"

namespace {

using UseScriptsFn = int32_t(__cdecl *)(const char *);
using ReportFn = const char *(__cdecl *)();
using ControlsFn = const char *(__cdecl *)(Instance);

// Held for the whole process, not per library: each later Prepare hands over the same list until
// Use replaces it.
std::vector<std::string> g_paths;

// Null both for a library without a module and for an export the module lacks, so callers test one
// pointer. The cast checks nothing: Fn must match the export's real signature and calling
// convention.
template <typename Fn>
Fn export_of(const CPluginLibrary &library, const char *name)
{
    return library.Module() ? reinterpret_cast<Fn>(GetProcAddress(static_cast<HMODULE>(library.Module()), name))
                            : nullptr;
}

// A field as Nightjar writes it: \t, \n and \\ stand for themselves.
std::string unescape(const std::string &field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

// Splits a report into lines of tab-separated fields. A null text gives no records, and a line
// counts once its newline is reached. Each record has at least one field, possibly empty, which is
// why Report may read fields[0] unchecked.
std::vector<std::vector<std::string>> records(const char *text)
{
    std::vector<std::vector<std::string>> lines;
    if (!text) return lines;
    std::vector<std::string> fields(1);
    for (const char *c = text; *c; ++c) {
        if (*c == '\n') {
            // Unescaping waits until the line is split: done earlier, an escaped tab inside a
            // field would become a real one and split it in two.
            for (std::string &f : fields) f = unescape(f);
            lines.push_back(fields);
            fields.assign(1, "");
        } else if (*c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += *c;
        }
    }
    return lines;
}

// A field the record lacks reads as empty, so a short record needs no length checks.
std::string at(const std::vector<std::string> &fields, size_t i) { return i < fields.size() ? fields[i] : ""; }

}  // namespace

void CNightjarScripts::Use(const std::vector<std::string> &paths) { g_paths = paths; }

const std::vector<std::string> &CNightjarScripts::Used() { return g_paths; }

std::string CNightjarScripts::DefaultFolder() { return CPluginSet::DefaultFolder() + "\\Plugins"; }

void CNightjarScripts::Prepare(void *module)
{
    if (g_paths.empty()) return;
    auto use = reinterpret_cast<UseScriptsFn>(GetProcAddress(static_cast<HMODULE>(module), "NightjarUseScripts"));
    if (!use) return;
    std::string list;
    // Each path ends in a newline, the last one too.
    for (const std::string &path : g_paths) list += path + "\n";
    CPluginCall call("NightjarUseScripts", nullptr, nullptr);
    use(list.c_str());
}

bool CNightjarScripts::Reports(const CPluginLibrary &library)
{
    return export_of<ReportFn>(library, "NightjarScriptReport") != nullptr;
}

CScriptReport CNightjarScripts::Report(const CPluginLibrary &library)
{
    CScriptReport report;
    const auto read = export_of<ReportFn>(library, "NightjarScriptReport");
    // Without the export the report is empty, just as when there is nothing to tell; Reports tells
    // the two apart.
    if (!read) return report;
    const char *text;
    {
        // The block ends the named call before parsing starts, so a crash in the parsing is not
        // put down to the plug-in.
        CPluginCall call("NightjarScriptReport", nullptr, nullptr, &library);
        text = read();
    }
    for (const auto &fields : records(text)) {
        const std::string &kind = fields[0];
        if (kind == "script") {
            report.m_scripts.push_back(CScriptRecord{at(fields, 1), at(fields, 2), at(fields, 3)});
        } else if (kind == "class") {
            CClassRecord record;
            record.m_name = at(fields, 1);
            record.m_script = static_cast<size_t>(std::strtoul(at(fields, 2).c_str(), nullptr, 10));
            // A dash marks a class that was not published; -1 keeps it apart from index 0.
            record.m_type = at(fields, 3) == "-" ? -1 : std::atoi(at(fields, 3).c_str());
            const std::string missing = at(fields, 4);
            // For "toPOV=toPov,move" the first comma is at 11, giving the pair toPOV and toPov;
            // from becomes 12, and "move", having no equals sign, is paired with an empty text.
            // The end of the text then serves as the comma, so from passes it and the loop ends.
            for (size_t from = 0; from < missing.size();) {
                size_t comma = missing.find(',', from);
                if (comma == std::string::npos) comma = missing.size();
                const std::string item = missing.substr(from, comma - from);
                const size_t equals = item.find('=');
                record.m_missing.emplace_back(item.substr(0, equals),
                                              equals == std::string::npos ? "" : item.substr(equals + 1));
                from = comma + 1;
            }
            report.m_classes.push_back(record);
        } else if (kind == "type") {
            CTypeRecord type;
            type.m_index = std::atoi(at(fields, 1).c_str());
            type.m_class = at(fields, 2);
            type.m_hasName = at(fields, 3) == "1";
            type.m_name = at(fields, 4);
            type.m_hasId = at(fields, 5) == "1";
            type.m_id = at(fields, 6);
            report.m_types.push_back(type);
        } else if (kind == "note") {
            report.m_notes.push_back(at(fields, 2));
        }
    }
    return report;
}

std::string CNightjarScripts::Activity(const CPluginLibrary &library)
{
    const auto read = export_of<ReportFn>(library, "NightjarActivity");
    const char *text = read ? read() : nullptr;
    return text ? text : "";
}

bool CNightjarScripts::Controls(const CPluginLibrary &library, Instance instance,
                                std::vector<CControlRecord> &controls)
{
    const auto read = export_of<ControlsFn>(library, "NightjarControls");
    if (!read) return false;
    const char *text = read(instance);
    // Emptied only once the export is found: on false the caller's list is untouched, and a null
    // text leaves it empty.
    controls.clear();
    for (const auto &fields : records(text)) {
        CControlRecord control;
        control.m_id = std::atoi(at(fields, 0).c_str());
        control.m_type = at(fields, 1);
        control.m_label = at(fields, 2);
        // Six fields mark a number control, so the direct indexing of fields 3 to 5 stays in
        // range.
        control.m_isNumber = fields.size() >= 6;
        if (control.m_isNumber) {
            control.m_min = std::strtod(fields[3].c_str(), nullptr);
            control.m_max = std::strtod(fields[4].c_str(), nullptr);
            control.m_decimals = std::atoi(fields[5].c_str());
        }
        controls.push_back(control);
    }
    return true;
}
