// Resource numbers of the Verbatim library.
#pragma once

#define IDI_VERBATIM 101        // the plug-in's icon in the info block
#define IDB_VERBATIM 102        // the type's 16 x 16 toolbar button
#define IDD_VERBATIM_PANEL 131  // the properties panel
#define IDD_VERBATIM_EDITOR 132 // the code editor
#define IDS_NB_CARACTERS 103    // status pane 0's first text
#define IDS_LINES 104           // status pane 1's first text

// Controls of the panel and the editor.
#define IDC_VERBATIM_EDIT 1010        // panel: opens the editor
#define IDC_VERBATIM_CODE 1011        // editor: the text
#define IDC_VERBATIM_EXPORT 1012      // panel: "Export"
#define IDC_VERBATIM_ANYWHERE 1013    // panel: the five locations
#define IDC_VERBATIM_BEGINNING 1014
#define IDC_VERBATIM_BEFORE_REFERENCES 1015
#define IDC_VERBATIM_BEFORE_OBJECTS 1016
#define IDC_VERBATIM_ENDING 1017
