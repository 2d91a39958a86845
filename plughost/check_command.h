// plughost check [SCRIPT...]: what Nightjar did with the scripts, for their
// author: each script it read, in order, whether it ran or its error; the
// classes it registered, which became object types (name, identifier, name
// pattern) and, for the others, the methods they lack; then warnings about
// identifiers (shared, malformed) and scripts present twice (.lua and .tamp).
// With SCRIPTs, Nightjar reads only those files. The warnings are given by
// every command (CScriptWarnings), check only adds the account.
#pragma once

#include <string>
#include <vector>

class CCommandRun;
class CPluginSet;

class CScriptWarnings {
public:
    // Types of any plug-in that share an identifier; Nightjar types whose
    // getProperties gave no identifier or not 16 hexadecimal digits; scripts
    // that are in a folder both as .lua and .tamp.
    static std::vector<std::string> Of(const CPluginSet &plugins);
};

class CCheckCommand {
public:
    static int Command(CCommandRun &run);
};
