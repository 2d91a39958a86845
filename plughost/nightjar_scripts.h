// What plughost learns from Nightjar about its scripts, through the extra
// exports Nightjar has for a stand-in host (the modeller calls none of them):
// which scripts to run instead of the Plugins folder (set before start-up),
// how each script went and what became of its classes, the script method
// running now, and the controls an object describes.
#pragma once

#include <string>
#include <vector>

#include "host_blocks.h"

class CPluginLibrary;

struct CScriptRecord {
    std::string m_path;
    std::string m_outcome;   // "ran", "error" or "not-run"
    std::string m_message;   // the error, or why it was not run
};

// The object methods a class needs to become an object type.
constexpr size_t OBJECT_METHOD_COUNT = 10;

struct CClassRecord {
    std::string m_name;
    size_t m_script = 0;     // index into CScriptReport::m_scripts
    int m_type = -1;         // the object type's interface index; -1: not published
    // The methods the class lacks, each with a field of the same name in
    // another case when it has one ("toPOV", "toPov").
    std::vector<std::pair<std::string, std::string>> m_missing;
};

struct CTypeRecord {
    int m_index = 0;
    std::string m_class;
    bool m_hasName = false, m_hasId = false;
    std::string m_name, m_id;  // the texts getProperties gave
};

struct CScriptReport {
    std::vector<CScriptRecord> m_scripts;
    std::vector<CClassRecord> m_classes;
    std::vector<CTypeRecord> m_types;
    std::vector<std::string> m_notes;  // "file:line: ..." places newer Lua reads another way
};

// One control of an object's panel description.
struct CControlRecord {
    int m_id = 0;
    std::string m_type;      // "editBox", "checkBox", ...
    std::string m_label;
    bool m_isNumber = false; // an editBox: the range below holds
    double m_min = 0, m_max = 0;
    int m_decimals = 0;
};

class CNightjarScripts {
public:
    // The scripts the next loads of Nightjar run instead of its Plugins
    // folder (folders and script files); empty: the Plugins folder.
    static void Use(const std::vector<std::string> &paths);
    static const std::vector<std::string> &Used();
    // Where Nightjar reads its scripts without Use: the Plugins folder
    // beside plughost.exe.
    static std::string DefaultFolder();
    // Called between loading a library and its GetDLLInfo.
    static void Prepare(void *module);

    // Whether the library is a Nightjar that reports on its scripts.
    static bool Reports(const CPluginLibrary &library);
    static CScriptReport Report(const CPluginLibrary &library);
    // The script method running now, "" when none (or no Nightjar).
    static std::string Activity(const CPluginLibrary &library);
    // The controls of the object's description; false when the library
    // cannot tell.
    static bool Controls(const CPluginLibrary &library, Instance instance, std::vector<CControlRecord> &controls);
};
