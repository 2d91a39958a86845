// Carries out panel actions (panel_actions.h) on the real controls, as a user
// would, and reports what each one made the plug-in do: its calls back into
// the host (fnObjectChanged, fnInvalidate, fnBrowseFile, ...), message boxes,
// and the values plughost handed over through number fields.
//
// A modal dialog runs its own message loop inside the click that opened it,
// so the actions meant for it are carried out from that loop: a WH_CBT hook
// on plughost's thread notices the dialog when it activates and puts a timer
// on it; each tick, once the dialog has painted, does the next action inside
// it. A dialog that no action expects, or that the actions leave open, is
// closed with Cancel; a dialog that does not appear within a few seconds
// stops the actions: nothing waits for ever. A watchdog ends the program when
// the panel stops answering altogether.
#pragma once

#include <windows.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panel_actions.h"
#include "window_picture.h"

class CPanelHost;
class CScene;

class CActionRunner {
public:
    // shot: the picture file of the panel (FILE.png); the dialogs that open go
    // beside it as FILE.dialog1.png (as it opened), FILE.dialog1.screen.png
    // (the screen then: the dialog over the window it came from) and
    // FILE.dialog1.end.png (before it closed). Empty: no pictures.
    CActionRunner(CPanelHost &host, CScene &scene, std::ostream &out, const std::string &shot);
    ~CActionRunner();
    CActionRunner(const CActionRunner &) = delete;
    CActionRunner &operator=(const CActionRunner &) = delete;

    // Runs the actions in order; CActionError when one cannot be done, after
    // every dialog that opened was closed.
    void Run(const std::vector<CAction> &actions);
    int DialogsOpened() const { return m_dialogCount; }
    // The pictures of the dialogs, with the files they are meant for; the
    // command writes them once every action is done.
    const std::vector<std::pair<std::string, CWindowPicture>> &Pictures() const { return m_pictures; }

    // The editor's own actions (wait:, shot:, menu:), done on its window
    // rather than on a panel. Start begins one; Pending, asked on every turn
    // of the loop, is true while it is still waiting (CActionError when it
    // waited too long).
    class CWindowActions {
    public:
        virtual ~CWindowActions() = default;
        virtual void Start(const CAction &action) = 0;
        virtual bool Pending() = 0;
    };
    // Null (the panel command): those actions are refused.
    CWindowActions *m_windowActions = nullptr;

    // How long a dialog action waits for its dialog.
    static constexpr DWORD DIALOG_WAIT_MS = 5000;
    // How long the panel may leave plughost without an answer.
    static constexpr DWORD WATCHDOG_MS = 60000;

private:
    class CWatchdog;
    struct CLevel {
        HWND m_window = nullptr;
        int m_number = 0;
        std::string m_caption;
        CWindowPicture m_last;  // as it looked before the last action in it
        bool m_busy = false;
    };

    void Tick(HWND window);
    void Appeared(HWND window);
    void Step(CLevel &level);
    bool WaitForDialog(const CAction &action);
    void Do(const CAction &action, HWND window, const std::string &where);
    void Perform(const CAction &action, HWND window, const std::string &where);
    void Close(CLevel &level, const std::string &why);
    void PopClosed();
    void Pop(size_t index);
    void Fail(const std::string &message);
    static bool IsWindowAction(const CAction &action);
    bool WindowActionPending();
    // Stops watching: no hook, no watchdog, no number-field reports.
    void Stop();
    void ReportCalls(const std::string &indent);
    std::string DialogShot(int number, const char *suffix) const;
    CLevel *LevelOf(HWND window);

    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnTimer(HWND window, UINT, UINT_PTR, DWORD);

    CPanelHost &m_host;
    CScene &m_scene;
    std::ostream &m_out;
    std::string m_shot;
    std::vector<CAction> m_actions;
    size_t m_next = 0;
    std::string m_error;
    std::vector<CLevel> m_levels;  // the open dialogs, innermost last
    int m_dialogCount = 0;
    DWORD m_waitSince = 0;         // when the pending dialog action began to wait; 0: none
    std::string m_lastAction;      // the last action done, for messages
    HHOOK m_hook = nullptr;
    // What the host had recorded when the last report was made.
    // Lines of calls one report lists at most.
    static constexpr uint64_t LISTED_CALLS = 100;
    uint64_t m_calls = 0;       // the records reported (numbered as CHostServices::FirstCall)
    uint64_t m_lastTimes = 0;   // how often the last of them had been made
    size_t m_browses = 0, m_boxes = 0;
    uint64_t m_unrecorded = 0;
    std::unique_ptr<CWatchdog> m_watchdog;
    std::vector<std::pair<std::string, CWindowPicture>> m_pictures;
};
