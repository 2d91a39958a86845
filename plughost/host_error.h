// Errors plughost reports to the user: bad input (scene files, command line,
// plug-in folders) and plug-in answers it cannot work with. Each carries the
// whole message; the command prints it and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

class CHostError : public std::runtime_error {
public:
    explicit CHostError(const std::string &message) : std::runtime_error(message) {}
};
