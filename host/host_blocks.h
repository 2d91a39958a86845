// The blocks and records through which the modeller and a plug-in work after
// registration: the object-type block (one per object type), the scene-services
// block (one per plug-in), the auxiliary block, the small records passed to the
// host's services, and the mesh-builder record.
//
// All integers are 32-bit little-endian, doubles IEEE 754, pointers 32-bit.
// Every operation and host service is __stdcall (callee cleans), except
// Nightjar's three per-type entry points, which take no argument. A field the
// plug-in does not write keeps what the host put there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_info.h"

typedef void *Instance;      // the plug-in's own pointer for one scene object
typedef int32_t HostHandle;  // the host's handle of a scene object
typedef void *HostId;        // fileID, streamID, objectID: opaque to the plug-in

// Per-request host callbacks, valid only during the operation that received them.
typedef void(__stdcall *StreamIOFn)(HostId streamID, void *buffer, int32_t count);
// A host may say that its fnLoad streamIO returns the number of bytes it
// delivered, by exporting from its executable an int32 of this name that is
// not 0 (plughost does); the modeller's streamIO returns nothing of meaning.
typedef int32_t(__stdcall *ReportingStreamIOFn)(HostId streamID, void *buffer, int32_t count);
constexpr char HOST_STREAM_REPORTS_EXPORT[] = "streamIOReportsDelivered";
typedef void(__stdcall *OutputFn)(HostId fileID, const char *text);
typedef void(__stdcall *AddVertexEdgeFn)(HostId objectID, const double *segment);

struct AttributeRecord;
struct TransformRecord;
struct ControlInfoRecord;
struct MeshBuilderRecord;

// Operations of the object-type block, in the host's argument order.
typedef Instance(__stdcall *CreateFn0)();                  // Nightjar: no argument
typedef Instance(__stdcall *CreateFn1)(void *hostArg);     // framework: one argument
typedef void(__stdcall *InitFn)(Instance);
typedef void(__stdcall *LoadFn)(Instance, StreamIOFn, HostId streamID, int32_t extra);
typedef void(__stdcall *SaveFn)(Instance, StreamIOFn, HostId streamID);
typedef int32_t(__stdcall *GetStreamSizeFn)(Instance);
typedef void(__stdcall *CopyFn)(Instance destination, Instance source);
typedef void(__stdcall *DestroyFn)(Instance);
typedef void(__stdcall *GetInsideFn)(Instance, double *x, double *y, double *z, int32_t *result,
                                     int32_t unused);
typedef void(__stdcall *GetWireframeInfoFn)(Instance, int32_t *a, int32_t *b);
typedef void(__stdcall *BuildWireframeFn)(Instance, int32_t a, int32_t b, int32_t c);
typedef int32_t(__stdcall *PrintFn)(Instance, HostId fileID, const char *name, OutputFn);
typedef int32_t(__stdcall *PostPrintFn)(Instance, HostId fileID, OutputFn);
typedef int32_t(__stdcall *PrintAgainFn)(Instance, HostId fileID, int32_t a, OutputFn);
typedef int32_t(__stdcall *ChangeStateFn)(Instance, uint32_t keepMask, uint32_t setBits);
typedef void(__stdcall *BuildLazyWireframeFn)(Instance, HostId objectID, AddVertexEdgeFn);
typedef int32_t(__stdcall *HostService3Fn)(Instance, int32_t a, int32_t b);
typedef int32_t(__stdcall *HostService2Fn)(Instance, int32_t a);
typedef int32_t(__stdcall *GetObjectAttributesFn)(Instance, AttributeRecord *);
typedef int32_t(__stdcall *GetTextureNameFn)(Instance, int32_t index, char *buffer);
typedef int32_t(__stdcall *BuildMeshFn)(Instance, int32_t a, MeshBuilderRecord *);
typedef void *(__stdcall *GetDialogFn)();
typedef void(__stdcall *FreeDialogFn)(void *dialogTemplate);
typedef int32_t(__stdcall *GetControlInfoFn)(Instance, int32_t id, ControlInfoRecord *);
typedef int32_t(__stdcall *ValueChangedFn)(Instance, int32_t id, double value);
typedef intptr_t(__stdcall *DialogProcFn)(void *window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam);
typedef void *(__stdcall *CreatePanelFn)(void *parentWindow);
typedef int32_t(__stdcall *FreePanelFn)(void *panel);
typedef int32_t(__stdcall *AttachPanelFn)(Instance);
typedef int32_t(__stdcall *NotifyFn)(Instance, int32_t event);
typedef void *(__stdcall *GetBitmapFn)();                  // HBITMAP
typedef int32_t(__stdcall *ObjectChangedFn)(Instance, int32_t code);

