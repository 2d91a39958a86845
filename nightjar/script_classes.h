// The built-in script classes the object bridge hands to a script's methods.
// Each constructor returns a class-system instance reference; the caller
// releases it with CLS_destroy.
#pragma once

#include "host_blocks.h"

struct lua_State;
struct InstanceRecord;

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
// Reading a description at stack index dialog (what it leaves pushed stays):
// the name in the value of the texture control number index (from 0) of the
// controls, cut to 63 characters, into buffer; false when there is no such
// control. The editBox of that id described for the host; false, and the
// record untouched, when that control is no editBox.
bool DLG_texture_name(lua_State *L, int dialog, int32_t index, char *buffer);
bool DLG_control_info(lua_State *L, int dialog, int32_t id, ControlInfoRecord *info);
extern void *DLG_bold_font;  // HFONT
// Fills the panel of the object's type with the object's values from a fresh
// description; first is 1 when the panel has just been made (list entries are
// added only then), 0 for a refresh. Nothing without an open panel.
void DLG_set_controls(InstanceRecord *object, int first);
// The panel's window procedure (fnDialogProc): shows the current object when
// the panel is made, turns every change the user makes into one call of the
// object's valueChanged and shows the panel again. Every message is answered
// with what the default window procedure answers for it.
intptr_t __stdcall DLG_dialog_proc(void *window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Module scene: class Scene, the global scene, the scene-services block.
void SCN_init();
extern SceneServicesBlock *SCN_scene;
// Connects the host's scene-services block: records it in SCN_scene, writes
// the plug-in's identifier and clears the scene-hook words 644 to 688.
void SCN_connect(SceneServicesBlock *block);
