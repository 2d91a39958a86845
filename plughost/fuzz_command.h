// plughost fuzz: damaged stored data of every object type, object after
// object in one process, through load, save, export and the views, with an
// oracle for each object (see fuzz_command.cpp and docs/plughost.md).
#pragma once

class CCommandRun;

class CFuzzCommand {
public:
    static int Command(CCommandRun &run);
    // For the crash handler: writes the case in progress (a scene file that
    // reproduces it) and says where; nothing when no case runs.
    static void NoteCrash() noexcept;
};
