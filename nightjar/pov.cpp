// Module pov (placeholder until the class is written).
#include "script_classes.h"
void POV_init() {}
int POV_pov(OutputFn, HostId) { return -1; }
