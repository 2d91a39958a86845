// Module streamio (placeholder until the class is written).
#include "script_classes.h"
void SIO_init() {}
int SIO_input_stream(StreamIOFn, HostId) { return -1; }
int SIO_output_stream(StreamIOFn, HostId) { return -1; }
int SIO_counter_stream() { return -1; }
