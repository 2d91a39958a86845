// Boxes told with their context.
#include "box_report.h"

#include <map>
#include <set>

#include "host_log.h"
#include "msgbox_capture.h"
#include "nightjar_scripts.h"
#include "plugin_library.h"

namespace {

// Keeps what is known of one command's message boxes in a single file-wide state, which the static
// queries read. Constructing a CBoxReport clears that state and installs observe on the message
// box capture. From then on observe asks During which plug-in call is running, counts script
// errors, notes the objects whose scripts were stopped, passes the box to the listener and returns
// the words naming the call. Destruction removes the observer and clears the state, so counts and
// texts must be read before it. The listener is held apart from the state and stays set from one
// report to the next.
struct CBoxState {
    bool m_active = false;
    int m_errors = 0;
    std::string m_first, m_firstDuring, m_lastDuring;
    std::map<std::string, std::string> m_stopped;  // object name -> what was running when it was stopped
    std::set<std::string> m_skipping;              // the objects whose skipping was told
};

// The words of the plug-in's message for a script call its time limit stopped.
const char *const STOPPED_TEXT = "without returning and was stopped";

CBoxState g_boxes;
CBoxReport::Listener g_listener;

std::string observe(const CapturedBox &box)
{
    const std::string during = CBoxReport::During();
    if (g_boxes.m_active && CBoxReport::IsScriptError(box)) {
        // The count is tested before it is raised: only the first error finds 0 and fills m_first
        // and m_firstDuring, while later ones replace just m_lastDuring.
        if (g_boxes.m_errors++ == 0) {
            g_boxes.m_first = box.text;
            g_boxes.m_firstDuring = during;
        }
        g_boxes.m_lastDuring = during;
        const CPluginCall *call = CPluginCall::Current();
        // Object() is null for a call made on no object. emplace leaves an existing entry alone,
        // so an object stopped twice keeps what was running the first time.
        if (call && call->Object() && box.text.find(STOPPED_TEXT) != std::string::npos)
            g_boxes.m_stopped.emplace(*call->Object(), during);
    }
    if (g_listener) g_listener(during, box);
    return during.empty() ? "" : "during " + during + ": ";
}

}  // namespace

CBoxReport::CBoxReport()
{
    g_boxes = CBoxState();
    g_boxes.m_active = true;
    CMessageBoxCapture::SetObserver(observe);
}

CBoxReport::~CBoxReport()
{
    CMessageBoxCapture::SetObserver(nullptr);
    g_boxes = CBoxState();
}

void CBoxReport::SetListener(Listener listener) { g_listener = std::move(listener); }

int CBoxReport::ScriptErrors() { return g_boxes.m_errors; }
const std::string &CBoxReport::FirstError() { return g_boxes.m_first; }
const std::string &CBoxReport::FirstErrorDuring() { return g_boxes.m_firstDuring; }
const std::string &CBoxReport::LastErrorDuring() { return g_boxes.m_lastDuring; }

bool CBoxReport::SkipsStopped(const std::string &object, const std::string &described, const char *operation)
{
    const auto stopped = g_boxes.m_stopped.find(object);
    if (stopped == g_boxes.m_stopped.end()) return false;
    // insert gives true only for a name not yet in the set, which limits the warning to one per
    // object.
    if (g_boxes.m_skipping.insert(object).second)
        g_log.Warn(described + ": its script was stopped by the time limit during " + stopped->second +
                   ", so plughost skips its further drawing, export and inside calls in this command (the first: " +
                   operation + "); it is left out of what they make");
    return true;
}

bool CBoxReport::IsScriptError(const CapturedBox &box)
{
    // rfind from position 0 is a test for a prefix: "error in a.lua" matches, "an error in a.lua"
    // does not.
    return box.caption == "Lua error" || (box.caption == "error" && box.text.rfind("error in ", 0) == 0);
}

std::string CBoxReport::During()
{
    const CPluginCall *call = CPluginCall::Current();
    if (!call) return "";
    const CPluginLibrary *library = call->Library();
    const std::string activity = library ? CNightjarScripts::Activity(*library) : "";
    std::string text;
    if (call->Object()) {
        // With no activity, operation fnPrint on Stairs001 gives "fnPrint of Stairs001".
        text = (activity.empty() || activity.rfind("the script ", 0) == 0 ? call->Operation() : activity) + " of " +
               *call->Object();
        if (!activity.empty()) text += std::string(" (") + call->Operation() + ")";
    } else {
        text = call->Operation();
        if (library) text += " of " + library->FileName();
        if (!activity.empty()) text += " (" + activity + ")";
    }
    return text;
}
