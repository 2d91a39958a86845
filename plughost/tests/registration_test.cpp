// Loading a plug-in folder and connecting the interfaces a plug-in lists.
#include <cstring>

#include "host_error.h"
#include "test_support.h"

namespace {

// Uses at, so a wrong index throws and fails the test instead of reading past the list.
const CInterfaceReport &report(const CPluginLibrary &library, int index) { return library.m_interfaces.at(index); }

}  // namespace

TEST_F(HostTest, ConnectsEveryListedInterfaceWithBlocksOfTheHostsRevisions)
{
    // This and the other size checks are ASSERTs because the lines after them index into the
    // lists.
    ASSERT_EQ(m_plugins.m_libraries.size(), 1u);
    const CPluginLibrary &library = *m_plugins.m_libraries[0];
    EXPECT_EQ(library.FileName(), "testplugin.dll");
    ASSERT_EQ(library.m_interfaces.size(), 8u);
    const std::string log = PluginLog();
    // The plug-in logs the size and version of the block it was handed, so these lines check the
    // plug-in's side of the connection, not plughost's own record of it.
    EXPECT_NE(log.find("connect 0 size=300 version=113\n"), std::string::npos) << log;
    EXPECT_NE(log.find("connect 4 size=916 version=210\n"), std::string::npos);
    EXPECT_NE(log.find("connect 5 size=364 version=100\n"), std::string::npos);

    // One row for each type in the order listed. The id is the type's eight bytes written as 16
    // hexadecimal digits. In these rows the types of revision 107 are created without an argument
    // and those of 113 with one.
    struct {
        const char *name, *pattern, *id;
        int32_t revision;
        bool argument;
        int32_t flags;
    } const expected[] = {{"TestBox", "TestBox%d", "74657374626f7831", 107, false, 0xA0E},
                          {"TestUnion", "Union%03d", "74657374756e6932", 113, true, 4127},
                          {"TestRefuse", "Refuse%d", "7465737472656633", 107, false, 0},
                          {"TestPlain", "Plain%d", "74657374706c6e37", 113, true, 0}};
    ASSERT_EQ(library.m_types.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const CObjectType &type = *library.m_types[i];
        EXPECT_EQ(type.m_name, expected[i].name);
        EXPECT_EQ(type.m_pattern, expected[i].pattern);
        EXPECT_EQ(type.IdText(), expected[i].id);
        EXPECT_EQ(type.m_revision, expected[i].revision);
        EXPECT_EQ(type.CreateTakesArgument(), expected[i].argument);
        // The flags are read from the very block the plug-in filled, not from a copy plughost
        // made.
        EXPECT_EQ(type.m_block->head.typeFlags, expected[i].flags);
        // plughost's services are in the block the plug-in filled
        EXPECT_NE(type.m_block->fnGetObjectAttributes, nullptr);
        EXPECT_NE(type.m_block->fnObjectChanged, nullptr);
        EXPECT_NE(type.m_block->fnHostService148, nullptr);
    }
    // Two ways to end without a connection: interface 3 was asked and answered that its block is
    // too small, while interface 6 has a type plughost does not know and was not asked at all. The
    // plug-in's log must therefore hold no "connect 6".
    EXPECT_TRUE(report(library, 3).m_asked);
    EXPECT_EQ(report(library, 3).m_result, PR_BLOCK_TOO_SMALL);
    EXPECT_FALSE(report(library, 6).m_asked);
    EXPECT_NE(report(library, 6).m_note.find("unknown interface type"), std::string::npos);
    EXPECT_EQ(log.find("connect 6"), std::string::npos);

    ASSERT_EQ(library.m_sceneBlocks.size(), 1u);
    const SceneServicesBlock &scene = *library.m_sceneBlocks[0];
    // Compared as eight raw bytes, so no closing zero is counted on.
    EXPECT_EQ(std::memcmp(scene.identifier, "testscn5", 8), 0);
    EXPECT_NE(scene.fnExportPhase, nullptr);
    EXPECT_NE(scene.fnGetTransforms, nullptr);
    EXPECT_NE(scene.fnBrowseFile, nullptr);
    ASSERT_EQ(library.m_auxiliaries.size(), 1u);
    EXPECT_EQ(std::memcmp(library.m_auxiliaries[0].m_block->objectTypeIdentifier, "testbox1", 8), 0);
}

TEST_F(HostTest, FnCreateIsCalledAsTheListedRevisionSays)
{
    CScene scene(m_plugins);
    // TestBox is listed with revision 107 and TestUnion with 113, so one run covers both forms of
    // the call. The log shows what arrived in the plug-in.
    AddNew(scene, "TestBox");
    AddNew(scene, "TestUnion");
    const std::string log = PluginLog();
    EXPECT_NE(log.find("create TestBox arg=none\n"), std::string::npos) << log;
    EXPECT_NE(log.find("create TestUnion arg=block\n"), std::string::npos) << log;
}

TEST(PluginFolder, ReportsFilesThatAreNoPluginsAndLoadsTheRest)
{
    CPluginSet plugins;
    // The folder holds one good plug-in beside two files that fail for different reasons. A bad
    // file is recorded in m_failures and does not stop the load.
    plugins.LoadFolder(TestFolder("plugins-mixed"), g_host);
    ASSERT_EQ(plugins.m_libraries.size(), 1u);
    // All four types come from the one good library.
    EXPECT_EQ(plugins.Types().size(), 4u);
    ASSERT_EQ(plugins.m_failures.size(), 2u);
    EXPECT_EQ(plugins.m_failures[0].m_file, "garbage.dll");
    EXPECT_NE(plugins.m_failures[0].m_reason.find("cannot be loaded"), std::string::npos);
    EXPECT_EQ(plugins.m_failures[1].m_file, "noexports.dll");
    EXPECT_NE(plugins.m_failures[1].m_reason.find("is not a plug-in"), std::string::npos);
}

TEST(PluginFolder, MissingFolderIsAnError)
{
    CPluginSet plugins;
    // Caught by hand because the text of the message is checked too. Unlike a bad file in a
    // folder, a missing folder throws.
    try {
        plugins.LoadFolder(TestFolder("no-such-folder"), g_host);
        FAIL() << "no error";
    } catch (const CHostError &error) {
        EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos);
    }
}

TEST(PluginFolder, TypesAreFoundByNameOrIdentifier)
{
    CPluginSet plugins;
    plugins.LoadFolder(TestFolder("plugins"), g_host);
    EXPECT_EQ(plugins.FindType("TestUnion", "").m_name, "TestUnion");
    EXPECT_EQ(plugins.FindType("", "74657374626f7831").m_name, "TestBox");
    // When both are given they must agree: this is the name of one type with the identifier of
    // another, and neither may win silently.
    EXPECT_THROW(plugins.FindType("TestBox", "74657374756e6932"), CHostError);
    EXPECT_THROW(plugins.FindType("Nope", ""), CHostError);
}
