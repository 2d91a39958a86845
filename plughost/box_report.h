// Message boxes in batch mode, told with what was running: each box caught
// during a command is echoed as "[message box] during toPOV of Stairs001:
// CAPTION: TEXT" (the script method, when Nightjar can name it, else the
// host operation), and the script errors among them are counted, so that
// the command can fail after one and a failed object can be told apart.
#pragma once

#include <functional>
#include <string>

struct CapturedBox;

class CBoxReport {
public:
    // Reports the boxes of the command's life; not nested.
    CBoxReport();
    ~CBoxReport();
    CBoxReport(const CBoxReport &) = delete;
    CBoxReport &operator=(const CBoxReport &) = delete;

    // Script errors so far in the command ("Lua error" boxes, and Nightjar's
    // own "error" boxes); 0 outside a command.
    static int ScriptErrors();
    // The first script error's box text and what was running then.
    static const std::string &FirstError();
    static const std::string &FirstErrorDuring();
    static const std::string &LastErrorDuring();
    // "toPOV of Stairs001 (fnPrint)", "GetDLLInfo of nightjar.dll (the script
    // Z:\...\mine.lua)" or "" when no plug-in call runs.
    static std::string During();
    // Whether a box is a script error.
    static bool IsScriptError(const CapturedBox &box);
    // Told of every box caught, with what was running then (the live
    // editor's message pane); empty: none.
    using Listener = std::function<void(const std::string &during, const CapturedBox &box)>;
    static void SetListener(Listener listener);
    // Whether a script call of the object (by name) was stopped by the
    // plug-in's time limit during the command. Such an object most likely
    // loops again in its next call, and each call would hold the command
    // for the whole limit, so its further drawing, export and inside calls
    // are skipped: true when operation should be skipped, and the first
    // time it says so (as a warning naming the object, what was stopped and
    // the operation skipped).
    static bool SkipsStopped(const std::string &object, const std::string &described, const char *operation);
};