// Services of the scene-services block.
typedef int32_t(__stdcall *GetTransformsFn)(HostHandle, TransformRecord *);
typedef int32_t(__stdcall *GetAttributesFn)(HostHandle, AttributeRecord *);
typedef int32_t(__stdcall *OpenListFn)(int32_t selector, int32_t *list);
typedef int32_t(__stdcall *GetListItemFn)(int32_t list, int32_t index, HostHandle *handle);
typedef int32_t(__stdcall *CloseListFn)(int32_t list);
typedef int32_t(__stdcall *InvalidateFn)(int32_t a, int32_t b);
typedef int32_t(__stdcall *BrowseFileFn)(int32_t a, char *buffer512, int32_t b);
// Scene hooks, written by the plug-in.
typedef int32_t(__stdcall *SceneNotifyFn)(HostHandle, int32_t code);
typedef int32_t(__stdcall *ExportPhaseFn)(HostId fileID, int32_t phase, OutputFn);

// Values the plug-ins exchange through these blocks.
enum : int32_t {
    STATE_DECLARE = 1,        // write the object as a declaration
    STATE_PRINTED = 8,        // already written in this export (set by fnPostPrint)
    NOTIFY_CURRENT = 1,       // fnNotify: the instance became the current object
    NOTIFY_NOT_CURRENT = 2,
    OBJECT_CHANGED_REDRAW = 12,
    KIND_PLUGIN_OBJECT = 29,  // AttributeRecord.kind of a plug-in's object
    LIST_TEXTURES = 2,        // fnOpenList selector of the scene's textures
    SCENE_NOTIFY_REMOVED = 1, // fnSceneNotify: the host object is going away
    // Export phases passed to fnExportPhase.
    PHASE_BEGIN = 110,
    PHASE_BEFORE_REFERENCES = 119,
    PHASE_BEFORE_OBJECTS = 121,
    PHASE_END = 122,
};

// The scene-services revision from which the block holds fnSceneHook696.
constexpr int32_t SCENE_REVISION_HOOK696 = 210;

// Sizes and revisions of the records a plug-in passes to the host's services,
// written by the caller before the call.
constexpr int32_t ATTRIBUTE_RECORD_SIZE = 260;
constexpr int32_t ATTRIBUTE_RECORD_VERSION_NIGHTJAR = 102;
constexpr int32_t ATTRIBUTE_RECORD_VERSION_VERBATIM = 103;  // the revision with the third record
constexpr int32_t ATTRIBUTE_EXTENSION_SIZE = 800;
constexpr int32_t ATTRIBUTE_EXTENSION_VERSION_NIGHTJAR = 104;
constexpr int32_t ATTRIBUTE_EXTENSION_VERSION_VERBATIM = 106;
constexpr int32_t THIRD_RECORD_SIZE = 6168;                 // AttributeRecord.thirdRecord
constexpr int32_t THIRD_RECORD_VERSION = 103;
constexpr int32_t TRANSFORM_RECORD_VERSION = 101;

// Fixed values the plug-ins write or pass whose meaning is the host's.
constexpr int32_t CONTROL_INFO_WORD0 = 100;                 // ControlInfoRecord.word0
constexpr int32_t CONTROL_INFO_WORD4 = 1;                   // ControlInfoRecord.word4
constexpr int32_t CONTROL_INFO_WORD44_NIGHTJAR = 1;
constexpr int32_t CONTROL_INFO_WORD44_ANNEX = 0;
constexpr int32_t WIREFRAME_INFO_NIGHTJAR = static_cast<int32_t>(0x8FFFFFFF);  // both words of fnGetWireframeInfo
constexpr int32_t WIREFRAME_INFO_ANNEX = static_cast<int32_t>(0x8FFFFFFE);
constexpr int32_t VALUE_CHANGED_NIGHTJAR = 256;             // result of fnValueChanged
constexpr int32_t VALUE_CHANGED_FRAMEWORK = 17;
constexpr int32_t INVALIDATE_A = 1;                         // the arguments of fnInvalidate
constexpr int32_t INVALIDATE_B = 0;
constexpr int32_t BROWSE_FILE_A = 13;                       // the arguments of fnBrowseFile
constexpr int32_t BROWSE_FILE_BUFFER = 512;
constexpr int32_t BROWSE_FILE_B = 10;

#pragma pack(push, 1)

