// The host services answer from the scene, and refuse what they cannot use.
#include <cstring>

#include "test_support.h"

namespace {

// Each test makes its own on the stack. The record points at the extension beside it, so a copy
// would still point into the original. Both start zeroed apart from sizes and versions, which lets
// a test see whether a refused call wrote anything.
struct Records {
    AttributeRecord record = {};
    AttributeExtension extension = {};
    Records()
    {
        record.size = 260;
        record.version = 102;
        record.extension = &extension;
        extension.size = 800;
        extension.version = 104;
    }
};

class ServicesTest : public HostTest {
protected:
    // The base class must load the plug-ins first, because the scene is built on m_plugins and the
    // services block comes from the first loaded library. The textures go in before the object,
    // since the plug-in's first look at the scene is expected to list both.
    void SetUp() override
    {
        HostTest::SetUp();
        m_scene = std::make_unique<CScene>(m_plugins);
        m_scene->AddTexture("Red", "pigment { color rgb <1,0,0> }");
        m_scene->AddTexture("Blue", "pigment { color rgb <0,0,1> }");
        CSceneObject prototype;
        prototype.m_name = "Moved";
        const double translate[3] = {1, 2, 3}, rotate[3] = {10, 20, 30}, scale[3] = {2, 2, 2};
        std::memcpy(prototype.m_translate, translate, sizeof translate);
        std::memcpy(prototype.m_rotate, rotate, sizeof rotate);
        std::memcpy(prototype.m_scale, scale, sizeof scale);
        // The scene owns the object, so m_object is valid only until the scene removes it or is
        // itself reset.
        m_object = &AddNew(*m_scene, "TestBox", prototype);
        m_services = m_plugins.m_libraries[0]->m_sceneBlocks[0];
    }
    void TearDown() override
    {
        // Destroying the scene calls into the plug-in, so it happens while the libraries are
        // loaded and before the base class detaches m_err from the log.
        m_scene.reset();
        HostTest::TearDown();
    }

    std::unique_ptr<CScene> m_scene;
    CSceneObject *m_object = nullptr;
    SceneServicesBlock *m_services = nullptr;
};

}  // namespace

TEST_F(ServicesTest, ThePluginFindsItselfInTheSceneWhenFirstCalled)
{
    const std::string log = PluginLog();
    EXPECT_NE(log.find("lookup Moved handle=" + std::to_string(m_object->m_handle) + "\n"), std::string::npos) << log;
    // The prototype's translate must already be in the object when fnInit runs, or the plug-in
    // would log other numbers here.
    EXPECT_NE(log.find("init Moved translate=<1,2,3>\n"), std::string::npos);
    EXPECT_NE(log.find("textures Red/40,Blue/40\n"), std::string::npos);
    // Each list that the plug-in opened while looking around has to be closed again.
    EXPECT_EQ(g_host.OpenLists(), 0);
}

TEST_F(ServicesTest, AttributesOfObjectsAndTextures)
{
    Records object;
    ASSERT_EQ(m_services->fnGetAttributes(m_object->m_handle, &object.record), 0);
    EXPECT_EQ(object.record.kind, KIND_PLUGIN_OBJECT);
    EXPECT_STREQ(object.record.name, "Moved");
    EXPECT_EQ(object.record.listSelector, LIST_OBJECTS);
    EXPECT_EQ(object.extension.pluginInstance, m_object->m_instance);

    Records texture;
    ASSERT_EQ(m_services->fnGetAttributes(m_scene->Textures()[1]->m_handle, &texture.record), 0);
    EXPECT_EQ(texture.record.kind, KIND_TEXTURE);
    EXPECT_STREQ(texture.record.name, "Blue");
    // The extension starts zeroed, so this shows that no instance was written for a texture.
    EXPECT_EQ(texture.extension.pluginInstance, nullptr);

    Records own;
    // This route takes the plug-in's instance pointer where the scene service takes a handle; both
    // must name the same object.
    ASSERT_EQ(m_object->m_type->m_block->fnGetObjectAttributes(m_object->m_instance, &own.record), 0);
    EXPECT_STREQ(own.record.name, "Moved");

    Records unknown, small;
    EXPECT_NE(m_services->fnGetAttributes(0x7777, &unknown.record), 0);
    EXPECT_NE(m_services->fnGetAttributes(m_object->m_handle, nullptr), 0);
    // A record that announces 100 bytes instead of 260 is too small to fill. The kind still being
    // 0 shows that the refusal came before that field was written.
    small.record.size = 100;
    EXPECT_NE(m_services->fnGetAttributes(m_object->m_handle, &small.record), 0);
    EXPECT_EQ(small.record.kind, 0);
    // The address of a local record belongs to no object, so it must be refused as an instance.
    EXPECT_NE(m_object->m_type->m_block->fnGetObjectAttributes(&unknown, &unknown.record), 0);
}

