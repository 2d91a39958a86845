// Nothing thrown in plughost's callbacks reaches the plug-in: a failure is
// caught, everything after it refused, and the request fails with a message;
// what one object may send is limited; a failed export leaves no file.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "callback_guard.h"
#include "host_error.h"
#include "pov_export.h"
#include "scene_file.h"
#include "test_support.h"

// The tests follow a failure in a host callback outwards, from the guard that catches it, through
// the exporter, to the command and the file it would have written. CCallbackGuard keeps the
// failure in static state: Run catches an exception and returns the caller's fallback value, later
// calls of Run are refused, and Check throws the failure as a CHostError and clears it. The
// plug-in itself just sees return values and carries on, so the limits tested here have to hold
// without its help.
TEST(CallbackGuard, CatchesEveryFailureRefusesWhatFollowsAndReportsIt)
{
    struct {
        void (*fail)();
        const char *why;
    } const cases[] = {
        {[] { throw std::bad_alloc(); }, "output: out of memory; what the plug-in sent after it was refused"},
        {[] { throw std::runtime_error("the disk is full"); }, "output: the disk is full;"},
        {[] { throw 7; }, "output: an unknown failure;"},
    };
    for (const auto &c : cases) {
        // The state is shared by the whole program, so each row starts by clearing what earlier
        // code may have left.
        CCallbackGuard::Reset();
        // The fallback -1 is what the plug-in gets. The return 1 is not reached; it gives the
        // lambda the int result that Run has to return.
        EXPECT_EQ(CCallbackGuard::Run("output", -1, [&] {
                      c.fail();
                      return 1;
                  }),
                  -1);
        EXPECT_TRUE(CCallbackGuard::Failed());
        bool ran = false;
        // The comma sets ran and then yields 1, so ran shows whether the body was entered at all,
        // apart from the value returned.
        EXPECT_EQ(CCallbackGuard::Run("output", -1, [&] { return ran = true, 1; }), -1);
        EXPECT_FALSE(ran) << "refused after the failure";
        // Catch differs from Run in that it still calls the body after a failure; the result is
        // the body's 2, not the fallback -2.
        EXPECT_EQ(CCallbackGuard::Catch("paint", -2, [&] { return ran = true, 2; }), 2) << "a window procedure still runs";
        try {
            CCallbackGuard::Check();
            ADD_FAILURE() << "no error for " << c.why;
        } catch (const CHostError &error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
        // Check has cleared the failure by throwing it, so it is reported once and a second Check
        // passes.
        EXPECT_FALSE(CCallbackGuard::Failed());
        EXPECT_NO_THROW(CCallbackGuard::Check());
    }
}

namespace {

// Stands in for the output file and keeps only sizes, so that large exports can be measured
// without storing them.
class CCountingSink : public CExportSink {
public:
    void Write(const char *, size_t length) override
    {
        m_bytes += length;
        m_largest = std::max(m_largest, length);
    }
    size_t m_bytes = 0;
    size_t m_largest = 0;  // the largest piece handed over at once
};

}  // namespace

TEST_F(HostTest, OneObjectsTextIsLimitedAndEachObjectHasTheWholeLimit)
{
    CScene scene(m_plugins);
    CSceneObject &first = AddNew(scene, "TestBox");
    CSceneObject &second = AddNew(scene, "TestBox");
    CExportOptions options;
    options.m_objectText = 200000;
    // Value 110 is the number of bytes the box sends as extra text. Each 150000 is below the limit
    // of 200000 but together they are above it, so a limit counted over the whole export would
    // refuse the second box.
    scene.ChangeValue(first, 110, 150000);
    scene.ChangeValue(second, 110, 150000);
    CCountingSink whole;
    CPovExporter::Export(scene, options, whole);
    EXPECT_GT(whole.m_bytes, 300000u);
    // The total is above 300000, so a largest piece below 201000 proves that the two objects were
    // handed over separately.
    EXPECT_LT(whole.m_largest, 200000u + 1000u) << "the export reaches its file object by object, never whole";

    scene.ChangeValue(second, 110, 1000000);
    CCountingSink cut;
    try {
        CPovExporter::Export(scene, options, cut);
        ADD_FAILURE() << "the flood was taken";
    } catch (const CHostError &error) {
        EXPECT_NE(std::string(error.what()).find("output during fnPrint of TestBox2 (type TestBox) in testplugin.dll: "
                                                 "more than 200000 bytes of POV-Ray text from one object or export "
                                                 "phase, the most plughost takes; what the plug-in sent after it was "
                                                 "refused"),
                  std::string::npos)
            << error.what();
    }
    // The first object's three pieces, the second's up to the limit, the host's text.
    EXPECT_LT(cut.m_bytes, 2 * 200000u + 4000u) << "nothing after the refusal reached the file";
    // The plug-in finished sending all its bytes: refusal does not interrupt it, its text is just
    // dropped.
    EXPECT_NE(PluginLog().find("flooded TestBox2 with 1000000 bytes"), std::string::npos) << "the plug-in went on";
    // The exporter's error has used up the failure, so the next request starts clean.
    EXPECT_FALSE(CCallbackGuard::Failed());
}

TEST(Commands, AFailedCallbackFailsTheCommandAndLeavesNoFile)
{
    // Declared before the table, whose rows use this path.
    const std::string scene = ScratchFile("flood.json");
    // No -o is given for export and views, so their output names come from the scene's: flood.json
    // gives flood.pov and flood.views.svg.
    struct {
        std::vector<std::string> args;
        const char *output;  // the file the command would write
        const char *message;
    } const cases[] = {
        {{"export", scene, "--value", "TestBox1:111=1000000"}, "flood.pov",
         "addVertexEdge during fnBuildLazyWireframe of TestBox1 (type TestBox) in testplugin.dll: object TestBox1 (type "
         "TestBox) drew more than 1000000 segments, the most plughost takes of one wireframe"},
        {{"views", scene, "--value", "TestBox1:111=1000000"}, "flood.views.svg", "drew more than 1000000 segments"},
        {{"save", scene, "-o", ScratchFile("flood.saved.json"), "--value", "TestBox1:102=300000000"}, "flood.saved.json",
         "object TestBox1 (type TestBox): fnGetStreamSize gave 300000021 bytes, more than plughost keeps for one object "
         "(268435456); the scene was not saved"},
    };
    for (const auto &c : cases) {
        WriteText(scene, R"({ "objects": [ { "type": "TestBox" } ] })");
        const std::string output = ScratchFile(c.output);
        // With old content in place, the test can tell an untouched file from one that was
        // emptied, replaced or deleted.
        WriteText(output, "as it was");
        const CCommandResult result = RunCommand(c.args);
        EXPECT_EQ(result.m_code, 1) << c.message;
        EXPECT_NE(result.m_err.find(c.message), std::string::npos) << result.m_err;
        EXPECT_EQ(ReadText(output), "as it was") << c.output;
        // The pattern matches partly written files beside the output, which must be gone after a
        // failure as well.
        EXPECT_FALSE(AnyFile(output + ".*part")) << c.output << ": a part is left";
    }
    WriteText(scene, R"({ "objects": [ { "type": "TestBox" } ] })");
    // 999988 is 12 below the limit, and 12 is the number of edges of the box itself: together
    // exactly 1000000 segments.
    const CCommandResult fine = RunCommand({"export", scene, "--value", "TestBox1:111=999988"});
    EXPECT_EQ(fine.m_code, 0) << "a wireframe of exactly the limit is taken: " << fine.m_err;
}