// Interface type 1; the host's block is at least 300 bytes.
struct ObjectTypeBlock {
    BlockHead head;                                  // 0
    void *fnCreate;                                  // 84: CreateFn0 or CreateFn1
    InitFn fnInit;                                   // 88
    LoadFn fnLoad;                                   // 92
    SaveFn fnSave;                                   // 96
    GetStreamSizeFn fnGetStreamSize;                 // 100
    CopyFn fnCopy;                                   // 104
    DestroyFn fnDestroy;                             // 108
    GetInsideFn fnGetInside;                         // 112
    GetWireframeInfoFn fnGetWireframeInfo;           // 116
    BuildWireframeFn fnBuildWireframe;               // 120
    PrintFn fnPrint;                                 // 124
    PostPrintFn fnPostPrint;                         // 128
    PrintAgainFn fnPrintAgain;                       // 132
    PostPrintFn fnPostPrintAgain;                    // 136
    ChangeStateFn fnChangeState;                     // 140
    BuildLazyWireframeFn fnBuildLazyWireframe;       // 144
    HostService3Fn fnHostService148;                 // 148 (host)
    GetObjectAttributesFn fnGetObjectAttributes;     // 152 (host)
    GetTextureNameFn fnGetTextureName;               // 156
    BuildMeshFn fnBuildMesh;                         // 160
    HostService2Fn fnHostService164;                 // 164 (host)
    HostService3Fn fnHostService168;                 // 168 (host)
    uint8_t unused172[40];                           // 172..211
    GetDialogFn fnGetDialog;                         // 212
    FreeDialogFn fnFreeDialog;                       // 216
    GetControlInfoFn fnGetControlInfo;               // 220
    ValueChangedFn fnValueChanged;                   // 224
    int32_t bitmapId;                                // 228: a value, not a function
    DialogProcFn fnDialogProc;                       // 232
    CreatePanelFn fnCreatePanel;                     // 236
    FreePanelFn fnFreePanel;                         // 240
    AttachPanelFn fnAttachPanel;                     // 244
    NotifyFn fnNotify;                               // 248
    GetBitmapFn fnGetBitmap;                         // 252
    uint8_t unused256[20];                           // 256..275
    ObjectChangedFn fnObjectChanged;                 // 276 (host)
    uint8_t unused280[20];                           // 280..299
};

// Interface type 2; at least 916 bytes.
struct SceneServicesBlock {
    uint32_t size;                                   // 0
    int32_t version;                                 // 4
    uint8_t identifier[8];                           // 8
    uint8_t unused16[284];                           // 16..299
    GetTransformsFn fnGetTransforms;                 // 300
    uint8_t unused304[4];
    GetAttributesFn fnGetAttributes;                 // 308
    uint8_t unused312[8];
    OpenListFn fnOpenList;                           // 320
    GetListItemFn fnGetListItem;                     // 324
    CloseListFn fnCloseList;                         // 328
    uint8_t unused332[28];
    InvalidateFn fnInvalidate;                       // 360
    uint8_t unused364[72];
    BrowseFileFn fnBrowseFile;                       // 436
    uint8_t unused440[204];
    SceneNotifyFn fnSceneNotify;                     // 644 (hook)
    ExportPhaseFn fnExportPhase;                     // 648 (hook)
    void *hook652;                                   // 652 (hook word)
    void *fnSceneHook[9];                            // 656..688: fnSceneHook656 .. 688
    void *fnSceneHook692;                            // 692 (later revisions)
    void *fnSceneHook696;                            // 696 (revision 210)
    uint8_t unused700[216];                          // 700..915
};

// Passed to fnGetAttributes / fnGetObjectAttributes; zeroed by the caller.
struct AttributeRecord {
    int32_t size;            // ATTRIBUTE_RECORD_SIZE
    int32_t version;         // ATTRIBUTE_RECORD_VERSION_*
    int32_t kind;            // host: 29 = an object of a plug-in
    char name[128];          // host
    int32_t listSelector;    // host: fnOpenList selector of the object's siblings
    uint8_t unused144[20];
    void *extension;         // caller: AttributeExtension or 0
    void *thirdRecord;       // caller, revision 103 only: THIRD_RECORD_SIZE bytes
    uint8_t unused172[88];
};

struct AttributeExtension {
    int32_t size;            // ATTRIBUTE_EXTENSION_SIZE
    int32_t version;         // ATTRIBUTE_EXTENSION_VERSION_*
    Instance pluginInstance; // host: for kind 29, the plug-in's instance
    uint8_t unused12[788];
};

