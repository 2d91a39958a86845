// Module object: the object types. After the scripts ran (module scripts),
// it publishes every class that has the ten object methods as an object type;
// when the host connects a type it fills the type's block. The object bridge
// (the host's operations on scripted objects) is the rest of the module.
//
// The module's start-up is OBJ_init_object_interfaces; OBJ_init, whose name
// every other module gives its start-up, is here the handler of the host's
// fnInit (a new object's initial data), as the host interface names it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "class.h"
#include "host_blocks.h"

constexpr int OBJ_MAX_TYPES = 256;

// The host calls fnCreate, fnGetBitmap and fnGetDialog with no argument that
// names the type, so every (type, operation) pair has an entry point of its
// own: a prepared function that calls the operation's handler with the
// type's index. It reads no argument and removes none, whatever the host
// pushed; the host removes what it pushed.
using OBJ_Handler = void *(*)(int index);
using OBJ_Entry = void *(__stdcall *)();

// handler(index); null when it throws, so that nothing leaves through the host call.
void *OBJ_guarded(OBJ_Handler handler, int index);

template <OBJ_Handler Handler, int Index>
void *__stdcall OBJ_entry()
{
    return OBJ_guarded(Handler, Index);
}

template <OBJ_Handler Handler, int... Index>
constexpr std::array<OBJ_Entry, sizeof...(Index)> OBJ_make_entries(std::integer_sequence<int, Index...>)
{
    return {{&OBJ_entry<Handler, Index>...}};
}

// The 256 entry points of one operation, entry i calling handler(i).
template <OBJ_Handler Handler>
constexpr std::array<OBJ_Entry, OBJ_MAX_TYPES> OBJ_entry_table()
{
    return OBJ_make_entries<Handler>(std::make_integer_sequence<int, OBJ_MAX_TYPES>());
}

// One published object type, indexed like its interface.
struct ObjectTypeRecord {
    OBJ_Entry createEntry;      // published as fnCreate: OBJ_create(index)
    OBJ_Entry bitmapEntry;      // fnGetBitmap: OBJ_get_bitmap(index)
    OBJ_Entry dialogEntry;      // fnGetDialog: OBJ_get_dialog(index)
    int dialogRef;              // the type's cached Dialog instance; -1 until the first create
    HWND panelWindow;           // the type's properties panel, once made
    const char *className;      // shared with the class table
    ObjectTypeBlock *block;     // the host's block, once connected
};

extern ObjectTypeRecord OBJ_classes[OBJ_MAX_TYPES];
extern int OBJ_num_classes;
// The ten methods a class needs to become an object type, then a null.
extern const char *const OBJ_required_methods[];
// Set by the script method redraw while a value change is handled.
extern int OBJ_redraw;

// Start-up: runs the scripts of the Plugins folder beside the host's
// executable (module scripts), then publishes the object types. Returns
// their number.
int OBJ_init_object_interfaces();
// Publishes every class of the class table that has the required methods
// (at most 256), in the table's order. Returns the number published.
int OBJ_publish();
// Connects object type index to the host's block: identifier, names, flags
// and operations.
void OBJ_connect(int index, ObjectTypeBlock *block);

// Reads count bytes from a hexadecimal text, two characters a byte, each
// pair converted as strtol does with base 16 (low 8 bits kept); characters
// past the end of the text count as absent.
void OBJ_read_hex_pairs(const char *text, uint8_t *bytes, size_t count);
// The name of a type whose script gives none: its identifier bytes as "%2X" each.
std::string OBJ_default_name(const uint8_t identifier[8]);
// Fills typeName and namePattern (the name, then "%03d"), cutting a long name
// so that both fit their 32 bytes; a % of the name is doubled in namePattern
// so that the host's formatting shows it as it is.
void OBJ_write_names(BlockHead *head, const char *name);

// ---------------------------------------------------------------------------
// The object bridge.

// One scene object of a scripted type; its address is the instance pointer
// the host passes back.
struct InstanceRecord {
    int32_t objectRef;        // instance reference of the script object
    int32_t state;            // edited by the host: STATE_DECLARE, STATE_PRINTED
    int32_t hostHandle;       // the host's handle of the object; 0 until found
    ObjectTypeRecord *type;
};
static_assert(sizeof(InstanceRecord) == 16, "InstanceRecord is 16 bytes");

// The object the host has made current (shown in the panel); null when none.
extern InstanceRecord *OBJ_current;

// The three per-type handlers, reached through the entry points.
Instance OBJ_create(int index);
void *OBJ_get_bitmap(int index);  // HBITMAP
void *OBJ_get_dialog(int index);  // dialog template
// redraw(): the native method every published class gets.
int OBJ_lua_redraw(lua_State *L);
// Tells the host that the current object changed, if a script asked for a
// redraw during the value change being handled.
void OBJ_do_redraw();
// Finds (once) the host's handle of the object; false when it is not found.
bool OBJ_get_moray_handle(InstanceRecord *record);
// Copies the host's scale, rotation and translation into the script's xforms.
void OBJ_set_transforms(InstanceRecord *record);
