// Resource numbers of the test dialogs.
#pragma once

// Gives the tests and the dialog classes the same numbers for templates, pane texts and controls.
#define IDD_TEST_PANEL 100
#define IDD_TEST_MODAL 101
#define IDS_PANE_FIRST 200
#define IDS_PANE_SECOND 201

#define IDC_TEXT 1001
#define IDC_CHECK 1002
#define IDC_SOLO_A 1003
#define IDC_SOLO_B 1004
#define IDC_TRIO_0 1005
#define IDC_TRIO_1 1006
#define IDC_TRIO_2 1007
#define IDC_PUSH 1008