// Passed to fnGetTransforms; first word TRANSFORM_RECORD_VERSION set by the caller.
struct TransformRecord {
    int32_t version;
    double scale[3];
    double rotate[3];
    double translate[3];
    uint8_t unused76[332];
};

// Describes a numeric edit control; 48 bytes without gaps (double at 36).
struct ControlInfoRecord {
    int32_t word0;           // CONTROL_INFO_WORD0
    int32_t word4;           // CONTROL_INFO_WORD4
    double value;
    double minimum;
    double maximum;
    int32_t decimals;
    double range;            // maximum - minimum, unaligned
    int32_t word44;
};

// The host's mesh builder passed to fnBuildMesh. Each operation takes the
// context word first.
typedef int32_t(__stdcall *MeshSetSizesFn)(int32_t context, int32_t vertices, int32_t edges,
                                           int32_t normals, int32_t fourth);
typedef int32_t(__stdcall *MeshBeginFacesFn)(int32_t context, int32_t a, int32_t faces);
typedef int32_t(__stdcall *MeshSetPointsFn)(int32_t context, int32_t count, const double *xyz);
typedef int32_t(__stdcall *MeshSetEdgesFn)(int32_t context, int32_t count, const int32_t *pairs);
typedef int32_t(__stdcall *MeshAddFaceFn)(int32_t context, const int32_t *face48, int32_t *out);

struct MeshBuilderRecord {
    uint8_t unused0[4];
    int32_t context;                 // 4
    MeshSetSizesFn SetMeshSizes;     // 8
    MeshBeginFacesFn BeginFaces;     // 12
    MeshSetPointsFn SetVertices;     // 16
    MeshSetPointsFn SetNormals;      // 20
    uint8_t unused24[4];
    MeshSetEdgesFn SetEdges;         // 28
    uint8_t unused32[108];
    MeshAddFaceFn AddFace;           // 140
};

// Interface type 8, bound to one object type of the same plug-in; at least 364
// bytes. The plug-in writes its identifier, the bound type's identifier and
// the operations; their meaning is the host's.
struct AuxiliaryBlock {
    uint32_t size;                    // 0
    int32_t version;                  // 4
    uint8_t identifier[8];            // 8
    uint8_t unused16[8];              // 16..23
    uint8_t objectTypeIdentifier[8];  // 24: identifier of the bound object type
    int32_t word32;                   // 32: 0 from the plug-in
    uint8_t unused36[140];            // 36..175
    void *fnAux[15];                  // 176..232: fnAux176 .. fnAux232
    uint8_t unused236[128];           // 236..363
};

#pragma pack(pop)

#define HOST_PIN(T, field, off) static_assert(offsetof(T, field) == (off), #T "." #field)
HOST_PIN(ObjectTypeBlock, fnCreate, 84);
HOST_PIN(ObjectTypeBlock, fnInit, 88);
HOST_PIN(ObjectTypeBlock, fnLoad, 92);
HOST_PIN(ObjectTypeBlock, fnSave, 96);
HOST_PIN(ObjectTypeBlock, fnGetStreamSize, 100);
HOST_PIN(ObjectTypeBlock, fnCopy, 104);
HOST_PIN(ObjectTypeBlock, fnDestroy, 108);
HOST_PIN(ObjectTypeBlock, fnGetInside, 112);
HOST_PIN(ObjectTypeBlock, fnGetWireframeInfo, 116);
HOST_PIN(ObjectTypeBlock, fnBuildWireframe, 120);
HOST_PIN(ObjectTypeBlock, fnPrint, 124);
HOST_PIN(ObjectTypeBlock, fnPostPrint, 128);
HOST_PIN(ObjectTypeBlock, fnPrintAgain, 132);
HOST_PIN(ObjectTypeBlock, fnPostPrintAgain, 136);
HOST_PIN(ObjectTypeBlock, fnChangeState, 140);
HOST_PIN(ObjectTypeBlock, fnBuildLazyWireframe, 144);
HOST_PIN(ObjectTypeBlock, fnHostService148, 148);
HOST_PIN(ObjectTypeBlock, fnGetObjectAttributes, 152);
HOST_PIN(ObjectTypeBlock, fnGetTextureName, 156);
HOST_PIN(ObjectTypeBlock, fnBuildMesh, 160);
HOST_PIN(ObjectTypeBlock, fnHostService164, 164);
HOST_PIN(ObjectTypeBlock, fnHostService168, 168);
HOST_PIN(ObjectTypeBlock, fnGetDialog, 212);
HOST_PIN(ObjectTypeBlock, fnFreeDialog, 216);
HOST_PIN(ObjectTypeBlock, fnGetControlInfo, 220);
HOST_PIN(ObjectTypeBlock, fnValueChanged, 224);
HOST_PIN(ObjectTypeBlock, bitmapId, 228);
HOST_PIN(ObjectTypeBlock, fnDialogProc, 232);
HOST_PIN(ObjectTypeBlock, fnCreatePanel, 236);
HOST_PIN(ObjectTypeBlock, fnFreePanel, 240);
HOST_PIN(ObjectTypeBlock, fnAttachPanel, 244);
HOST_PIN(ObjectTypeBlock, fnNotify, 248);
HOST_PIN(ObjectTypeBlock, fnGetBitmap, 252);
HOST_PIN(ObjectTypeBlock, fnObjectChanged, 276);
static_assert(sizeof(ObjectTypeBlock) == OBJECT_TYPE_BLOCK_MIN, "ObjectTypeBlock size");

