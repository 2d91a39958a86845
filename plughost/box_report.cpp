// Boxes told with their context.
#include "box_report.h"

#include "msgbox_capture.h"
#include "nightjar_scripts.h"
#include "plugin_library.h"

namespace {

struct CBoxState {
    bool m_active = false;
    int m_errors = 0;
    std::string m_first, m_firstDuring, m_lastDuring;
};

CBoxState g_boxes;
CBoxReport::Listener g_listener;

std::string observe(const CapturedBox &box)
{
    const std::string during = CBoxReport::During();
    if (g_boxes.m_active && CBoxReport::IsScriptError(box)) {
        if (g_boxes.m_errors++ == 0) {
            g_boxes.m_first = box.text;
            g_boxes.m_firstDuring = during;
        }
        g_boxes.m_lastDuring = during;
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

bool CBoxReport::IsScriptError(const CapturedBox &box)
{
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
