// The watch command's loop over CChangeWatch and CHostCommands.
#include "watch_command.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "change_watch.h"
#include "commands.h"
#include "files.h"
#include "msgbox_capture.h"
#include "nightjar_scripts.h"
#include "options.h"
#include "plugin_library.h"

namespace {

constexpr int POLL_MS = 300;  // how often the files are looked at: a save shows within a third of a second

// The watch command line, taken apart.
struct CWatchLine {
    std::string m_scene;
    std::vector<std::string> m_commands;
    std::vector<std::string> m_options;  // every option word, with its value, in order
    std::vector<std::string> m_scripts;  // the --scripts folders
};

CWatchLine take_apart(const std::vector<std::string> &args)
{
    CWatchLine line;
    bool sawCommand = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (COptions::TakesValue(word) && i + 1 < args.size()) {
            line.m_options.push_back(word);
            line.m_options.push_back(args[++i]);
            if (word == "--scripts") line.m_scripts.push_back(args[i]);
        } else if (word.size() > 1 && word[0] == '-') {
            line.m_options.push_back(word);
        } else if (!sawCommand) {
            sawCommand = true;  // "watch" itself
        } else if (line.m_scene.empty()) {
            line.m_scene = word;
        } else {
            line.m_commands.push_back(word);
        }
    }
    if (line.m_commands.empty()) {
        line.m_commands = {"views"};
        line.m_options.push_back("--png");
    }
    return line;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string clock_time()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    return text;
}

// PLUGHOST_WATCH_ROUNDS: how many rounds to run before ending (for tests); 0: no end.
long rounds_wanted()
{
    const char *text = std::getenv("PLUGHOST_WATCH_ROUNDS");
    return text ? std::max(0L, std::strtol(text, nullptr, 10)) : 0;
}

// One command of a round, as its own plughost run would do it: check takes
// no scene; the message boxes it closed are counted after it. Its exit code.
int run_one(const CWatchLine &line, const std::string &command, std::ostream &out, std::ostream &err)
{
    std::vector<std::string> args{command};
    if (command != "check") args.push_back(line.m_scene);
    args.insert(args.end(), line.m_options.begin(), line.m_options.end());
    const int code = CHostCommands::Run(args, out, err);
    if (CMessageBoxCapture *capture = CMessageBoxCapture::Active()) {
        const size_t boxes = capture->Take().size();
        if (boxes) err << "plughost: " << boxes << " message box(es) were shown and closed\n";
    }
    out.flush();
    err.flush();
    return code;
}

}  // namespace

int CWatchCommand::Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    const CWatchLine line = take_apart(args);
    if (line.m_scene.empty()) {
        err << "plughost: watch needs a scene: plughost watch SCENE [COMMAND...]\n";
        return 2;
    }
    for (const std::string &command : line.m_commands)
        if (command == "watch") {
            err << "plughost: watch cannot watch a watch: name the commands to run, such as views render\n";
            return 2;
        }
    if (!CFiles::Exists(line.m_scene) || CFiles::IsFolder(line.m_scene)) {
        err << "plughost: watch: no scene " << line.m_scene << "\n";
        return 1;
    }
    std::vector<std::string> watched{line.m_scene};
    if (line.m_scripts.empty())
        watched.push_back(CNightjarScripts::DefaultFolder());
    else
        watched.insert(watched.end(), line.m_scripts.begin(), line.m_scripts.end());
    CChangeWatch watch(watched);
    const long rounds = rounds_wanted();
    for (long round = 1;; ++round) {
        out << "== watch " << clock_time() << ": " << joined(line.m_commands) << " " << line.m_scene << "\n";
        out.flush();
        for (const std::string &command : line.m_commands) {
            // A wrong command line (exit code 2: an unknown command, render
            // without a POV-Ray) does not get better with a change of a file.
            if (run_one(line, command, out, err) == 2 && round == 1) {
                err << "plughost: watch: stopped, since the command line of " << command << " is wrong (see above)\n";
                return 2;
            }
        }
        if (rounds && round >= rounds) return 0;
        out << "== watch: waiting for a change of " << joined(watched) << " (Ctrl+C ends)\n";
        out.flush();
        watch.WaitForChange(POLL_MS);
    }
}
