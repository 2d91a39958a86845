// What plughost check does with each of Nightjar's object types beyond
// reading the report of start-up: it uses the type as the modeller would,
// so that the mistakes that only show in use are found before the modeller
// meets them. An object of the type is asked whether a few points are
// inside it (getInside: its extent's centre and corners, the origin, a
// point far outside); its panel description's lists are checked for options
// out of sorted order (the panel's drop-down list sorts them, and the
// numbers exchanged with the script are positions in that order); and a
// second object is changed through its panel, control by control (check
// boxes and radio buttons clicked, another list entry chosen, numbers
// typed), and after each change its description is compared with the
// type's, from which the panel is made once.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CPluginLibrary;
class CPluginSet;

class CTypeProbe {
public:
    // Tries each object type of the library: one line of account per type to
    // out, the mistakes found to warnings. Returns the number of script
    // errors that occurred (their boxes are reported as they happen).
    static int Run(const CPluginSet &plugins, const CPluginLibrary &library, std::ostream &out,
                   std::vector<std::string> &warnings);
};
