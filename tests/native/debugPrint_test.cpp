// TsDbg: lines are sent whole and exactly as formatted, whatever their length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/debugPrint.h"

// The sink and the tests share this vector; SetUp clears it before each test.
static std::vector<std::wstring> sent;

static void collect(const wchar_t* line)
{
    sent.emplace_back(line);
}

// The fixture swaps the global debugSink for collect during each test. TearDown puts back
// debugSinkStderr, so later tests print to stderr again.
class TsDbgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sent.clear();
        debugSink = collect;
    }
    void TearDown() override { debugSink = debugSinkStderr; }
};

// Level 0 produces no sink call at all, even when arguments are given.
TEST_F(TsDbgTest, LevelZeroPrintsNothing)
{
    TsDbg(0, L"displayImage:\n");
    TsDbg(0, L"%ls %d\n", L"anything", 5);
    EXPECT_TRUE(sent.empty());
}

TEST_F(TsDbgTest, FormatsWideAndNarrowTextAsGiven)
{
    TsDbg(1, L"StreamStart: %d\n", -3);
    TsDbg(1, L"save folder: %ls\n", L"C:\\Exams\\");
    TsDbg(1, L"part: %hs %08X\n", "PN-500", 0xC00D36B4u);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], L"StreamStart: -3\n");
    EXPECT_EQ(sent[1], L"save folder: C:\\Exams\\\n");
    EXPECT_EQ(sent[2], L"part: PN-500 C00D36B4\n");
}

// The lengths count the newline and straddle 512 characters. Each line, up to 5000 characters,
// must reach the sink in a single call, unchanged.
TEST_F(TsDbgTest, LinesAroundTheStackBufferSizeArriveWhole)
{
    for (size_t length : {510u, 511u, 512u, 513u, 5000u}) {
        sent.clear();
        std::wstring line(length - 1, L'x');
        line += L'\n';
        TsDbg(1, L"%ls", line.c_str());
        ASSERT_EQ(sent.size(), 1u) << length;
        EXPECT_EQ(sent[0], line) << length;
    }
}
