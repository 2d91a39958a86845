// The watch command: a script author's loop. It runs commands on a scene,
// then again whenever the scene file or a script changes, each run in this
// process and reported as the command alone would report it, so that every
// save of a script shows its effect without a new start of plughost.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CWatchCommand {
public:
    // Runs `watch SCENE [COMMAND...]` (args: the whole command line, without
    // the program name); every option word goes to each command. Returns 2
    // for a wrong command line (also one that a command of the first round
    // refused) and 1 for a missing scene; otherwise it runs until Ctrl+C, or
    // until PLUGHOST_WATCH_ROUNDS rounds are done (then 0).
    static int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
};
