// Module dialog (placeholder until the class is written).
#include "script_classes.h"
void *DLG_bold_font = nullptr;
void DLG_init() {}
int DLG_dialog() { return -1; }
void *DLG_get_dialog(int) { return nullptr; }
