/*
 * Tries out each type of a plug-in library and writes one line per type to the output. Each type
 * gets a scene of its own, where a first object is initialised and asked getInside, and, if its
 * controls can be read, a second one is changed through its panel. Script errors are not returned
 * by these steps: they are found by reading the running count of CBoxReport before and after, so
 * the order of the readings matters. What concerns lists and panels is appended to the caller's
 * warnings, for which the shared g_log is silenced for a while.
 */
#include "type_probe.h"

#include <windows.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "box_report.h"
#include "geometry.h"
#include "host_error.h"
#include "host_log.h"
#include "nightjar_scripts.h"
#include "number_rule.h"
#include "panel_command.h"
#include "plugin_library.h"
#include "scene.h"

namespace {

// getInside at a few points of the object: how many were inside, outside,
// without an answer.
std::string try_inside(const CSceneObject &object)
{
    // The bounds are taken before the error count is read below, so a script error raised while
    // computing them is not put down to getInside.
    const CBox box = CGeometry::Extent(CGeometry::Bounds(object));
    const CVec3 size{box.m_max.x - box.m_min.x, box.m_max.y - box.m_min.y, box.m_max.z - box.m_min.z};
    // Two sizes and one unit past the largest corner. An axis from 0 to 1 gives 1 + 2 + 1 = 4; the
    // added 1 keeps the point off the box even where the object is flat and its size is 0.
    const CVec3 beyond{box.m_max.x + 2 * size.x + 1, box.m_max.y + 2 * size.y + 1, box.m_max.z + 2 * size.z + 1};
    int counts[3] = {};
    const int errors = CBoxReport::ScriptErrors();
    for (const CVec3 &point : {box.Center(), box.m_min, box.m_max, CVec3{}, beyond}) {
        // Looked at before each point, so a script that failed at one point is not run again at
        // the next.
        if (CBoxReport::ScriptErrors() != errors) return "getInside failed (the box above)";
        const int32_t answer = CGeometry::Inside(object, point);
        // Slot 0 counts inside, 1 outside, and 2 takes every other answer, so the index stays
        // within the array whatever the plug-in returns.
        ++counts[answer == CGeometry::INSIDE ? 0 : answer == CGeometry::OUTSIDE ? 1 : 2];
    }
    return "getInside at 5 points (its extent's centre and corners, the origin, far outside): " +
           std::to_string(counts[0]) + " inside, " + std::to_string(counts[1]) + " outside, " +
           std::to_string(counts[2]) + " no answer";
}

std::string quoted_list(const std::vector<std::string> &items)
{
    std::string text;
    // After the first item the text holds at least its quotes, so the comma is set correctly even
    // when that item is empty.
    for (const std::string &item : items) text += (text.empty() ? "\"" : ", \"") + item + "\"";
    return text;
}

// Lists whose options are not in the order the panel's drop-down list sorts
// them into (by text, in any case).
void check_lists(const CObjectType &type, const std::vector<CControlRecord> &controls, std::vector<std::string> &warnings)
{
    // Options that differ only in case compare as equal, so their order among themselves never
    // causes a warning.
    const auto before = [](const std::string &a, const std::string &b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; };
    for (const CControlRecord &control : controls) {
        if (control.m_type != "listBox" || std::is_sorted(control.m_options.begin(), control.m_options.end(), before))
            continue;
        std::vector<std::string> sorted = control.m_options;
        // Stable, so equal options keep the order they were given in. "Small", "Big" becomes
        // "Big", "Small": the first position now means Big, which is what the warning is about.
        std::stable_sort(sorted.begin(), sorted.end(), before);
        warnings.push_back("type " + type.m_name + ": the list (id " + std::to_string(control.m_id) +
                           ") gives its options as " + quoted_list(control.m_options) +
                           ", but the panel's drop-down list sorts them: " + quoted_list(sorted) +
                           "; the number its value selects and valueChanged hands over is a position in the sorted "
                           "list, so give the options sorted");
    }
}

// One change of each control a user changes in place (no dialog opens)
// with a value any script takes: a text field's text means something to its
// script alone, so it is left as it is.
std::vector<std::string> changes(const std::vector<CControlRecord> &controls)
{
    std::vector<std::string> actions;
    for (const CControlRecord &c : controls) {
        const std::string id = std::to_string(c.m_id);
        // A list needs a second option to change to, so one with fewer is skipped. A number field
        // is given its own maximum, written with its own decimals, which keeps the value within
        // the control's range.
        if (c.m_type == "checkBox" || c.m_type == "radioButton")
            actions.push_back("click:" + id);
        else if (c.m_type == "listBox" && c.m_options.size() > 1)
            actions.push_back("select:" + id + "=#2");
        else if (c.m_type == "editBox" && c.m_isNumber)
            actions.push_back("type:" + id + "=" + CNumberRule::Text(c.m_max, c.m_decimals));
    }
    return actions;
}

// Changes a second object through its panel; what the panel checks after
// each change (its description against the type's) is told as a warning.
std::string try_panel(CScene &scene, const CObjectType &type, const std::vector<CControlRecord> &controls,
                      std::vector<std::string> &warnings)
{
    // A fresh object, so the changes start from the type's initial values and leave the first
    // object alone. The request finds it by its name.
    CSceneObject &second = scene.AddObject(type, CSceneObject());
    scene.InitObject(second);
    CPanelRequest request;
    request.m_object = second.m_name;
    request.m_actions = changes(controls);
    std::ostringstream discard;
    std::ostream *err = g_log.m_err;
    // Marks where this run's warnings begin: with 3 already logged and 5 afterwards, the last 2
    // are copied to the caller.
    const size_t told = g_log.m_warnings.size();
    g_log.m_err = nullptr;  // the warnings go with check's own
    // Worded before the run and kept unless a CHostError replaces it.
    std::string outcome = "a second object's panel after " + std::to_string(request.m_actions.size()) + " change" +
                          (request.m_actions.size() == 1 ? "" : "s");
    try {
        CPanelCommand::Run(scene, request, discard);
    } catch (const CHostError &error) {
        outcome = "its panel could not be tried: " + std::string(error.what());
    }
    // Reached after a normal run and after a CHostError alike, since the handler does not return;
    // the warnings logged before such an error are passed on too.
    g_log.m_err = err;
    warnings.insert(warnings.end(), g_log.m_warnings.begin() + static_cast<std::ptrdiff_t>(told), g_log.m_warnings.end());
    return outcome;
}

}  // namespace

int CTypeProbe::Run(const CPluginSet &plugins, const CPluginLibrary &library, std::ostream &out,
                    std::vector<std::string> &warnings)
{
    const int errorsBefore = CBoxReport::ScriptErrors();
    for (const auto &type : library.m_types) {
        // Read before the scene is made, so errors raised while creating and initialising the
        // object count towards this type as well.
        const int errors = CBoxReport::ScriptErrors();
        CScene scene(plugins);
        CSceneObject &first = scene.AddObject(*type, CSceneObject());
        scene.InitObject(first);
        out << "  tried " << type->m_name << ": " << try_inside(first);
        std::vector<CControlRecord> controls;
        // When the controls cannot be read, the type's line ends with the getInside result and no
        // panel is tried.
        if (CNightjarScripts::TypeControls(library, first.m_instance, controls)) {
            check_lists(*type, controls, warnings);
            out << "; " << try_panel(scene, *type, controls, warnings);
        }
        const int failed = CBoxReport::ScriptErrors() - errors;
        if (failed) out << "; " << failed << " script error(s), in the boxes above";
        out << "\n";
    }
    // The total over all types, without errors counted before the call; 0 means that no script
    // failed.
    return CBoxReport::ScriptErrors() - errorsBefore;
}
