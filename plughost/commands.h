// plughost's command line. The commands run in-process on the streams given,
// so that the tests can run many of them in one process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CHostCommands {
public:
    // Runs one command line (without the program name); the exit code: 0
    // done, 1 failed (the message is on err), 2 the command line was wrong.
    static int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
    // Whether the command line asks for message boxes to be left to the user.
    static bool Interactive(const std::vector<std::string> &args);
};
