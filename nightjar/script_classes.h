// The built-in script classes the object bridge hands to a script's methods.
// An instance that carries a host callback is a CLS_Bound: its owner's scope
// is the operation (the instance is released and its callback closed at the
// end of it). The counting stream carries none: a plain instance reference,
// released with CLS_destroy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "class.h"
#include "host_blocks.h"

struct lua_State;
struct InstanceRecord;

// Module wireframe: class Wireframe.
void WRF_init();
extern const CLS_BoundKind WRF_kind;
CLS_Bound WRF_wireframe(AddVertexEdgeFn addVertexEdge, HostId objectID);

// Module pov: class Pov.
void POV_init();
extern const CLS_BoundKind POV_kind;
CLS_Bound POV_pov(OutputFn output, HostId fileID);

// Module streamio: classes InputStream, OutputStream, CounterStream.
void SIO_init();
extern const CLS_BoundKind SIO_input_kind, SIO_output_kind;
CLS_Bound SIO_input_stream(StreamIOFn streamIO, HostId streamID);
CLS_Bound SIO_output_stream(StreamIOFn streamIO, HostId streamID);
int SIO_counter_stream();
// A save that hands the host exactly the size the counting run announced
// (the host lays out its file on that size): writes beyond it are dropped,
// and Finish completes a shorter save with zero bytes and reports either
// difference as a script error. A size below 0 (none was announced) passes
// every write as it comes.
class SIO_SizedSave {
public:
    SIO_SizedSave(StreamIOFn streamIO, HostId streamID, int32_t size)
        : m_streamIO(streamIO), m_streamID(streamID), m_size(size), m_written(0)
    {
    }
    // A save left by an exception is still completed (without a report).
    ~SIO_SizedSave();
    SIO_SizedSave(const SIO_SizedSave &) = delete;
    SIO_SizedSave &operator=(const SIO_SizedSave &) = delete;

    // An OutputStream writing through this save.
    CLS_Bound Stream();
    // Completes the stream to the size; returns the bytes the script wrote.
    int32_t Finish();

private:
    static int32_t __stdcall Write(HostId self, void *buffer, int32_t count);
    void Complete();

    StreamIOFn m_streamIO;
    HostId m_streamID;
    int32_t m_size;
    int32_t m_written;
};
// True when the host's read stream reports the bytes it delivered (the host
// exports HOST_STREAM_REPORTS_EXPORT); set at start-up.
extern bool SIO_reported_reads;

// Module dialog: class Dialog and the dialog-template builder.
// A control's label in the template holds at most this many characters:
// far more than a control of the panel's width shows, and a longer text
// can make a host's window system refuse the whole template.
constexpr int DLG_LABEL_LIMIT = 255;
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
// One control of a description as the reading rules give it: type and label
// as text (null when neither text nor number), its id, and for an editBox
// (the kind fnGetControlInfo describes) its range and decimals.
struct DLG_ControlFields {
    const char *type;
    const char *label;
    int32_t id;
    bool editBox;
    double min, max;
    int32_t decimals;
    std::vector<std::string> options;  // a listBox's, in the script's order
};
// Calls visit with each control of the description at stack index dialog
// that is a table, in order; the texts stay valid during the call only.
void DLG_each_control(lua_State *L, int dialog, const std::function<void(const DLG_ControlFields &)> &visit);
// A fresh description from the getDialog of the object instance objectRef:
// a new Dialog instance handed to the method, then pushed; its reference, for
// CLS_destroy. The method's result (0 when it ran) goes to *status when asked.
int DLG_describe(int objectRef, int *status = nullptr);
extern void *DLG_bold_font;  // HFONT
// Deletes the panels' bold font that DLG_init made (the library is unloaded).
void DLG_free_font();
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
