// Module wireframe (placeholder until the class is written).
#include "script_classes.h"
void WRF_init() {}
int WRF_wireframe(AddVertexEdgeFn, HostId) { return -1; }