HOST_PIN(SceneServicesBlock, identifier, 8);
HOST_PIN(SceneServicesBlock, fnGetTransforms, 300);
HOST_PIN(SceneServicesBlock, fnGetAttributes, 308);
HOST_PIN(SceneServicesBlock, fnOpenList, 320);
HOST_PIN(SceneServicesBlock, fnGetListItem, 324);
HOST_PIN(SceneServicesBlock, fnCloseList, 328);
HOST_PIN(SceneServicesBlock, fnInvalidate, 360);
HOST_PIN(SceneServicesBlock, fnBrowseFile, 436);
HOST_PIN(SceneServicesBlock, fnSceneNotify, 644);
HOST_PIN(SceneServicesBlock, fnExportPhase, 648);
HOST_PIN(SceneServicesBlock, hook652, 652);
HOST_PIN(SceneServicesBlock, fnSceneHook, 656);
HOST_PIN(SceneServicesBlock, fnSceneHook692, 692);
HOST_PIN(SceneServicesBlock, fnSceneHook696, 696);
static_assert(sizeof(SceneServicesBlock) == SCENE_SERVICES_BLOCK_MIN, "SceneServicesBlock size");

HOST_PIN(AttributeRecord, kind, 8);
HOST_PIN(AttributeRecord, name, 12);
HOST_PIN(AttributeRecord, listSelector, 140);
HOST_PIN(AttributeRecord, extension, 164);
HOST_PIN(AttributeRecord, thirdRecord, 168);
static_assert(sizeof(AttributeRecord) == ATTRIBUTE_RECORD_SIZE, "AttributeRecord size");

HOST_PIN(AttributeExtension, pluginInstance, 8);
static_assert(sizeof(AttributeExtension) == ATTRIBUTE_EXTENSION_SIZE, "AttributeExtension size");

HOST_PIN(TransformRecord, scale, 4);
HOST_PIN(TransformRecord, rotate, 28);
HOST_PIN(TransformRecord, translate, 52);
static_assert(sizeof(TransformRecord) == 408, "TransformRecord size");

HOST_PIN(ControlInfoRecord, value, 8);
HOST_PIN(ControlInfoRecord, minimum, 16);
HOST_PIN(ControlInfoRecord, maximum, 24);
HOST_PIN(ControlInfoRecord, decimals, 32);
HOST_PIN(ControlInfoRecord, range, 36);
HOST_PIN(ControlInfoRecord, word44, 44);
static_assert(sizeof(ControlInfoRecord) == 48, "ControlInfoRecord size");

HOST_PIN(MeshBuilderRecord, context, 4);
HOST_PIN(MeshBuilderRecord, SetMeshSizes, 8);
HOST_PIN(MeshBuilderRecord, BeginFaces, 12);
HOST_PIN(MeshBuilderRecord, SetVertices, 16);
HOST_PIN(MeshBuilderRecord, SetNormals, 20);
HOST_PIN(MeshBuilderRecord, SetEdges, 28);
HOST_PIN(MeshBuilderRecord, AddFace, 140);
static_assert(sizeof(MeshBuilderRecord) == 144, "MeshBuilderRecord size");
HOST_PIN(AuxiliaryBlock, identifier, 8);
HOST_PIN(AuxiliaryBlock, objectTypeIdentifier, 24);
HOST_PIN(AuxiliaryBlock, word32, 32);
HOST_PIN(AuxiliaryBlock, fnAux, 176);
static_assert(sizeof(AuxiliaryBlock) == AUXILIARY_BLOCK_MIN, "AuxiliaryBlock size");
#undef HOST_PIN
