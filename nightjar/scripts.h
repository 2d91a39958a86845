// Module scripts: finds the scripts of the Plugins folder and runs them,
// plain (.lua) or compressed (.tamp). Publication of the classes they
// register is the object module's (OBJ_init_object_interfaces).
#pragma once

#include <string>
#include <vector>

// The scripts folder for the host executable's path: beside it, or .\Plugins
// when the path holds no backslash.
std::string SCR_plugins_folder(const char *exePath);
// Runs every name.lua and name.tamp of the folder, in byte-wise name order,
// each in a block of its own; a script's error ends only that script.
void SCR_run_scripts(const std::string &folder);
// Runs the scripts named instead of the Plugins folder's (module report):
// each path a folder, run as above, or a .lua or .tamp file.
void SCR_run_list(const std::vector<std::string> &paths);
