// plughost.exe, the stand-in host. In batch mode (the default) every message
// box a plug-in opens is printed to standard error and closed, so that no
// run waits for a button nobody presses.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "commands.h"
#include "fuzz_command.h"
#include "msgbox_capture.h"
#include "plugin_library.h"

namespace {

// A crash inside a plug-in ends the run with a message naming the call.
LONG WINAPI on_crash(EXCEPTION_POINTERS *info)
{
    const std::string during = CPluginCall::Describe();
    std::fprintf(stderr, "plughost: error: exception 0x%08lx at 0x%p%s%s; stopped\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress, during.empty() ? "" : " during ", during.c_str());
    std::fflush(stderr);
    CFuzzCommand::NoteCrash();
    ExitProcess(3);
}

}  // namespace

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(on_crash);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::unique_ptr<CMessageBoxCapture> capture;
    if (!CHostCommands::Interactive(args)) capture = std::make_unique<CMessageBoxCapture>(true);
    const int code = CHostCommands::Run(args, std::cout, std::cerr);
    if (capture && !capture->Boxes().empty())
        std::cerr << "plughost: " << capture->Boxes().size() << " message box(es) were shown and closed\n";
    std::cout.flush();
    return code;
}
