// The info command's report: the plug-ins of the folder, their info
// blocks, each listed interface and what became of it, and the operations
// and hooks each connected block holds.
#include "info_report.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "files.h"
#include "nightjar_scripts.h"

namespace {

// An unknown type gets only the general words; write_interface adds its number after them.
const char *interface_label(int32_t type)
{
    switch (type) {
    case IT_OBJECT_TYPE: return "object type";
    case IT_SCENE_SERVICES: return "scene services";
    case IT_AUXILIARY: return "auxiliary";
    default: return "interface type";
    }
}

const char *result_meaning(int32_t result)
{
    switch (result) {
    case PR_MISSING_BLOCK: return "missing block";
    case PR_WRONG_VERSION: return "wrong major version";
    case PR_BLOCK_TOO_SMALL: return "block too small";
    case PR_BAD_INDEX: return "index out of range";
    default: return "refused";
    }
}

// The operations a type supplies, by the names of their block fields.
std::string operations(const ObjectTypeBlock &block)
{
    // The fields are function pointers of different types, so they are listed by offset and one
    // loop can test them all. fnCreate is not among them because write_interface reports it on its
    // own, with the way it is called. An operation added to the block shows up in the report only
    // once it has a row here.
    const struct {
        size_t offset;
        const char *name;
    } fields[] = {
        {offsetof(ObjectTypeBlock, fnInit), "fnInit"},
        {offsetof(ObjectTypeBlock, fnLoad), "fnLoad"},
        {offsetof(ObjectTypeBlock, fnSave), "fnSave"},
        {offsetof(ObjectTypeBlock, fnGetStreamSize), "fnGetStreamSize"},
        {offsetof(ObjectTypeBlock, fnCopy), "fnCopy"},
        {offsetof(ObjectTypeBlock, fnDestroy), "fnDestroy"},
        {offsetof(ObjectTypeBlock, fnPrint), "fnPrint"},
        {offsetof(ObjectTypeBlock, fnPostPrint), "fnPostPrint"},
        {offsetof(ObjectTypeBlock, fnChangeState), "fnChangeState"},
        {offsetof(ObjectTypeBlock, fnBuildLazyWireframe), "fnBuildLazyWireframe"},
        {offsetof(ObjectTypeBlock, fnBuildMesh), "fnBuildMesh"},
        {offsetof(ObjectTypeBlock, fnGetTextureName), "fnGetTextureName"},
        {offsetof(ObjectTypeBlock, fnGetDialog), "fnGetDialog"},
        {offsetof(ObjectTypeBlock, fnGetControlInfo), "fnGetControlInfo"},
        {offsetof(ObjectTypeBlock, fnValueChanged), "fnValueChanged"},
        {offsetof(ObjectTypeBlock, fnCreatePanel), "fnCreatePanel"},
        {offsetof(ObjectTypeBlock, fnNotify), "fnNotify"},
        {offsetof(ObjectTypeBlock, fnGetBitmap), "fnGetBitmap"},
    };
    std::string text;
    for (const auto &field : fields) {
        void *word;
        // Copies the pointer out as a plain word, since only whether it is null matters. This
        // relies on each listed field being one pointer wide.
        std::memcpy(&word, reinterpret_cast<const uint8_t *>(&block) + field.offset, sizeof word);
        if (word) text += std::string(text.empty() ? "" : " ") + field.name;
    }
    return text.empty() ? "(none)" : text;
}

std::string hooks(const SceneServicesBlock &block)
{
    std::string text;
    // The hooks differ in type, so each is passed as a plain address. The space goes before each
    // name but the first, which leaves none at the end.
    auto add = [&](const void *hook, const std::string &name) {
        if (hook) text += (text.empty() ? "" : " ") + name;
    };
    add(reinterpret_cast<const void *>(block.fnSceneNotify), "fnSceneNotify");
    add(reinterpret_cast<const void *>(block.fnExportPhase), "fnExportPhase");
    add(block.hook652, "hook652");
    // The number in the name is the hook's place in the block, four bytes apart: i = 0 gives
    // fnSceneHook656 and i = 8 gives fnSceneHook688, after which the two named fields carry on
    // with 692 and 696.
    for (int i = 0; i < 9; ++i) add(block.fnSceneHook[i], "fnSceneHook" + std::to_string(656 + 4 * i));
    add(block.fnSceneHook692, "fnSceneHook692");
    add(block.fnSceneHook696, "fnSceneHook696");
    return text.empty() ? "(none)" : text;
}

// Goes by what became of the interface: not asked for, refused, or connected. The block is read
// only in the last case, so the two early returns must stay ahead of it.
void write_interface(std::ostream &out, const CPluginLibrary &library, const CInterfaceReport &report)
{
    out << "  [" << report.m_index << "] " << interface_label(report.m_type)
        << (report.m_type == IT_OBJECT_TYPE || report.m_type == IT_SCENE_SERVICES || report.m_type == IT_AUXILIARY
                ? ""
                : " " + std::to_string(report.m_type))
        << ", revision " << report.m_version << ": ";
    // The plug-in was not asked for this interface, so m_result says nothing and the note alone
    // gives the reason.
    if (!report.m_asked) {
        out << report.m_note << "\n";
        return;
    }
    if (report.m_result != 0) {
        out << "refused (" << report.m_result << ": " << result_meaning(report.m_result) << ")"
            << (report.m_note.empty() ? "" : "; " + report.m_note) << "\n";
        return;
    }
    // With a connected interface the note is a warning, whereas after a refusal it adds to the
    // reason.
    out << "connected" << (report.m_note.empty() ? "" : "; warning: " + report.m_note) << "\n";
    if (report.m_type == IT_OBJECT_TYPE) {
        // TypeAt is dereferenced without a test, so a connected object type must have its entry in
        // the library under the same index.
        const CObjectType &type = *library.TypeAt(report.m_index);
        // "0x", eight digits and the closing zero take 11 of the 16 characters.
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%08x", static_cast<unsigned>(type.m_block->head.typeFlags));
        out << "      type \"" << type.m_name << "\"  id " << type.IdText() << "  names \"" << type.m_pattern
            << "\"  flags " << flags << "\n      fnCreate "
            << (type.CreateTakesArgument() ? "with the block as argument" : "without argument") << "; "
            << operations(*type.m_block) << "\n";
    } else if (report.m_type == IT_SCENE_SERVICES) {
        const auto &block = *static_cast<const SceneServicesBlock *>(report.m_block);
        out << "      id " << CPluginLibrary::HexId(block.identifier) << "  hooks: " << hooks(block) << "\n";
    } else {
        // Every other connected interface is read as an AuxiliaryBlock. A further interface type
        // would need its own branch ahead of this one.
        const auto &block = *static_cast<const AuxiliaryBlock *>(report.m_block);
        out << "      id " << CPluginLibrary::HexId(block.identifier) << "  bound to object type "
            << CPluginLibrary::HexId(block.objectTypeIdentifier) << "\n";
    }
}

// Needs a library whose info block was read, as Info is dereferenced at once; files that failed to
// load are listed by CInfoReport::Write instead.
void write_library(std::ostream &out, const CPluginLibrary &library)
{
    const PluginInfo &info = *library.Info();
    out << library.FileName() << ": " << CPluginLibrary::Field(info.name, sizeof info.name) << " (info block "
        << info.infoVersion << ", " << info.interfaceCount << " interface"
        << (info.interfaceCount == 1 ? "" : "s") << ")\n";
    const struct {
        const char *label;
        const char *field;
        size_t width;
    } texts[] = {{"description", info.description, sizeof info.description},
                 {"copyright", info.copyright, sizeof info.copyright},
                 {"e-mail", info.email, sizeof info.email},
                 {"web", info.url, sizeof info.url}};
    // The texts are fields of fixed width, so each goes to Field with its size. Empty ones get no
    // line.
    for (const auto &t : texts) {
        const std::string value = CPluginLibrary::Field(t.field, t.width);
        if (!value.empty()) out << "  " << t.label << ": " << value << "\n";
    }
    // Nightjar takes its scripts from beside the host's program, not from the
    // plug-in folder: say where, since the two often differ here.
    if (CNightjarScripts::Reports(library) && !CNightjarScripts::Used().empty()) {
        // Each path given by --scripts is listed, even one that does not exist, so that a mistyped
        // path can be seen.
        for (const std::string &scripts : CNightjarScripts::Used())
            out << "  scripts: " << scripts << " (--scripts)"
                << (CFiles::Exists(scripts) ? "" : "; it does not exist") << "\n";
    } else if (CFiles::SameName(library.FileName(), "nightjar.dll")) {
        // Without --scripts the library is recognised by its file name alone, so the folder is
        // shown even when Reports is false for it.
        const std::string scripts = CNightjarScripts::DefaultFolder();
        out << "  scripts: " << scripts << " (the Plugins folder beside plughost.exe, whatever --plugins says)"
            << (CFiles::IsFolder(scripts) ? "" : "; it does not exist, so Nightjar finds no scripts") << "\n";
    }
    // A class that did not become a type is otherwise silent here.
    if (CNightjarScripts::Reports(library)) {
        const CScriptReport report = CNightjarScripts::Report(library);
        size_t failed = 0, unpublished = 0;
        // The comparison adds 1 for each script whose outcome is anything but "ran".
        for (const CScriptRecord &script : report.m_scripts) failed += script.m_outcome != "ran";
        for (const CClassRecord &record : report.m_classes)
            unpublished += record.m_type < 0 && record.m_missing.size() < OBJECT_METHOD_COUNT;
        out << "  " << report.m_scripts.size() << " script(s) read, " << failed << " failed; "
            << report.m_classes.size() << " class(es) registered, " << unpublished
            << " of them no object type for lack of a method" << (failed || unpublished ? " (plughost check says which)" : "")
            << "\n";
    }
    // Interfaces come last, below the scripts and classes that explain why a type may not be among
    // them.
    for (const CInterfaceReport &report : library.m_interfaces) write_interface(out, library, report);
}

}  // namespace

// Names both folders first, then the libraries in use, then the files that failed with their
// reasons. The closing line sums up, for example "1 object type from 2 plug-ins; 1 file(s) not
// used", and its last part appears only when something failed.
void CInfoReport::Write(const CPluginSet &plugins, std::ostream &out)
{
    out << "plug-in folder: " << plugins.m_folder << "\n";
    out << "program folder: " << CPluginSet::DefaultFolder() << "\n";
    for (const auto &library : plugins.m_libraries) write_library(out, *library);
    for (const CLoadFailure &failure : plugins.m_failures) out << failure.m_file << ": " << failure.m_reason << "\n";
    const size_t types = plugins.Types().size();
    out << types << " object type" << (types == 1 ? "" : "s") << " from " << plugins.m_libraries.size()
        << " plug-in" << (plugins.m_libraries.size() == 1 ? "" : "s");
    if (!plugins.m_failures.empty()) out << "; " << plugins.m_failures.size() << " file(s) not used";
    out << "\n";
}
