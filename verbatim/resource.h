// Resource numbers of the Verbatim library.
#pragma once

#define IDI_VERBATIM 101        // the plug-in's icon in the info block
#define IDB_VERBATIM 102        // the type's 16 x 16 toolbar button
#define IDD_VERBATIM_PANEL 131  // the properties panel
