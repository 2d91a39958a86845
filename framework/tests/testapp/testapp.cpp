// A framework plug-in for the framework's own tests. Its object stores a
// byte, an int, a double and a 10-character text (27 bytes), and reaches
// the host services through value changes; environment variables of the
// test process switch on the failures the tests need.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/object_type_interface.h"
#include "framework/plugin_app.h"
#include "framework/plugin_object.h"
#include "framework/plugin_panel.h"
#include "framework/scene_interface.h"

namespace {

const uint8_t kTypeId[8] = {'T', 'E', 'S', 'T', 'A', 'P', 'P', 1};
const uint8_t kSceneId[8] = {'T', 'E', 'S', 'T', 'A', 'P', 'P', 2};
constexpr unsigned PANEL_TEMPLATE = 200;

bool flag(const char *name)
{
    char value[8] = {};
    return GetEnvironmentVariableA(name, value, sizeof value) > 0 && value[0] == '1';
}

void count(const char *name)
{
    char value[16] = {};
    GetEnvironmentVariableA(name, value, sizeof value);
    SetEnvironmentVariableA(name, std::to_string(std::atoi(value) + 1).c_str());
}

class CTestObject : public CPluginObject {
public:
    explicit CTestObject(ObjectTypeBlock *block) : CPluginObject(block) {}
    ~CTestObject() override { count("TESTAPP_DESTROYED"); }

    int Init() override { m_text = "0123456789"; return 0; }
    int GetWireframeInfo(int32_t *, int32_t *) override { return 0; }
    int BuildLazyWireframe(HostId, AddVertexEdgeFn) override { throw std::runtime_error("wireframe"); }
    int BuildMesh(int32_t, MeshBuilderRecord *) override { throw std::bad_alloc(); }
    // Controls 1 to 3 and 5, 6 reach the host services; 4 throws; any other answers the value.
    int ValueChanged(int32_t id, double value) override
    {
        AttributeRecord record = {};
        switch (id) {
        case 1: return HostCall164(0);
        case 2: return HostCall168(0, 0);
        case 3: return HostRedraw(12);
        case 4: throw std::runtime_error("value");
        case 5: return HostCall148(0, 0);
        case 6: return GetHostAttributes(&record);
        default: return static_cast<int>(value);
        }
    }
    bool GetControlInfo(int32_t id, ControlInfoRecord *) override { return id == 7; }
    bool OnCreated() override { return !flag("TESTAPP_REFUSE_OBJECT"); }
    int Notify(int32_t) override { Emit("notify outside a request\n"); return 0; }
    void CopyFrom(const CTestObject &source) { m_text = source.m_text; }
    int Load() override
    {
        ReadByte(&m_byte);
        ReadInt(&m_int);
        ReadDouble(&m_double);
        ReadString(m_text);
        return 0;
    }
    int Save() override
    {
        WriteByte(&m_byte);
        WriteInt(&m_int);
        WriteDouble(&m_double);
        WriteString(m_text);
        return 0;
    }
    // The name picks what the print does: a long line, a throw, or a short line.
    int Print(const char *name) override
    {
        if (std::strcmp(name, "throw") == 0) throw std::runtime_error("print");
        Emit("%s|%d\n", name, 42);
        return 0;
    }

    uint8_t m_byte = 7;
    int32_t m_int = -2;
    double m_double = 0.5;
    CString m_text;
};

class CTestPanel : public CPluginPanel {
public:
    CTestPanel() : CPluginPanel(PANEL_TEMPLATE) {}
    void LoadFromObject() override {}
};

const CObjectTypeInfo kTypeInfo = {"A type name longer than the thirty-two bytes of its field", "Test%d", 5,
                                   PANEL_TEMPLATE, 102};

class CTestType : public CObjectTypeOf<CTestObject, CTestPanel> {
public:
    CTestType() : CObjectTypeOf(113, kTypeId, kTypeInfo) {}
};

class CTestScene : public CSceneInterface {
public:
    CTestScene() : CSceneInterface(204, kSceneId) {}
};

// Refuses to start when its file name says so (a copy named testapp_refuse.dll).
class CTestApp : public CDescribedPluginApp {
public:
    CTestApp() : CDescribedPluginApp(1103, "TestApp", "framework test plug-in", 1) {}
    BOOL InitInstance() override
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(m_hInstance, path, MAX_PATH);
        if (std::strstr(path, "refuse")) return FALSE;
        AddInterfaces(new CTestType(), new CTestScene());
        return TRUE;
    }
    int ExitInstance() override
    {
        count("TESTAPP_EXITS");
        return 0;
    }
};

CTestApp theApp;

}  // namespace
