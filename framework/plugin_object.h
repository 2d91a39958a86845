// The base of every scene object of a framework plug-in's type. The host
// reaches an object only through the forwarders of the object-type block
// (object_type_interface.cpp), which call the virtual operations below.
// Stored data goes through the stream helpers, which in counting mode only
// add up sizes, so an object's stored size is by construction what its Save
// writes; export text goes through Emit.
#pragma once

#include <cstdint>

#include "classlib/cstring.h"
#include "host_blocks.h"

// Longest string the read helpers accept from stored data. A longer (or
// negative) length can only come from a damaged file: it is refused without
// allocating or reading, and the string keeps its value.
constexpr int32_t MAX_STORED_STRING = 16 * 1024 * 1024;

// Base class of the objects of a framework plug-in.
class CPluginObject {
public:
    explicit CPluginObject(ObjectTypeBlock *typeBlock);  // the host's fnCreate argument
    virtual ~CPluginObject();                            // slot 0

    virtual int Init() = 0;                                          // 1: defaults of a new object
    virtual int GetWireframeInfo(int32_t *a, int32_t *b) = 0;        // 2: the two wireframe words
    virtual int GetTextureName(int32_t index, char *name);           // 3: -30, nothing written
    virtual int BuildWireframe(int32_t a, int32_t b, int32_t c);     // 4: nothing
    virtual int BuildLazyWireframe(HostId objectID, AddVertexEdgeFn addVertexEdge) = 0;  // 5
    virtual int BuildMesh(int32_t reserved, MeshBuilderRecord *builder) = 0;             // 6
    virtual int GetInside(double *x, double *y, double *z, int32_t *result, int32_t e);  // 7: 0 (no answer)
    virtual int ValueChanged(int32_t id, double value);              // 8: a numeric control changed; 0
    virtual int Notify(int32_t code);                                // 9: 0
    virtual bool GetControlInfo(int32_t id, ControlInfoRecord *info);  // 10: false, nothing written
    virtual int GetStreamSize();                                     // 11: counting run of Save
    virtual bool OnCreated();                                        // 12: true keeps a new object
    virtual int Load() = 0;                                          // 13: read through the read helpers
    virtual int Save() = 0;                                          // 14: write through the write helpers
    virtual int Print(const char *name) = 0;                         // 15: POV-Ray text through Emit
    virtual int PostPrint();                                         // 16: marks the object printed
    virtual int PrintAgain(int32_t a);                               // 17: nothing; 0
    virtual int PostPrintAgain();                                    // 18: marks the object printed
    virtual int GetHostAttributes(AttributeRecord *record);          // 19: fnGetObjectAttributes, -6 when absent
    virtual int HostCall148(int32_t a, int32_t b);                   // 20: host's service 148, -6 when absent
    virtual int HostCall164(int32_t a);                              // 21: service 164, -6 when absent
    virtual int HostCall168(int32_t a, int32_t b);                   // 22: service 168, -6 when absent
    virtual int HostRedraw(int32_t code);                            // 23: fnObjectChanged, -6 when absent
    virtual void SetSceneBlock(SceneServicesBlock *block);           // given at creation; kept by classes that browse

    // Binds the object to the host's stream of one load or save request.
    void BeginStream(StreamIOFn stream, int32_t loadExtra);

    void WriteByte(const uint8_t *p);      // 1 byte (counting mode: adds 1)
    void WriteInt(const int32_t *p);       // 4 bytes
    void WriteDouble(const double *p);     // 8 bytes
    void WriteBytes(const void *p, int32_t n);  // n bytes
    void WriteString(const CString &text); // length, then the characters (no NUL)
    void ReadByte(uint8_t *p);             // reads always, also in counting mode
    void ReadInt(int32_t *p);
    void ReadDouble(double *p);
    void ReadBytes(void *p, int32_t n);
    void ReadString(CString &text);        // length, then that many characters; 0, or more than the data holds, keeps the text

    // Formats printf-style and hands the whole text to the export's writer.
    void Emit(const char *format, ...);
    void EmitText(const char *text);       // hands text to the writer as it stands

    StreamIOFn m_pfnStream = nullptr;      // stream function of the current load or save
    int32_t m_nCount = 0;                  // bytes counted in counting mode
    bool m_bCounting = false;              // true while GetStreamSize runs
    int32_t m_nLoadExtra = 0;              // fourth argument of the last load, 0 after a save
    int32_t m_nState = 0;                  // state flags (declare 1, printed 8)
    ObjectTypeBlock *m_pTypeBlock;         // where the host services 148 to 276 are found

private:
    void Transfer(void *p, int32_t n);     // streams n bytes, or counts them
};
