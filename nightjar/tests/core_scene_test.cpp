// Module scene: the global scene and the scene-services block.
#include <cstring>

#include "core_fixture.h"

namespace {

// Checks both directions of the scene link: a script's scene:invalidate() reaches the host's
// callback once SCN_connect has been given the block, and connecting changes only certain bytes of
// that block. The callback records its calls in g_invalidated, whose -1 defaults differ from the
// expected arguments.
struct InvalidateLog {
    int calls = 0;
    int a = -1, b = -1;
};
InvalidateLog g_invalidated;

int32_t __stdcall RecordInvalidate(int32_t a, int32_t b)
{
    g_invalidated.calls++;
    g_invalidated.a = a;
    g_invalidated.b = b;
    return 0;
}

class SceneObject : public CoreTest {};

TEST_F(SceneObject, SceneIsAnInstanceOfClassScene)
{
    EXPECT_EQ(Eval("return type(scene), type(scene.init), type(scene.destroy), type(scene.invalidate)"),
              "table,function,function,function");
    ClassEntry *entry = CLS_get_class("Scene");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(CLS_is_method(entry, "invalidate"));
}

TEST_F(SceneObject, InvalidateAsksTheHostOnceConnected)
{
    // The log is global, so it starts afresh here.
    g_invalidated = InvalidateLog();
    // Before a block is connected the call does nothing and raises no error.
    EXPECT_EQ(Eval("scene:invalidate()"), "");
    EXPECT_EQ(g_invalidated.calls, 0);
    SceneServicesBlock block = {};
    block.size = sizeof block;
    block.version = 201;
    block.fnInvalidate = RecordInvalidate;
    SCN_connect(&block);
    // The address is kept, not a copy, so the block must outlive its use.
    EXPECT_EQ(SCN_scene, &block);
    EXPECT_EQ(Eval("scene:invalidate() return 1"), "1");
    EXPECT_EQ(g_invalidated.calls, 1);
    EXPECT_EQ(g_invalidated.a, 1);
    EXPECT_EQ(g_invalidated.b, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(SceneObject, ConnectWritesTheIdentifierAndClearsTheHookWordsOnly)
{
    uint8_t bytes[sizeof(SceneServicesBlock)];
    std::memset(bytes, 0xCD, sizeof bytes);
    SCN_connect(reinterpret_cast<SceneServicesBlock *>(bytes));
    const uint8_t identifier[8] = {0x51, 0xF0, 0xDC, 0x42, 0x42, 0xF3, 0x87, 0xAC};
    for (size_t i = 0; i < sizeof bytes; i++) {
        // Bytes 8 to 15 take the identifier, 644 to 691 become zero.
        const uint8_t expected = i >= 8 && i < 16 ? identifier[i - 8] : i >= 644 && i < 692 ? 0 : 0xCD;
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
}

}  // namespace
