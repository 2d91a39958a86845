// Resource numbers of the Annex library.
#pragma once

#define IDI_ANNEX 101        // the plug-in's icon in the info block
#define IDB_ANNEX 102        // the type's 16 x 16 toolbar button
#define IDD_ANNEX_PANEL 102  // the properties panel
