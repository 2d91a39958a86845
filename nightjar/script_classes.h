// The built-in script classes the object bridge hands to a script's methods.
// Each constructor returns a class-system instance reference; the caller
// releases it with CLS_destroy.
#pragma once

#include "host_blocks.h"

// Module wireframe: class Wireframe.
void WRF_init();
int WRF_wireframe(AddVertexEdgeFn addVertexEdge, HostId objectID);

// Module pov: class Pov.
void POV_init();
int POV_pov(OutputFn output, HostId fileID);

// Module streamio: classes InputStream, OutputStream, CounterStream.
void SIO_init();
int SIO_input_stream(StreamIOFn streamIO, HostId streamID);
int SIO_output_stream(StreamIOFn streamIO, HostId streamID);
int SIO_counter_stream();

// Module dialog: class Dialog and the dialog-template builder.
void DLG_init();
int DLG_dialog();
// Builds the template of the Dialog instance; the address stays valid until the next build.
void *DLG_get_dialog(int dialogRef);
extern void *DLG_bold_font;  // HFONT
// The panel's window procedure (fnDialogProc). It answers every message as
// the default window procedure does; filling the controls from the script
// and reporting the user's changes are not part of it yet.
intptr_t __stdcall DLG_dialog_proc(void *window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Module scene: class Scene, the global scene, the scene-services block.
void SCN_init();
extern SceneServicesBlock *SCN_scene;
// Connects the host's scene-services block: records it in SCN_scene, writes
// the plug-in's identifier and clears the scene-hook words 644 to 688.
void SCN_connect(SceneServicesBlock *block);
