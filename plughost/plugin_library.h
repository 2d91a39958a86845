// The plug-in libraries of a folder: each one loaded, asked for its info block
// and connected interface by interface with blocks of plughost's own
// revisions. What was listed, connected or refused is kept for reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_blocks.h"

#include "current.h"

class CPluginLibrary;

// The host's own services, written into every fresh block before the plug-in
// sees it.
class CBlockServices {
public:
    virtual ~CBlockServices() = default;
    virtual void FillObjectTypeBlock(ObjectTypeBlock *block) const = 0;
    virtual void FillSceneBlock(SceneServicesBlock *block) const = 0;
};

// Block revisions plughost passes: the newest any of the plug-ins lists; a
// plug-in compares only the major part.
constexpr int32_t HOST_REVISION_OBJECT_TYPE = REVISION_OBJECT_TYPE_ANNEX;
constexpr int32_t HOST_REVISION_SCENE = REVISION_SCENE_ANNEX;
constexpr int32_t HOST_REVISION_AUXILIARY = REVISION_AUXILIARY_ANNEX;
// The object-type revision whose fnCreate takes no argument (and removes none).
constexpr int32_t REVISION_CREATE_WITHOUT_ARGUMENT = REVISION_OBJECT_TYPE_NIGHTJAR;

// One object type a library offers, with the block it was connected through.
struct CObjectType {
    CPluginLibrary *m_library = nullptr;
    int m_index = 0;              // interface index in the library's list
    int32_t m_revision = 0;       // the revision the library listed for it
    ObjectTypeBlock *m_block = nullptr;
    std::string m_name;           // typeName
    std::string m_pattern;        // namePattern

    std::string IdText() const;   // 16 hex digits, the byte at offset 8 first
    bool CreateTakesArgument() const { return m_revision != REVISION_CREATE_WITHOUT_ARGUMENT; }
    // fnCreate as the listed revision calls it; null when the plug-in made none.
    Instance Create() const;
};

// One entry of a library's interface list and what became of it.
struct CInterfaceReport {
    int m_index = 0;
    int32_t m_type = 0;
    int32_t m_version = 0;
    bool m_asked = false;         // GetInterfaceFunctions was called
    int32_t m_result = 0;         // its result
    std::string m_note;           // why it was not asked, or what went wrong
    void *m_block = nullptr;      // the block, once connected
};

// One connected auxiliary interface.
struct CAuxiliary {
    int m_index = 0;
    AuxiliaryBlock *m_block = nullptr;
};

class CPluginLibrary {
public:
    explicit CPluginLibrary(const std::string &path);
    ~CPluginLibrary();
    CPluginLibrary(const CPluginLibrary &) = delete;
    CPluginLibrary &operator=(const CPluginLibrary &) = delete;

    // Loads the library and connects every listed interface, each block
    // filled with the services first; false, with the reason, when it cannot
    // be loaded or is no plug-in.
    bool Load(const CBlockServices &services, std::string &reason);

    const std::string &Path() const { return m_path; }
    std::string FileName() const;
    void *Module() const { return m_module; }
    const PluginInfo *Info() const { return m_info; }
    // A text field of the info block, read no further than its width.
    static std::string Field(const char *field, size_t width);
    // An 8-byte identifier as 16 hex digits, the first byte first.
    static std::string HexId(const uint8_t *id);
    // Whether text is such an identifier: 16 hex digits, in any case.
    static bool IsHexId(const std::string &text);

    std::vector<CInterfaceReport> m_interfaces;
    std::vector<std::unique_ptr<CObjectType>> m_types;
    // The object type connected through the interface at index; null when none was.
    const CObjectType *TypeAt(int index) const;
    std::vector<SceneServicesBlock *> m_sceneBlocks;
    std::vector<CAuxiliary> m_auxiliaries;

private:
    void Connect(const CBlockServices &services, int index, const InterfaceEntry &entry);
    void *NewBlock(uint32_t size, int32_t revision);

    std::string m_path;
    void *m_module = nullptr;
    const PluginInfo *m_info = nullptr;
    GetInterfaceFunctionsFn m_connect = nullptr;
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;  // live as long as the library
};

// A library that could not be used, and why.
struct CLoadFailure {
    std::string m_file;
    std::string m_reason;
};

class CPluginSet {
public:
    // Loads every *.dll of the folder in name order, their blocks filled with
    // the services; a missing folder is an error.
    void LoadFolder(const std::string &folder, const CBlockServices &services);
    // The folder beside plughost.exe.
    static std::string DefaultFolder();

    std::vector<const CObjectType *> Types() const;
    // The type of that name (or, when id is given, of that identifier).
    const CObjectType &FindType(const std::string &name, const std::string &id) const;
    bool NameIsAmbiguous(const std::string &name) const;

    // Scene hooks of every plug-in that installed them.
    void ExportPhase(HostId fileID, int32_t phase, OutputFn output) const;
    void SceneNotify(HostHandle handle, int32_t code) const;

    std::string m_folder;
    std::vector<std::unique_ptr<CPluginLibrary>> m_libraries;
    std::vector<CLoadFailure> m_failures;
};

// Names the plug-in call in progress, so that a crash inside a plug-in is
// reported with the operation and the object it was serving.
class CPluginCall {
public:
    CPluginCall(const char *operation, const std::string *object, const CObjectType *type,
                const CPluginLibrary *library = nullptr);
    static std::string Describe();  // "fnPrint of Box1 (type Box) in box.dll" or ""
    static const CPluginCall *Current() { return CCurrent<CPluginCall>::Get(); }
    const char *Operation() const { return m_operation; }
    const std::string *Object() const { return m_object; }  // null: no object's
    const CObjectType *Type() const { return m_type; }
    const CPluginLibrary *Library() const { return m_library; }

private:
    const char *m_operation;
    const std::string *m_object;
    const CObjectType *m_type;
    const CPluginLibrary *m_library;
    CCurrent<CPluginCall> m_current{*this};  // last, so that the call is complete while current
};
