// The fuzz command: its oracle finds the faults of the test plug-in's
// stored data (a label whose stored length runs past the data is padded and
// saved back; a kept load count changes every save), each case can be made
// again from the seed and its number, and a case file repeats the fault.
#include <regex>
#include <set>

#include "test_support.h"

namespace {

std::set<std::string> wrong_lines(const std::string &out)
{
    std::set<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);)
        if (line.rfind("  wrong: ", 0) == 0) lines.insert(line);
    return lines;
}

}  // namespace

TEST(Fuzz, FindsTheFaultsOfStoredDataAndRepeatsEachCase)
{
    const std::string folder = ScratchFile("fuzz-cases");
    const CCommandResult first = RunCommand({"fuzz", "TestBox", "--count", "300", "-o", folder});
    EXPECT_EQ(first.m_code, 1) << first.m_err;
    EXPECT_NE(first.m_out.find("fuzz: TestBox: 300 objects (seed 1, cases 0 to 299), 0 crashes, 0 hangs, "),
              std::string::npos)
        << first.m_out;
    const std::set<std::string> wrong = wrong_lines(first.m_out);
    ASSERT_FALSE(wrong.empty()) << first.m_out;
    const std::string out = first.m_out;
    EXPECT_NE(out.find("the saved data grew from "), std::string::npos) << out;
    EXPECT_NE(out.find("the saved data changed on the second round"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\d+ read past their data, \d+ left data unread)"))) << out;

    const CCommandResult again = RunCommand({"fuzz", "TestBox", "--count", "300", "-o", folder});
    EXPECT_EQ(wrong_lines(again.m_out), wrong) << "the same seed makes the same cases";
    const CCommandResult other = RunCommand({"fuzz", "TestBox", "--count", "300", "--seed", "2", "-o", folder});
    EXPECT_NE(wrong_lines(other.m_out), wrong) << "another seed makes others";

    // One case alone, by its number, and its file through roundtrip.
    std::smatch found;
    const std::string line = *wrong.begin();
    ASSERT_TRUE(std::regex_search(line, found, std::regex(R"(case (\d+) \(seed 1\): (.*) \((.*\.json)\)$)"))) << line;
    const CCommandResult one = RunCommand({"fuzz", "TestBox", "--from", found[1], "--count", "1", "-o", folder});
    EXPECT_NE(one.m_out.find(found[2].str()), std::string::npos) << one.m_out;
    ASSERT_TRUE(FileExists(found[3])) << found[3];
    const CCommandResult trip = RunCommand({"roundtrip", found[3]});
    EXPECT_NE(trip.m_code, 0) << trip.m_out << trip.m_err;
}

TEST(Fuzz, BadArgumentsAreUsageErrors)
{
    struct {
        std::vector<std::string> args;
        const char *message;
    } const cases[] = {
        {{"fuzz", "--seed", "-1"}, "--seed must be a whole number from 0 to 10^12, not -1"},
        {{"fuzz", "--from", "x"}, "--from must be a whole number"},
        {{"fuzz", "NoSuchType"}, "no object type \"NoSuchType\""},
    };
    for (const auto &c : cases) {
        const CCommandResult result = RunCommand(c.args);
        EXPECT_NE(result.m_code, 0);
        EXPECT_NE(result.m_err.find(c.message), std::string::npos) << result.m_err;
    }
}
