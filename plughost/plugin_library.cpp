// Loading plug-in libraries and connecting their interfaces.
#include "plugin_library.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "files.h"
#include "host_error.h"
#include "nightjar_scripts.h"

namespace {

// Loads the DLLs of a folder and connects their interfaces. CPluginSet makes a library object for
// each file; its Load asks the plug-in for an info block, then Connect goes through the listed
// interfaces in order, giving those of a known kind and major revision a zeroed block in which
// plughost's services and the plug-in's functions meet. Connected blocks are sorted into object
// types, scene hooks and auxiliaries, which later searches and scene calls go through. The blocks
// belong to their library object, so pointers to types or hooks are good only while it lives.
constexpr int32_t MAX_INTERFACES = 4096;  // more than any plug-in lists: a damaged info block
// Differs from the zero fill of the block, so that stray zeroes written behind it show too.
constexpr uint8_t GUARD_BYTE = 0xA5;
constexpr uint32_t GUARD_SIZE = 64;       // checked after connecting: a plug-in must stay inside its block

// What plughost knows of each interface kind.
struct CInterfaceKind {
    int32_t type;
    int32_t major;
    // The bytes the plug-in is told it has; the guard area is not counted.
    uint32_t size;
    int32_t revision;
    const char *label;
};

const CInterfaceKind kKinds[] = {
    {IT_OBJECT_TYPE, major_revision(HOST_REVISION_OBJECT_TYPE), OBJECT_TYPE_BLOCK_MIN, HOST_REVISION_OBJECT_TYPE, "object type"},
    {IT_SCENE_SERVICES, major_revision(HOST_REVISION_SCENE), SCENE_SERVICES_BLOCK_MIN, HOST_REVISION_SCENE, "scene services"},
    {IT_AUXILIARY, major_revision(HOST_REVISION_AUXILIARY), AUXILIARY_BLOCK_MIN, HOST_REVISION_AUXILIARY, "auxiliary"},
};

// Null for a type not in the table, which Connect turns into a note instead of a call.
const CInterfaceKind *find_kind(int32_t type)
{
    for (const CInterfaceKind &kind : kKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

std::string system_message(DWORD code)
{
    char *text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through this
    // argument, hence the cast; LocalFree must release it. For a code without a message, text
    // stays null and only the number is reported.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message = text ? text : "";
    if (text) LocalFree(text);
    // System messages end in a full stop and a line break: "not found.\r\n" loses \n, \r and the
    // stop in turn, so that it fits inside the caller's brackets.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

}  // namespace

std::string CObjectType::IdText() const
{
    return CPluginLibrary::HexId(m_block->head.identifier);
}

// The listed revision decides the form of the call, not the one in the block's head, which
// NewBlock set to plughost's own and so is alike for all object types.
Instance CObjectType::Create() const
{
    if (!m_block->fnCreate) return nullptr;
    if (CreateTakesArgument()) return reinterpret_cast<CreateFn1>(m_block->fnCreate)(m_block);
    return reinterpret_cast<CreateFn0>(m_block->fnCreate)();
}

CPluginLibrary::CPluginLibrary(const std::string &path) : m_path(path) {}

CPluginLibrary::~CPluginLibrary()
{
    // The members go after this, so the function pointers in the blocks are already dead while the
    // blocks are freed; nothing may call through them from here on.
    if (m_module) FreeLibrary(static_cast<HMODULE>(m_module));
}

std::string CPluginLibrary::FileName() const
{
    return CFiles::FileName(m_path);
}

std::string CPluginLibrary::HexId(const uint8_t *id)
{
    char text[17];
    // Each round writes two digits and a terminator, which the next round overwrites; the last one
    // lands in text[16], hence 17 characters.
    for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02x", id[i]);
    return text;
}

bool CPluginLibrary::IsHexId(const std::string &text)
{
    // The cast matters: isxdigit is undefined for the negative values a plain char may have.
    return text.size() == 16 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string CPluginLibrary::Field(const char *field, size_t width)
{
    // A text that fills its whole width has no terminator, so the length is bounded by the width.
    return std::string(field, strnlen(field, width));
}

const CObjectType *CPluginLibrary::TypeAt(int index) const
{
    // Searched, not indexed: with scene services as interface 0 and an object type as interface 1,
    // that type is m_types[0] but has m_index 1.
    for (const auto &type : m_types)
        if (type->m_index == index) return type.get();
    return nullptr;
}

bool CPluginLibrary::Load(const CBlockServices &services, std::string &reason)
{
    // The flag makes Windows look for the plug-in's own dependencies in the plug-in's folder
    // instead of plughost's.
    HMODULE module = LoadLibraryExA(m_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        reason = "cannot be loaded (" + system_message(GetLastError()) + ")";
        return false;
    }
    // Kept before the checks below, so that the destructor unloads the module when one of them
    // fails.
    m_module = module;
    auto info = reinterpret_cast<GetDLLInfoFn>(GetProcAddress(module, "GetDLLInfo"));
    m_connect = reinterpret_cast<GetInterfaceFunctionsFn>(GetProcAddress(module, "GetInterfaceFunctions"));
    if (!info || !m_connect) {
        reason = "is not a plug-in: it does not export GetDLLInfo and GetInterfaceFunctions";
        return false;
    }
    CNightjarScripts::Prepare(module);
    PluginInfo *block = nullptr;
    int32_t result;
    {
        // The inner scope ends the record as soon as the plug-in returns, so that later work is
        // not put down to this call.
        CPluginCall call("GetDLLInfo", nullptr, nullptr, this);
        result = info(&block);
    }
    if (result == 0 || !block) {
        reason = "GetDLLInfo gave no info block (result " + std::to_string(result) + ")";
        return false;
    }
    // Checked before the count bounds the loop below; zero passes and gives a library that offers
    // nothing.
    if (block->interfaceCount < 0 || block->interfaceCount > MAX_INTERFACES) {
        reason = "its info block lists " + std::to_string(block->interfaceCount) + " interfaces";
        return false;
    }
    m_info = block;
    // A refused interface does not fail the load; its report says what became of it.
    for (int i = 0; i < block->interfaceCount; ++i) Connect(services, i, block->interfaces[i]);
    return true;
}

// A zeroed block of the given size with plughost's services; a guard area
// behind it shows a plug-in that writes past the size it was told.
void *CPluginLibrary::NewBlock(uint32_t size, int32_t revision)
{
    // The trailing () zeroes the memory, so functions a plug-in does not fill in stay null, which
    // the callers test for.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size + GUARD_SIZE]());
    std::memset(block.get() + size, GUARD_BYTE, GUARD_SIZE);
    BlockHead *head = reinterpret_cast<BlockHead *>(block.get());
    head->size = size;
    head->version = revision;
    m_blocks.push_back(std::move(block));
    // The array stays where it is when m_blocks grows, so addresses given out earlier remain good.
    return m_blocks.back().get();
}

void CPluginLibrary::Connect(const CBlockServices &services, int index, const InterfaceEntry &entry)
{
    CInterfaceReport report;
    report.m_index = index;
    report.m_type = entry.type;
    report.m_version = entry.version;
    const CInterfaceKind *kind = find_kind(entry.type);
    if (!kind) {
        report.m_note = "unknown interface type; not connected";
    } else if (major_revision(entry.version) != kind->major) {
        report.m_note = "revision " + std::to_string(entry.version) + " is not a revision of the " +
                        kind->label + " interface; not connected";
    }
    // A note at this point means refusal: the entry is still listed, with m_asked false and no
    // block made.
    if (!report.m_note.empty()) {
        m_interfaces.push_back(report);
        return;
    }
    void *block = NewBlock(kind->size, kind->revision);
    // The services go in before the plug-in is called, so it finds them there while connecting. An
    // auxiliary block gets only its head.
    if (kind->type == IT_OBJECT_TYPE) services.FillObjectTypeBlock(static_cast<ObjectTypeBlock *>(block));
    if (kind->type == IT_SCENE_SERVICES) services.FillSceneBlock(static_cast<SceneServicesBlock *>(block));
    report.m_asked = true;
    {
        CPluginCall call("GetInterfaceFunctions", nullptr, nullptr, this);
        report.m_result = m_connect(index, block);
    }
    const uint8_t *guard = static_cast<const uint8_t *>(block) + kind->size;
    // Looked at whatever the result was. For a block of 200 bytes, bytes 200 to 263 are compared;
    // a change is noted but does not undo the connection.
    if (std::any_of(guard, guard + GUARD_SIZE, [](uint8_t b) { return b != GUARD_BYTE; }))
        report.m_note = "the plug-in wrote past the end of its " + std::to_string(kind->size) + "-byte block";
    // Zero means success here, while from GetDLLInfo it means failure.
    if (report.m_result == 0) report.m_block = block;
    m_interfaces.push_back(report);
    if (report.m_result != 0) return;
    switch (kind->type) {
    case IT_OBJECT_TYPE: {
        auto type = std::make_unique<CObjectType>();
        type->m_library = this;
        type->m_index = index;
        type->m_revision = entry.version;
        type->m_block = static_cast<ObjectTypeBlock *>(block);
        // Read only now, since the plug-in writes its names into the block during the call.
        type->m_name = Field(type->m_block->head.typeName, sizeof type->m_block->head.typeName);
        type->m_pattern = Field(type->m_block->head.namePattern, sizeof type->m_block->head.namePattern);
        m_types.push_back(std::move(type));
        break;
    }
    case IT_SCENE_SERVICES:
        m_sceneBlocks.push_back(static_cast<SceneServicesBlock *>(block));
        break;
    // find_kind lets only three types through, so this is the auxiliary one; a new row in kKinds
    // needs a case of its own here.
    default:
        m_auxiliaries.push_back(CAuxiliary{index, static_cast<AuxiliaryBlock *>(block)});
        break;
    }
}

std::string CPluginSet::DefaultFolder()
{
    return CFiles::ProgramFolder();
}

void CPluginSet::LoadFolder(const std::string &folder, const CBlockServices &services)
{
    if (!CFiles::Exists(folder)) throw CHostError("plug-in folder " + folder + " does not exist");
    if (!CFiles::IsFolder(folder)) throw CHostError("plug-in folder " + folder + " is not a folder");
    m_folder = folder;
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.dll").c_str(), &found);
    // A folder without a matching file gives an empty set, not an error.
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The search order depends on the file system; sorting makes load order, and with it the order
    // of types and hooks, repeatable. It goes by character code, so "B.dll" comes before "a.dll".
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        auto library = std::make_unique<CPluginLibrary>(folder + "\\" + name);
        std::string reason;
        // A library that fails is destroyed at the end of this round, which unloads it; only its
        // name and reason are kept.
        if (library->Load(services, reason))
            m_libraries.push_back(std::move(library));
        else
            m_failures.push_back(CLoadFailure{name, reason});
    }
}

std::vector<const CObjectType *> CPluginSet::Types() const
{
    std::vector<const CObjectType *> types;
    for (const auto &library : m_libraries)
        for (const auto &type : library->m_types) types.push_back(type.get());
    return types;
}

bool CPluginSet::NameIsAmbiguous(const std::string &name) const
{
    const auto types = Types();
    return std::count_if(types.begin(), types.end(), [&](const CObjectType *t) { return t->m_name == name; }) > 1;
}

const CObjectType &CPluginSet::FindType(const std::string &name, const std::string &id) const
{
    std::vector<const CObjectType *> matches;
    // An empty name or id matches anything, so either can be searched for alone, and both together
    // narrow the choice.
    for (const CObjectType *type : Types())
        if ((id.empty() || type->IdText() == id) && (name.empty() || type->m_name == name)) matches.push_back(type);
    const std::string what = "object type " + (name.empty() ? "with identifier " + id : "\"" + name + "\"") +
                             (name.empty() || id.empty() ? "" : " with identifier " + id);
    if (matches.empty())
        throw CHostError("no " + what + " among the plug-ins of " + m_folder +
                         " (plughost info lists them; when a script should have made it, plughost check says why)");
    // Tells the two kinds of ambiguity apart: two types "Box" with different identifiers can be
    // chosen between by id, two with the same one cannot. It would be true for no matches, but
    // those have thrown above.
    const bool oneId = std::all_of(matches.begin(), matches.end(),
                                   [&](const CObjectType *t) { return t->IdText() == matches.front()->IdText(); });
    if (matches.size() > 1 && oneId)
        throw CHostError("more than one " + what + ": the types share one identifier, so no \"id\" tells them "
                         "apart; give each type its own (plughost check names their scripts)");
    if (matches.size() > 1)
        throw CHostError("more than one " + what + ": give its \"id\" (plughost info lists the identifiers)");
    return *matches.front();
}

void CPluginSet::ExportPhase(HostId fileID, int32_t phase, OutputFn output) const
{
    // Hooks run in load order, then in the order of each library's interface list.
    for (const auto &library : m_libraries)
        for (SceneServicesBlock *block : library->m_sceneBlocks) {
            if (!block->fnExportPhase) continue;
            CPluginCall call("fnExportPhase", nullptr, nullptr, library.get());
            block->fnExportPhase(fileID, phase, output);
        }
}

void CPluginSet::SceneNotify(HostHandle handle, int32_t code) const
{
    for (const auto &library : m_libraries)
        for (SceneServicesBlock *block : library->m_sceneBlocks) {
            if (!block->fnSceneNotify) continue;
            CPluginCall call("fnSceneNotify", nullptr, nullptr, library.get());
            block->fnSceneNotify(handle, code);
        }
}

// A given type decides the library, and the library argument is then ignored. Only pointers are
// kept, so the operation's text and the object's name must outlive the call.
CPluginCall::CPluginCall(const char *operation, const std::string *object, const CObjectType *type,
                         const CPluginLibrary *library)
    : m_operation(operation), m_object(object), m_type(type), m_library(type ? type->m_library : library)
{
}

std::string CPluginCall::Describe()
{
    const CPluginCall *call = CCurrent<CPluginCall>::Get();
    if (!call) return "";
    // Parts without a pointer are left out: a call made for a library alone reads "GetDLLInfo in
    // box.dll".
    std::string text = call->m_operation;
    if (call->m_object) text += " of " + *call->m_object;
    if (call->m_type) text += " (type " + call->m_type->m_name + ")";
    if (call->m_library) text += " in " + call->m_library->FileName();
    return text;
}