TEST_F(ServicesTest, Transforms)
{
    TransformRecord record = {};
    record.version = 101;
    ASSERT_EQ(m_services->fnGetTransforms(m_object->m_handle, &record), 0);
    // The nine doubles are scale, rotate and translate in that order. Comparing all 72 bytes from
    // record.scale onwards therefore checks the layout of the three fields as well as their
    // values.
    const double expected[9] = {2, 2, 2, 10, 20, 30, 1, 2, 3};
    EXPECT_EQ(std::memcmp(record.scale, expected, sizeof expected), 0);
    EXPECT_NE(m_services->fnGetTransforms(0x7777, &record), 0);
    EXPECT_NE(m_services->fnGetTransforms(m_object->m_handle, nullptr), 0);
    // Neither the good call nor the two refusals may warn; this has to be checked before the wrong
    // version below adds its warning.
    EXPECT_TRUE(g_log.m_warnings.empty());
    record.version = 0;
    m_services->fnGetTransforms(m_object->m_handle, &record);
    EXPECT_NE(m_err.str().find("not 101"), std::string::npos);
}

TEST_F(ServicesTest, Lists)
{
    int32_t list = 0;
    HostHandle handle = 0;
    EXPECT_NE(m_services->fnOpenList(99, &list), 0);
    EXPECT_NE(m_services->fnOpenList(LIST_TEXTURES, nullptr), 0);
    ASSERT_EQ(m_services->fnOpenList(LIST_TEXTURES, &list), 0);
    EXPECT_EQ(m_services->fnGetListItem(list, 0, &handle), 0);
    EXPECT_EQ(handle, m_scene->Textures()[0]->m_handle);
    // With two textures, indexes 0 and 1 are valid, while 2 and -1 fall just outside on either
    // side.
    EXPECT_EQ(m_services->fnGetListItem(list, 1, &handle), 0);
    EXPECT_NE(m_services->fnGetListItem(list, 2, &handle), 0);
    EXPECT_NE(m_services->fnGetListItem(list, -1, &handle), 0);
    EXPECT_EQ(m_services->fnCloseList(list), 0);
    // A closed list number stays refused, both for a second close and for reading an item.
    EXPECT_NE(m_services->fnCloseList(list), 0);
    EXPECT_NE(m_services->fnGetListItem(list, 0, &handle), 0);
    EXPECT_NE(m_err.str().find("is not open"), std::string::npos);
    ASSERT_EQ(m_services->fnOpenList(LIST_OBJECTS, &list), 0);
    EXPECT_EQ(m_services->fnGetListItem(list, 0, &handle), 0);
    EXPECT_EQ(handle, m_object->m_handle);
    EXPECT_NE(m_services->fnGetListItem(list, 1, &handle), 0);
    // Only the object list is still open: the refused opens and the closed texture list must not
    // be counted.
    EXPECT_EQ(g_host.OpenLists(), 1);
}

