// A script author's workflow through plughost: help, checking scripts,
// errors reported with what was running, round trips against the file.
#include "test_support.h"

TEST(Workflow, HelpIsAskedForInEveryUsualWay)
{
    struct {
        std::vector<std::string> args;
        int code;
        bool onOut;  // the usage on standard output (asked for), else on standard error (a mistake)
    } const cases[] = {
        {{"--help"}, 0, true}, {{"-h"}, 0, true}, {{"help"}, 0, true},
        {{"export", "--help"}, 0, true},  // asked for beside a command: only the help
        {{}, 2, false},
    };
    for (const auto &c : cases) {
        const CCommandResult result = RunCommand(c.args);
        const std::string &usage = c.onOut ? result.m_out : result.m_err;
        EXPECT_EQ(result.m_code, c.code) << ::testing::PrintToString(c.args);
        EXPECT_EQ(usage.rfind("usage: plughost [options] COMMAND ...\n", 0), 0u) << usage;
        EXPECT_NE(usage.find("  --help, -h "), std::string::npos) << usage;
    }
}
