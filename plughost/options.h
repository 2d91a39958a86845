// plughost's command line: the options and arguments of one run, read from
// the words of the command line, and the usage text shown with a mistake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_error.h"

extern const char *const PLUGHOST_USAGE;

// A mistake on the command line: the usage follows the message.
class CUsageError : public CHostError {
public:
    using CHostError::CHostError;
};

// --value [OBJECT:]ID=VALUE
struct CValueSetting {
    std::string m_object;  // empty: every object
    int32_t m_id = 0;
    double m_value = 0;
    bool m_raw = false;    // --raw-value: any id, the value as given
};

struct COptions {
    std::string m_command;
    std::vector<std::string> m_arguments;
    std::string m_plugins;
    std::string m_output;
    bool m_interactive = false;
    bool m_png = false;
    bool m_force = false;
    bool m_hasBrowse = false;
    std::string m_browse;
    std::vector<CValueSetting> m_values;
    int m_width = 640;
    int m_height = 480;
    int m_count = 0;  // new: objects of each type; 0: one, in a row; fuzz: objects of each type
    uint64_t m_seed = 1;  // fuzz: which mutations
    size_t m_from = 0;    // fuzz: the first case
    bool m_stats = false;
    std::string m_shot;  // panel: the picture file
    bool m_help = false;       // --help, -h: the usage, on standard output
    bool m_live = false;       // --live: edit with the live workbench
    bool m_version = false;    // --version: the release's version, on standard output
    bool m_keepGoing = false;  // --keep-going: a script error does not fail the command
    std::vector<std::string> m_scripts;  // --scripts DIR: Nightjar's scripts instead of its Plugins folder
    std::string m_povray;      // --povray COMMAND: render's POV-Ray (else PLUGHOST_POVRAY)

    // The options of a command line (without the program name); CUsageError
    // for an unknown option, a missing or a bad value.
    static COptions Parse(const std::vector<std::string> &args);
    // Whether the option word is one that takes the word after it as its value.
    static bool TakesValue(const std::string &option);
};

constexpr long MAX_COUNT = 100000;  // new --count: ten times the largest scenes we measure
