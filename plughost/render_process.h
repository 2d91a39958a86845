// A program run in the background with its output collected in a file:
// started, polled without waiting, killed, or waited for. On Windows it is a
// Windows program. Under wine a program named by an absolute Linux path
// (/usr/bin/povray) runs as the Linux program it is, through the Linux
// shell: wine starts such a program but hands back neither a handle to wait
// on nor its exit code, so the shell writes the code and the process numbers
// into files that are polled instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One word of the command line: a switch with a file or folder name joined
// to it (+I and the scene), or plain text when m_path is empty. The name is
// turned into the program's own (a Linux path for a Linux program) and the
// word quoted as its command line wants.
struct CProgramWord {
    std::string m_text;
    std::string m_path;
};

class CRenderProcess {
public:
    virtual ~CRenderProcess() = default;

    // Starts program (a command line of the user's, to which the words are
    // added) in folder. CHostError when it cannot be started.
    static std::unique_ptr<CRenderProcess> Start(const std::string &program, const std::vector<CProgramWord> &words,
                                                 const std::string &folder);

    // Whether the command line starts a Linux program: under wine, one
    // whose program is an absolute Linux path.
    static bool IsLinuxProgram(const std::string &program);

    // Whether the program has ended; never waits.
    virtual bool Ended() = 0;
    // Ends the program at once; returns when it has ended.
    virtual void Kill() = 0;
    // Once ended: its exit code (-1 when it ended without one, killed).
    virtual int ExitCode() const = 0;
    // What it wrote to its standard output and error so far.
    virtual std::string Output() const = 0;
};
