/*
 * Plays a list of actions against a plug-in's panel and the dialogs it opens, and writes each
 * action and what it made the plug-in ask of the host. Run does the actions on the panel from its
 * own loop. A dialog runs a message loop of its own inside the click that opened it, so a window
 * hook puts a timer on it, and its ticks go through Tick to Appeared or Step. Both paths meet in
 * Do and share m_next, the stack m_levels and m_error. A failure is kept in m_error until the
 * dialogs are closed, and Run throws it at the end.
 */
#include "action_runner.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "callback_guard.h"
#include "current.h"
#include "files.h"
#include "host_services.h"
#include "msgbox_capture.h"
#include "panel_controls.h"
#include "panel_host.h"
#include "plugin_library.h"
#include "scene.h"
#include "window_text.h"

namespace {

constexpr UINT_PTR TICK_TIMER = 0x5048;  // the timer plughost puts on a dialog it drives
// Both the interval of a dialog's ticks and the longest sleep of Run's loop, so that time limits
// are looked at even when no input comes.
constexpr UINT TICK_MS = 30;

std::string read_text_file(const std::string &path, const std::string &action)
{
    // Binary mode keeps the line breaks of the file as they are; with_crlf puts them right
    // afterwards.
    std::ifstream file(CFiles::FromStartFolder(path), std::ios::binary);
    if (!file) throw CActionError(action + ": cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Line breaks as an edit field keeps them.
std::string with_crlf(const std::string &text)
{
    // A line feed gets a carriage return unless it has one before it: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc", so text already in that form passes through unchanged.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

// Ends the program when the panel stops answering: the main thread is then
// inside a plug-in call or a loop that does not give plughost its turn.
class CActionRunner::CWatchdog {
public:
    explicit CWatchdog(DWORD limit) : m_limit(limit)
    {
        // Manual reset and not signalled at first: the event stays set once the destructor sets
        // it.
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // The time must be set before the thread starts. Left at 0, it would make the first check
        // measure from the start of the system and could stop the program at once.
        Alive();
        m_thread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    ~CWatchdog()
    {
        // The thread reads this object's members, so it is told to stop and waited for before its
        // handles are closed and the object goes.
        SetEvent(m_stop);
        if (m_thread) WaitForSingleObject(m_thread, INFINITE), CloseHandle(m_thread);
        CloseHandle(m_stop);
    }
    // Called on the main thread and read on the watching one, which is why m_last is atomic.
    void Alive() { m_last = GetTickCount(); }

private:
    static DWORD WINAPI Watch(void *self)
    {
        CWatchdog &dog = *static_cast<CWatchdog *>(self);
        // The wait doubles as the pause between two checks: a time-out means look again, a set
        // event means leave. The check comes every 500 ms, so the program ends up to about half a
        // second past the limit.
        while (WaitForSingleObject(dog.m_stop, 500) == WAIT_TIMEOUT) {
            // The unsigned difference stays right when the tick counter wraps round to 0.
            if (GetTickCount() - dog.m_last < dog.m_limit) continue;
            std::fprintf(stderr, "plughost: error: the panel gave plughost no turn for %lu seconds; stopped\n",
                         static_cast<unsigned long>(dog.m_limit / 1000));
            std::fflush(stderr);
            // Ends the process from this thread with exit code 2, since the main thread is stuck
            // and cannot unwind. Nothing else gets flushed, hence the flush of stderr just before.
            TerminateProcess(GetCurrentProcess(), 2);
        }
        return 0;
    }
    DWORD m_limit;
    std::atomic<DWORD> m_last{0};
    HANDLE m_stop = nullptr, m_thread = nullptr;
};

// Takes marks of what the host and the message box capture have recorded so far, so that the first
// report leaves out whatever happened before the runner existed. Calls are numbered through: the
// first one still held has the number FirstCall(), so with FirstCall() 10 and 4 held, the mark is
// 14, the number of the next call.
CActionRunner::CActionRunner(CPanelHost &host, CScene &scene, std::ostream &out, const std::string &shot)
    : m_host(host), m_scene(scene), m_out(out), m_shot(shot)
{
    m_calls = g_host.FirstCall() + g_host.m_calls.size();
    m_lastTimes = g_host.m_calls.empty() ? 0 : g_host.m_calls.back().m_times;
    m_browses = g_host.m_browseRequests.size();
    m_unrecorded = g_host.Unrecorded();
    if (CMessageBoxCapture *capture = CMessageBoxCapture::Active()) m_boxes = capture->Boxes().size();
}

CActionRunner::~CActionRunner() { Stop(); }

// Can be called twice, and is: at the end of Run and again by the destructor, which covers the
// case that Run was left by an exception. The report function must go because it holds a pointer
// to this runner.
void CActionRunner::Stop()
{
    if (m_hook) UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
    m_host.m_onReport = nullptr;
    m_watchdog.reset();
}

// Returns when the actions are used up and no dialog is left open, or throws the first failure as
// a CActionError. The order of the checks matters: closed dialogs are forgotten first, then a
// pending window action holds everything back, then the next action is taken. While a dialog is
// open the loop just handles messages, and the timer ticks do the actions.
void CActionRunner::Run(const std::vector<CAction> &actions)
{
    m_actions = actions;
    m_next = 0;
    m_error.clear();
    // The hook and the timer procedure are static functions without a pointer of their own; they
    // reach the runner through this.
    const CCurrent<CActionRunner> current(*this);
    m_hook = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
    m_watchdog = std::make_unique<CWatchdog>(WATCHDOG_MS);
    m_host.m_onReport = [this](const std::string &line) { m_out << "    " << line << "\n"; };
    // A turn that did an action starts over without sleeping, so the next one follows at once.
    for (;;) {
        m_watchdog->Alive();
        PopClosed();
        if (m_levels.empty() && m_error.empty() && WindowActionPending()) {
            // the editor's wait goes on: the loop below lets the window work
        } else if (m_levels.empty()) {
            if (!m_error.empty() || m_next >= m_actions.size()) break;
            const CAction &action = m_actions[m_next];
            if (IsWindowAction(action)) {
                ++m_next;
                m_out << action.m_text << std::endl;  // a driver of the editor may wait for it
                m_lastAction = action.m_text;
                try {
                    if (!m_windowActions) throw CActionError(action.m_text + ": only the editor does this");
                    m_windowActions->Start(action);
                } catch (const std::exception &error) {
                    Fail(error.what());
                }
                // Back to the top, where WindowActionPending holds the following actions until
                // this one is done.
                continue;
            }
            if (action.m_verb == ActionVerb::Dialog) {
                // m_next stays where it is while waiting: Appeared takes the dialog action once
                // the dialog is there. On a time-out the failure is already noted, and leaving the
                // loop leads to the throw below.
                if (!WaitForDialog(action)) break;
            } else {
                ++m_next;
                m_out << action.m_text << "\n";
                // The live editor may have taken the panel away: a kept object has none.
                Do(action, m_host.Panel(),
                   m_host.Current() ? "the panel of " + m_host.Current()->m_name : std::string("the editor, which shows no panel,"));
                continue;
            }
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Asked anew for each message, because handling the one before may have replaced or
            // removed the panel.
            HWND top = GetAncestor(m_host.Panel(), GA_ROOT);
            if (!top || !IsDialogMessageA(top, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, TICK_MS, QS_ALLINPUT);
    }
    ReportCalls("    ");
    Stop();
    if (!m_error.empty()) throw CActionError(m_error);
}

// A dialog action waits for the dialog the action before it opened; it
// gives up after a few seconds. False when the actions end here.
bool CActionRunner::WaitForDialog(const CAction &action)
{
    // 0 means that no wait is running. Do and Appeared set it back to 0, so the time counts from
    // the first look after the last action, not from the start of that action.
    if (!m_waitSince) m_waitSince = GetTickCount();
    if (GetTickCount() - m_waitSince < DIALOG_WAIT_MS) return true;
    Fail(action.m_text + ": no dialog appeared within " + std::to_string(DIALOG_WAIT_MS / 1000) + " seconds" +
         (m_lastAction.empty() ? "" : " after " + m_lastAction));
    return false;
}

// Sees windows of this thread as they are activated. Class #32770 is the system's dialog class,
// which message boxes share, so those are left out. A second activation sets the same timer id
// again, which replaces the timer instead of adding one.
LRESULT CALLBACK CActionRunner::OnCbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && CCurrent<CActionRunner>::Get())
        CCallbackGuard::Catch("the dialog watch", 0, [&] {  // called by the system: nothing thrown may leave
            HWND window = reinterpret_cast<HWND>(wParam);
            if (WindowClass(window) == "#32770" && !CMessageBoxCapture::IsMessageBox(window))
                SetTimer(window, TICK_TIMER, TICK_MS, OnTimer);
            return 0;
        });
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Called from whichever message loop is running, the dialog's own modal one included; that is how
// actions go on while Run is held inside a click. Without a current runner the timer has no more
// use and removes itself.
void CALLBACK CActionRunner::OnTimer(HWND window, UINT, UINT_PTR, DWORD)
{
    if (CActionRunner *runner = CCurrent<CActionRunner>::Get())
        CCallbackGuard::Catch("the panel's timer", 0, [&] {  // called by the system: nothing thrown may leave
            runner->Tick(window);
            return 0;
        });
    else
        KillTimer(window, TICK_TIMER);
}

// The pointer goes into a vector and holds only until a level is added or removed. Look the level
// up again after anything that handles messages.
CActionRunner::CLevel *CActionRunner::LevelOf(HWND window)
{
    for (CLevel &level : m_levels)
        if (level.m_window == window) return &level;
    return nullptr;
}

void CActionRunner::Tick(HWND window)
{
    // Run's loop gets no turn while a modal dialog is open, so the ticks must keep the watchdog
    // quiet.
    if (m_watchdog) m_watchdog->Alive();
    CLevel *level = LevelOf(window);
    if (!level) {
        // A dialog can be activated before it shows; it is then looked at again on the next tick.
        if (IsWindowVisible(window)) Appeared(window);
        return;
    }
    // Only the innermost dialog acts; the others wait inside their clicks.
    if (level->m_busy || level != &m_levels.back()) return;
    Step(*level);
}

// A dialog the last action opened, on its first tick: it has painted.
void CActionRunner::Appeared(HWND window)
{
    // Lists the new dialog and then uses up the dialog action that expects it. If the actions have
    // failed, none expects it, or its caption is another one, it is closed with Cancel, since the
    // click that opened it could not return otherwise.
    CLevel level;
    level.m_window = window;
    level.m_number = ++m_dialogCount;
    level.m_caption = WindowText(window);
    m_levels.push_back(level);
    m_out << "  dialog " << level.m_number << " \"" << level.m_caption << "\" opened";
    if (!m_shot.empty()) {
        m_pictures.emplace_back(DialogShot(level.m_number, ""), CWindowPicture::Take(window, true));
        m_out << " (picture: " << m_pictures.back().first;
        // And as the user sees it: over the window it was opened from.
        const HWND owner = GetWindow(window, GW_OWNER);
        CWindowPicture screen = CWindowPicture::TakeScreen(window, owner ? GetAncestor(owner, GA_ROOT) : nullptr);
        if (!screen.Empty()) {
            m_pictures.emplace_back(DialogShot(level.m_number, ".screen"), std::move(screen));
            m_out << "; over its window: " << m_pictures.back().first;
        }
        m_out << ")";
    }
    m_out << "\n";
    CControls::List(window, nullptr, m_out, "    ");
    CLevel &opened = m_levels.back();
    if (!m_error.empty()) return Close(opened, "the actions had stopped");
    if (m_next >= m_actions.size() || m_actions[m_next].m_verb != ActionVerb::Dialog) {
        Fail("dialog \"" + level.m_caption + "\" opened" + (m_lastAction.empty() ? "" : " after " + m_lastAction) +
             ", but no dialog action follows to act in it");
        return Close(opened, "no action expects it");
    }
    const CAction &action = m_actions[m_next++];
    m_out << "  " << action.m_text << "\n";
    m_waitSince = 0;
    // A dialog action without a caption accepts whichever dialog came.
    if (!action.m_target.empty() && CControls::Plain(action.m_target) != CControls::Plain(level.m_caption)) {
        Fail(action.m_text + ": the dialog that opened is \"" + level.m_caption + "\"");
        Close(opened, "it is not the one expected");
    }
}

void CActionRunner::Step(CLevel &level)
{
    // Does one action in the innermost dialog per tick. When no action is left, or one has failed,
    // it closes the dialog instead, so that the levels unwind from the inside out.
    if (!IsWindowVisible(level.m_window)) return PopClosed();
    if (!m_error.empty()) return Close(level, "the actions had stopped");
    if (m_next >= m_actions.size()) return Close(level, "the actions left it open");
    const CAction &action = m_actions[m_next];
    if (action.m_verb == ActionVerb::Dialog) {
        // The answer can be ignored: a time-out sets m_error, and the next tick closes this dialog
        // because of it.
        WaitForDialog(action);
        return;
    }
    // Must come before Do. The action may open a dialog whose ticks run before Do returns, and
    // these have to find the action that follows, not this one again.
    ++m_next;
    m_out << "  [dialog " << level.m_number << "] " << action.m_text << "\n";
    // Taken before the action because the action may close the dialog; Pop keeps it as the last
    // look.
    if (!m_shot.empty()) level.m_last = CWindowPicture::Take(level.m_window, true);
    // The handle is copied since level may no longer be valid after Do.
    const HWND window = level.m_window;
    level.m_busy = true;
    Do(action, window, "dialog " + std::to_string(level.m_number) + " \"" + level.m_caption + "\"");
    // The level may have moved: nested dialogs came and went meanwhile.
    if (CLevel *after = LevelOf(window)) after->m_busy = false;
    PopClosed();
}

// Does one action, then tells what it made the plug-in do; a failure stops the actions.
void CActionRunner::Do(const CAction &action, HWND window, const std::string &where)
{
    // Set before the action is done, so that a dialog opening in the middle of it can be reported
    // as opened after it.
    m_lastAction = action.m_text;
    try {
        Perform(action, window, where);
    } catch (const std::exception &error) {
        Fail(error.what());
    }
    m_waitSince = 0;
    // Actions in a nested dialog have made their own reports by now, so this one covers what came
    // after them.
    ReportCalls("    ");
}

void CActionRunner::Close(CLevel &level, const std::string &why)
{
    // Cancel can run plug-in code that handles messages, so the level is marked busy against its
    // own ticks and looked up again by handle afterwards.
    const HWND window = level.m_window;
    if (!m_shot.empty()) level.m_last = CWindowPicture::Take(window, true);
    m_out << "  dialog " << level.m_number << " \"" << level.m_caption << "\" closed with Cancel: " << why << "\n";
    level.m_busy = true;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    // For a dialog whose procedure does not close on Cancel.
    if (IsWindowVisible(window)) EndDialog(window, IDCANCEL);
    if (CLevel *after = LevelOf(window)) after->m_busy = false;
    PopClosed();
}

// Forgets the dialogs that closed, writing how each looked before it closed.
void CActionRunner::PopClosed()
{
    // Runs backwards, so the inner dialogs are reported first and removing one does not shift
    // those still to be looked at. Hidden counts as closed: EndDialog hides a dialog, but it is
    // destroyed later, when its modal loop ends.
    for (size_t i = m_levels.size(); i-- > 0;)
        if (!IsWindow(m_levels[i].m_window) || !IsWindowVisible(m_levels[i].m_window)) Pop(i);
}

void CActionRunner::Pop(size_t index)
{
    // A copy, because the entry is erased before its number and picture are used.
    CLevel level = m_levels[index];
    m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(index));
    // A dialog that is hidden but not yet destroyed would go on ticking.
    if (IsWindow(level.m_window)) KillTimer(level.m_window, TICK_TIMER);
    m_out << "  dialog " << level.m_number << " closed";
    if (!m_shot.empty() && !level.m_last.Empty()) {
        m_pictures.emplace_back(DialogShot(level.m_number, ".end"), level.m_last);
        m_out << " (as it looked before: " << m_pictures.back().first << ")";
    }
    m_out << "\n";
}

bool CActionRunner::IsWindowAction(const CAction &action)
{
    return action.m_verb == ActionVerb::Wait || action.m_verb == ActionVerb::Shot || action.m_verb == ActionVerb::Menu;
}

bool CActionRunner::WindowActionPending()
{
    try {
        return m_windowActions && m_windowActions->Pending();
    } catch (const std::exception &error) {
        // With the failure noted, false sends Run on to the branch that ends the loop.
        Fail(error.what());
        return false;
    }
}

void CActionRunner::Fail(const std::string &message)
{
    // The first failure is kept; those that follow while the dialogs are being closed do not hide
    // it.
    if (m_error.empty()) m_error = message;
}

std::string CActionRunner::DialogShot(int number, const char *suffix) const
{
    // For dialog 2 and the suffix ".end", the extension of the shot's name is replaced by
    // ".dialog2.end.png".
    return CFiles::ReplaceExtension(m_shot, ".dialog" + std::to_string(number) + suffix + ".png");
}

// What the plug-in asked of the host since the last report; a call made
// many times in a row is one line with its count, and one report lists at
// most LISTED_CALLS lines.
void CActionRunner::ReportCalls(const std::string &indent)
{
    const std::vector<CServiceCall> &calls = g_host.m_calls;
    const uint64_t first = g_host.FirstCall(), end = first + calls.size();
    // The last call reported may have been repeated since.
    uint64_t from = m_calls;
    // Steps back to the last reported call if its count has grown. Reported with 2 times and now
    // at 5, it is listed again, and the subtraction below gives "(3 times)".
    if (m_calls > first && m_calls <= end && calls[m_calls - 1 - first].m_times > m_lastTimes) from = m_calls - 1;
    // Calls that the host no longer holds are skipped.
    from = std::max(from, first);
    for (uint64_t n = from; n < end; ++n) {
        // The calls left out here are not made up for in the next report, as m_calls moves to the
        // end all the same.
        if (n - from == LISTED_CALLS) {
            m_out << indent << "... and " << end - n << " more calls (--stats counts every call)\n";
            break;
        }
        const CServiceCall &call = calls[n - first];
        const uint64_t times = n + 1 == m_calls ? call.m_times - m_lastTimes : call.m_times;
        m_out << indent;
        if (call.m_offset == OFFSET_OBJECT_CHANGED)
            m_out << "fnObjectChanged(" << call.m_object << ", " << call.m_a << ")"
                  << (call.m_a == OBJECT_CHANGED_REDRAW ? " (redraw)" : "");
        else if (call.m_offset == OFFSET_INVALIDATE)
            m_out << "fnInvalidate(" << call.m_a << ", " << call.m_b << ")";
        else
            m_out << "fnHostService" << call.m_offset << "(" << call.m_object << ", " << call.m_a << ", " << call.m_b << ")";
        if (times > 1) m_out << " (" << times << " times)";
        m_out << "\n";
    }
    m_calls = end;
    m_lastTimes = calls.empty() ? 0 : calls.back().m_times;
    g_host.Listed(end);
    if (g_host.Unrecorded() > m_unrecorded)
        m_out << indent << "... and " << g_host.Unrecorded() - m_unrecorded << " more calls, past the "
              << CHostServices::MAX_RECORDED_CALLS << " plughost records: counted only (--stats)\n";
    m_unrecorded = g_host.Unrecorded();
    for (size_t i = m_browses; i < g_host.m_browseRequests.size(); ++i) {
        const CBrowseRequest &request = g_host.m_browseRequests[i];
        m_out << indent << "fnBrowseFile(" << request.m_a << ", \"" << request.m_current << "\", " << request.m_b
              << ") answered "
              << (request.m_answered ? "0: \"" + request.m_answer + "\"" : std::string("1 (no answer; --browse gives one)"))
              << "\n";
    }
    m_browses = g_host.m_browseRequests.size();
    if (CMessageBoxCapture *capture = CMessageBoxCapture::Active()) {
        const auto &boxes = capture->Boxes();
        for (size_t i = m_boxes; i < boxes.size(); ++i)
            m_out << indent << "message box \"" << boxes[i].caption << "\": " << boxes[i].text << "\n";
        m_boxes = boxes.size();
    }
}

// Does one action in the given window, the panel or a dialog, and throws a CActionError that
// begins with the action's text when it cannot. The messages are sent, not posted, so the plug-in
// has handled them by the return, and a modal dialog opened by one of them has closed again.
void CActionRunner::Perform(const CAction &action, HWND window, const std::string &where)
{
    if (action.m_verb == ActionVerb::Close) {
        if (window == m_host.Panel()) throw CActionError(action.m_text + ": no dialog is open");
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (action.m_verb == ActionVerb::Object) {
        if (window != m_host.Panel())
            throw CActionError(action.m_text + ": object acts on the panel, not inside " + where);
        CSceneObject *object = m_scene.FindObject(action.m_target);
        if (!object) throw CActionError(action.m_text + ": the scene has no object " + action.m_target);
        m_host.Show(*object);
        m_out << "  the panel of " << object->m_name << " (type " << object->m_type->m_name << ")\n";
        CControls::List(m_host.Panel(), &m_host, m_out, "    ");
        return;
    }
    // By id, else by caption; a label stands for the field after it, but not for a button's verbs.
    const bool wantsButton = action.m_verb == ActionVerb::Click || action.m_verb == ActionVerb::Check ||
                             action.m_verb == ActionVerb::Uncheck;
    const HWND control = CControls::Find(window, action.m_target, wantsButton);
    if (!control) {
        std::ostringstream list;
        CControls::List(window, window == m_host.Panel() ? &m_host : nullptr, list, "  ");
        throw CActionError(action.m_text + ": " + where + " has no control " +
                           (CControls::IsNumber(action.m_target) ? action.m_target : "\"" + action.m_target + "\"") + "; it has:\n" +
                           list.str());
    }
    const ControlKind kind = CControls::KindOf(control);
    const std::string name = CControls::Name(control);
    // Does not return, and the checks below count on that: what follows a call to it can take the
    // condition as met.
    const auto cannot = [&](const std::string &why) { throw CActionError(action.m_text + ": " + name + " " + why); };
    // A sent message would reach a hidden or disabled control as well, though a user could not use
    // it.
    if (!IsWindowVisible(control)) cannot("is hidden");
    if (!IsWindowEnabled(control)) cannot("is disabled");
    switch (action.m_verb) {
    case ActionVerb::Click:
        if (kind != ControlKind::Button && kind != ControlKind::Check && kind != ControlKind::Radio)
            cannot("cannot be clicked; click takes a button, a check box or a radio button");
        SendMessageA(control, BM_CLICK, 0, 0);
        break;
    case ActionVerb::Check:
    case ActionVerb::Uncheck: {
        const bool tick = action.m_verb == ActionVerb::Check;
        if (kind != ControlKind::Check && kind != ControlKind::Radio) cannot("is no check box");
        if (kind == ControlKind::Radio && !tick) cannot("is a radio button: it is cleared by choosing another one");
        const LRESULT wanted = tick ? BST_CHECKED : BST_UNCHECKED;
        // Clicking a box that is already as wanted would change it, so it is left alone.
        if (SendMessageA(control, BM_GETCHECK, 0, 0) == wanted) {
            m_out << "    (" << name << " was " << (tick ? "ticked" : "clear") << " already)\n";
            break;
        }
        // A three-state box takes up to two clicks to get there.
        for (int click = 0; click < 3 && SendMessageA(control, BM_GETCHECK, 0, 0) != wanted && IsWindow(control); ++click)
            SendMessageA(control, BM_CLICK, 0, 0);
        break;
    }
    case ActionVerb::Type: {
        HWND field = control;
        if (kind == ControlKind::Combo) field = FindWindowExA(CControls::InnerCombo(control), nullptr, "Edit", nullptr);
        else if (kind != ControlKind::Edit) cannot("takes no text; type takes a field");
        // A drop-down list has no edit field inside, so the search above finds none.
        if (!field) cannot("is a drop-down list: choose an entry with select:" + action.m_target + "=ENTRY");
        if (GetWindowLongA(field, GWL_STYLE) & ES_READONLY) cannot("is read-only");
        std::string text = action.m_value;
        // "@notes.txt" types the contents of that file, while "@@home" types "@home": the doubled
        // sign loses one and is not taken for a file.
        if (text.compare(0, 2, "@@") == 0) text.erase(0, 1);
        else if (!text.empty() && text[0] == '@') text = read_text_file(text.substr(1), action.m_text);
        text = with_crlf(text);
        SetFocus(field);
        // Selects the whole text and replaces it, as typing over it would. The field then tells
        // its parent of the change, which a multiline field does not do when its text is set with
        // WM_SETTEXT.
        SendMessageA(field, EM_SETSEL, 0, -1);
        SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        // Leave the field as the Tab key does; with nothing to go to, for the window.
        HWND next = GetNextDlgTabItem(GetParent(control), control, FALSE);
        // Moving the focus away makes the field send its notice of losing it, the moment at which
        // many dialogs take the value over.
        SetFocus(next && next != control && next != field ? next : GetAncestor(window, GA_ROOT));
        break;
    }
    case ActionVerb::Select:
    case ActionVerb::DoubleClick: {
        if (kind != ControlKind::Combo && kind != ControlKind::List) cannot("has no entries; select takes a list");
        const bool combo = kind == ControlKind::Combo;
        if (combo && action.m_verb == ActionVerb::DoubleClick) cannot("is a drop-down list: choose with select");
        HWND list = combo ? CControls::InnerCombo(control) : control;
        const LRESULT count = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        LRESULT index = -1;
        // "#3" is the third entry, index 2, and "#0" gives -1 and is refused. A "#" without a
        // number after it is looked up as the text of an entry.
        if (action.m_value.size() > 1 && action.m_value[0] == '#' && CControls::IsNumber(action.m_value.substr(1))) {
            index = std::atoi(action.m_value.c_str() + 1) - 1;
            if (index < 0 || index >= count)
                cannot("has " + std::to_string(count) + " entries, no entry " + action.m_value.substr(1));
        } else {
            // Case is ignored, and the first of several equal entries is taken.
            for (int i = 0; i < count && index < 0; ++i)
                if (lstrcmpiA(CControls::EntryText(list, combo, i).c_str(), action.m_value.c_str()) == 0) index = i;
            if (index < 0) cannot("has no entry \"" + action.m_value + "\" (its entries: " + CControls::Entries(list, combo) + ")");
        }
        const int id = GetDlgCtrlID(control);
        HWND parent = GetParent(control);
        SetFocus(list);
        if (combo) {
            // Setting the selection by message does not notify the parent, so the notice a user's
            // choice would cause is sent by hand, with the id and handle of the outer control.
            SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        } else {
            const bool multiple = GetWindowLongA(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
            // In a list with multiple selection the entry is added to those already selected; in a
            // plain one it replaces the selection.
            if (multiple) SendMessageA(list, LB_SETSEL, TRUE, index);
            else SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // The system tells the parent only when the list asks it to.
            if (GetWindowLongA(list, GWL_STYLE) & LBS_NOTIFY) {
                SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                // The double click comes after the change of selection, so the parent already
                // finds the entry selected.
                if (action.m_verb == ActionVerb::DoubleClick)
                    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
            }
        }
        break;
    }
    default: break;
    }
}
