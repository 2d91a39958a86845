// Module report: what start-up did with each script (ran, or its error; the
// classes it registered; which became object types and which methods the
// others lack), the script method running now, and the controls an object
// describes. It serves a stand-in host that checks scripts before they reach
// the modeller, through extra exports the modeller never calls
// (NightjarUseScripts, NightjarScriptReport, NightjarActivity,
// NightjarControls); what the modeller meets is unchanged: no box, no other
// order. The other modules tell it what happens through the RPT_ hooks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_blocks.h"

// A script starts and ends running: status 0 it ran, above 0 its error
// (the text reported last is kept), below 0 it was not run (reason given).
void RPT_script_begins(const std::string &path);
void RPT_script_ends(int status, const char *reason = nullptr);
// registerClass took a class of that name (the class table's own copy).
void RPT_class_registered(const char *name);
// The text of a script error, as _ERRORMESSAGE is handed it.
void RPT_error_reported(const char *text);
// What getProperties gave for published type index, when the host connected it.
void RPT_type_properties(int index, const std::optional<std::string> &name,
                         const std::optional<std::string> &identifier);
// The scripts to run instead of the Plugins folder (folders and files), when
// the stand-in host asked for them before start-up; null otherwise.
const std::vector<std::string> *RPT_scripts_override();

// Names the script method in progress for the length of a scope.
class RPT_MethodScope {
public:
    explicit RPT_MethodScope(const char *method);
    ~RPT_MethodScope();
    RPT_MethodScope(const RPT_MethodScope &) = delete;
    RPT_MethodScope &operator=(const RPT_MethodScope &) = delete;

private:
    const char *m_outer;
};

extern "C" {
// Before GetDLLInfo: the scripts to run instead of the Plugins folder, one
// path a line, each a folder (its .lua and .tamp files, as the Plugins
// folder's) or a script file; 1 taken, 0 when start-up already ran.
int32_t __cdecl NightjarUseScripts(const char *paths);
// After start-up: one record a line, fields divided by tabs, tabs, line
// breaks and backslashes inside a field written as \t, \n and \\:
//   script PATH OUTCOME MESSAGE            OUTCOME ran, error or not-run
//   class NAME SCRIPT TYPE MISSING         SCRIPT the script's number (from 0);
//                                          TYPE the type index or -; MISSING the
//                                          absent methods, each as method or
//                                          method=field (a field of another case)
//   type INDEX CLASS HAS_NAME NAME HAS_ID ID   getProperties' texts (HAS_ 1 or 0)
//   note SCRIPT TEXT                       a place of the script that newer Lua
//                                          reads another way ("file:line: ...")
const char *__cdecl NightjarScriptReport();
// The script method running now ("toPOV"), or, during start-up, the script
// being run; "" when nothing runs.
const char *__cdecl NightjarActivity();
// The controls of a fresh getDialog of the object, one a line: ID TYPE LABEL
// MIN MAX DECIMALS (by tabs; the numbers only for an editBox). "" for no object.
const char *__cdecl NightjarControls(Instance instance);
}
