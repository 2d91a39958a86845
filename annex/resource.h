// Resource numbers of the Annex library.
#pragma once

#define IDI_ANNEX 101        // the plug-in's icon in the info block
#define IDB_ANNEX 102        // the type's 16 x 16 toolbar button
#define IDD_ANNEX_PANEL 102  // the properties panel
#define IDD_ANNEX_ADVANCED 131  // the settings dialog

// Controls of the panel and the settings dialog.
#define IDC_ANNEX_FILENAME 1016      // panel: the include file's name
#define IDC_ANNEX_BROWSE 1017        // panel: "Browse"
#define IDC_ANNEX_ADVANCED 1018      // panel: "Advanced"
#define IDC_ANNEX_CORNER1_X 1019     // settings: corner 1 X, Y, Z, corner 2 X, Y, Z
#define IDC_ANNEX_CORNER1_Y 1020
#define IDC_ANNEX_CORNER1_Z 1021
#define IDC_ANNEX_CORNER2_X 1022
#define IDC_ANNEX_CORNER2_Y 1023
#define IDC_ANNEX_CORNER2_Z 1024
#define IDC_ANNEX_USE_MORAY_BROWSE 1025
#define IDC_ANNEX_XFORM 1026
#define IDC_ANNEX_NO_UNION 1028
