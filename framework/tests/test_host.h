// A small host for the framework plug-ins' tests: loads a plug-in library
// from the test's folder, connects its interfaces with blocks of the host's
// layout, and offers the callbacks and services the plug-ins use, recording
// what they receive. The plug-ins are exercised only through their exports
// and the operations they write into the blocks, as the modeller uses them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "host_blocks.h"

// One loaded plug-in library and the blocks it was connected with.
class CTestPlugin {
public:
    explicit CTestPlugin(const std::string &fileName);  // loads the file from the test's plugins folder
    ~CTestPlugin();                                      // unloads it

    bool Loaded() const { return m_module != nullptr; }
    int32_t GetDLLInfo(PluginInfo **out) const;           // the export, as the host calls it
    int32_t Connect(int32_t index, void *block) const;   // GetInterfaceFunctions
    // Connects interface index with a fresh block of the kind's size and the
    // given revision, carrying the host's services; the block, or null when refused.
    ObjectTypeBlock *ObjectType(int32_t index, int32_t revision = 113);
    SceneServicesBlock *Scene(int32_t index, int32_t revision = 210);
    AuxiliaryBlock *Auxiliary(int32_t index, int32_t revision = 100);

private:
    void *Block(uint32_t size, int32_t revision);
    HMODULE m_module = nullptr;
    std::vector<std::vector<uint8_t>> m_blocks;
};

// A test of one plug-in library: loaded and connected (object type at
// index 0, scene services at 1) afresh for every test, with a clean record.
class CPluginFixture : public ::testing::Test {
protected:
    CPluginFixture(const char *dll, int32_t typeRevision, int32_t sceneRevision);
    void SetUp() override;
    // A new object: loaded from data when given, else initialised.
    Instance Create(const std::vector<uint8_t> *data = nullptr);

    CTestPlugin m_plugin;
    int32_t m_typeRevision, m_sceneRevision;
    ObjectTypeBlock *m_type = nullptr;
    SceneServicesBlock *m_scene = nullptr;
};

// What the host's callbacks and services received; one per test process.
struct CHostRecord {
    std::string m_output;                 // text passed to output
    int m_outputCalls = 0;
    std::vector<HostId> m_outputIds;      // fileID of each output call
    std::vector<uint8_t> m_stream;        // bytes written by saves; read by loads
    size_t m_readAt = 0;                  // next byte a load reads
    int m_streamCalls = 0;
    std::vector<std::vector<double>> m_segments;  // addVertexEdge segments
    std::vector<std::string> m_mesh;      // mesh-builder calls, as text
    int32_t m_meshSizesAnswer = 0;        // what SetMeshSizes answers
    int32_t m_addFaceAnswer = 0;          // what AddFace answers
    int32_t m_segmentAnswer = 0;          // what addVertexEdge answers
    std::map<Instance, std::string> m_names;  // fnGetObjectAttributes: instance -> name
    std::map<HostHandle, Instance> m_handles; // fnGetAttributes: handle -> plug-in instance (kind 29)
    std::vector<std::vector<uint8_t>> m_attributeRequests;  // each record as received (first 260 bytes)
    std::vector<int32_t> m_extensionHeads, m_thirdHeads;    // size, version of the linked records
    int m_objectChanged = 0;
    std::vector<int32_t> m_objectChangedCodes;  // code of each fnObjectChanged call
    std::vector<std::pair<int32_t, int32_t>> m_invalidates;  // arguments of each fnInvalidate call
    // fnBrowseFile: the arguments and the buffer's text on each call; the
    // answer it gives, and the name it writes into the buffer when it answers 0.
    std::vector<std::pair<int32_t, int32_t>> m_browseArgs;
    std::vector<std::string> m_browseBuffers;
    int32_t m_browseAnswer = 1;
    std::string m_browseChoice;

    void Reset();  // forgets everything
};
extern CHostRecord g_record;

// The host's callbacks.
void __stdcall HostOutput(HostId fileID, const char *text);
void __stdcall HostStreamWrite(HostId streamID, void *buffer, int32_t count);
// fnLoad's streamIO; returns the bytes it delivered, which the plug-ins
// look at while streamIOReportsDelivered (exported) is not 0.
int32_t __stdcall HostStreamRead(HostId streamID, void *buffer, int32_t count);
extern "C" int32_t streamIOReportsDelivered;

// While it lives, the test host reports what its reads delivered (as
// plughost does) or not (as the modeller); afterwards it reports nothing.
class CReportingReads {
public:
    explicit CReportingReads(bool reports) { streamIOReportsDelivered = reports; }
    ~CReportingReads() { streamIOReportsDelivered = 0; }
    CReportingReads(const CReportingReads &) = delete;
    CReportingReads &operator=(const CReportingReads &) = delete;
};
void __stdcall HostAddVertexEdge(HostId objectID, const double *segment);
MeshBuilderRecord HostMeshBuilder();  // a builder whose operations record into g_record

// Host conveniences built on the block operations.
// fnGetStreamSize, then fnSave: the bytes saved; a test failure when the
// count called the stream or the save wrote another size than announced.
std::vector<uint8_t> SaveObject(const ObjectTypeBlock *type, Instance object);
void LoadObject(const ObjectTypeBlock *type, Instance object, const std::vector<uint8_t> &data);
std::string PrintObject(const ObjectTypeBlock *type, Instance object, const char *name, int32_t *result = nullptr);
std::vector<uint8_t> Bytes(const std::string &hex);  // "01 00 ff" -> bytes
std::string Hex(const std::vector<uint8_t> &bytes);  // bytes -> "01 00 ff"