TEST_F(ServicesTest, BrowseFileAnswersFromTheCommandLineTheSceneOrRefuses)
{
    // A result of 0 means the buffer holds the answer; 1 means a refusal that leaves the buffer as
    // it was.
    struct {
        bool commandLine;
        bool scene;
        std::string answer;
        int32_t result;
        const char *buffer;
    } const cases[] = {
        {false, false, "", 1, "old.inc"},
        {true, false, "C:\\models\\part.inc", 0, "C:\\models\\part.inc"},
        {false, true, "scene.inc", 0, "scene.inc"},
        {true, true, "given.inc", 0, "given.inc"},
        {true, false, std::string(512, 'x'), 1, "old.inc"},  // does not fit: refused, not cut
    };
    for (const auto &c : cases) {
        g_host.m_hasBrowseAnswer = c.commandLine;
        g_host.m_browseAnswer = c.answer;
        m_scene->m_hasBrowse = c.scene;
        // When the command line answers, the scene holds a different name. In the fourth case both
        // are set and given.inc comes back, so the command line wins.
        m_scene->m_browse = c.commandLine ? "scene.inc" : c.answer;
        // The old text shows up both in a refused buffer and in the recorded request. In the last
        // case 512 characters and their terminator need 513 bytes, one more than the buffer has.
        char buffer[512] = "old.inc";
        EXPECT_EQ(m_services->fnBrowseFile(13, buffer, 10), c.result) << c.answer;
        EXPECT_STREQ(buffer, c.buffer);
        ASSERT_FALSE(g_host.m_browseRequests.empty());
        // The request is recorded in every case, refused ones included.
        EXPECT_EQ(g_host.m_browseRequests.back().m_current, "old.inc");
        EXPECT_EQ(g_host.m_browseRequests.back().m_a, 13);
    }
}

TEST_F(ServicesTest, ServicesOfTheHostsOwnMeaningAreRecorded)
{
    EXPECT_EQ(m_scene->ChangeValue(*m_object, 105, 1), 17);
    // One value change makes the plug-in call three services, recorded in calling order with each
    // service's byte offset in its block.
    ASSERT_EQ(g_host.m_calls.size(), 3u);
    EXPECT_EQ(g_host.m_calls[0].m_offset, 276);
    EXPECT_EQ(g_host.m_calls[0].m_object, "Moved");
    EXPECT_EQ(g_host.m_calls[0].m_a, OBJECT_CHANGED_REDRAW);
    EXPECT_EQ(g_host.m_calls[1].m_offset, 360);  // fnInvalidate(1, 0)
    EXPECT_EQ(g_host.m_calls[1].m_a, 1);
    EXPECT_EQ(g_host.m_calls[1].m_b, 0);
    EXPECT_EQ(g_host.m_calls[2].m_offset, 148);
    EXPECT_EQ(g_host.m_calls[2].m_b, 2);
    EXPECT_EQ(g_log.Calls(SVC_INVALIDATE), 1u);
    EXPECT_EQ(g_log.Calls(SVC_OBJECT_CHANGED), 1u);

    // A word of the service area without a meaning here answers 0 and is counted.
    void *word;
    // The function pointer is copied out of the block by byte offset because this word has no
    // named member to call through.
    std::memcpy(&word, reinterpret_cast<uint8_t *>(m_services) + 304, sizeof word);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(reinterpret_cast<int32_t(__stdcall *)()>(word)(), 0);
    EXPECT_EQ(g_log.m_unnamedCalls[304], 1);
}

// The modeller edits a number field of the current object's panel: the
// object is made current around the change, and a plug-in that asks for a
// redraw only for its current object (as Nightjar does) is heard.
TEST_F(ServicesTest, AValueChangeMakesTheObjectCurrentAroundIt)
{
    ResetPluginLog();
    m_scene->ChangeValue(*m_object, 105, 1);
    // Comparing the whole log, cleared just before, also proves that nothing else was called:
    // event 1 comes before the value and event 2 after it.
    EXPECT_EQ(PluginLog(), "current Moved event=1\nvalue Moved 105=1\ncurrent Moved event=2\n");
    EXPECT_EQ(g_log.Calls(SVC_OBJECT_CHANGED), 1u);
}

TEST_F(ServicesTest, RemovedObjectsAreAnnouncedThenDestroyed)
{
    // The handle is taken now because m_object dangles once RemoveAll has run.
    const HostHandle handle = m_object->m_handle;
    ResetPluginLog();
    m_scene->RemoveAll();
    // The notice must come first, while the instance that it concerns still exists.
    EXPECT_EQ(PluginLog(), "notify handle=" + std::to_string(handle) + " code=1\ndestroy Moved\n");
    EXPECT_TRUE(m_scene->Objects().empty());
    Records gone;
    EXPECT_NE(m_services->fnGetAttributes(handle, &gone.record), 0);
}
