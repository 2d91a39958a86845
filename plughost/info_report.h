// The info command's report on the plug-ins of a folder.
#pragma once

#include <iosfwd>

#include "plugin_library.h"

class CInfoReport {
public:
    // The folders, then each library with its texts and interfaces, the
    // files that were not used, and the totals.
    static void Write(const CPluginSet &plugins, std::ostream &out);
};
