/*
 * Runs the runtime's error paths in death tests: an empty message quits silently with status 0, a
 * real error is reported and exits with 255 once standard input gives the debugger no answer, a
 * fatal signal takes the same path, printing writes UTF-8, and debugger answers on standard input
 * resume or quit.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "runtime/Error.h"

using rt::String;

TEST(ErrorTest, EmptyMessageQuitsSilentlyWithZero) {
    // The "^$" pattern requires that nothing at all is written to standard error.
    EXPECT_EXIT(rt::voError(String()), testing::ExitedWithCode(0), "^$");
}

TEST(ErrorTest, RuntimeErrorReportsAndExitsWithTheErrorStatus) {
    // Standard input is empty: no debugger answers, so the hook ends the process.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);
            rt::voError(String("Image frame outside surface"));
        },
        testing::ExitedWithCode(255), "\\{\\{~~");
}

TEST(ErrorTest, FatalSignalBecomesARuntimeError) {
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);
            rt::sighandler(SIGFPE);
        },
        testing::ExitedWithCode(255), "");
}

TEST(ErrorTest, PrintWritesUtf8AndALineFeed) {
    testing::internal::CaptureStdout();
    // 0xE9 is encoded as the two bytes C3 A9, and the line feed follows.
    const char16_t units[] = {0x48, 0xE9};
    rt::voPrint(String(units, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "H\xC3\xA9\n");
}

// The debugger protocol on the standard streams: "?" is ignored, "r" resumes (the error is
// reported again), "q" quits with status 0.
TEST(ErrorTest, DebuggerAnswersResumeAndQuit) {
    // The child process of the death test writes its output to a file, and the parent reads that
    // file once the child has exited.
    std::string out = testing::TempDir() + "orvanel-error-out.txt";
    std::string in = testing::TempDir() + "orvanel-error-in.txt";
    std::FILE* answers = std::fopen(in.c_str(), "w");
    // "?" is ignored, "r" resumes so the error is reported a second time, and "q" ends the process
    // with status 0.
    std::fputs("?\nr\nq\n", answers);
    std::fclose(answers);
    EXPECT_EXIT(
        {
            std::freopen(in.c_str(), "r", stdin);
            std::freopen(out.c_str(), "w", stdout);
            rt::dbg_error("Socket open failed");
        },
        testing::ExitedWithCode(0), "");
    std::FILE* file = std::fopen(out.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    // The message is printed twice: once when the error is first reported and once after "r".
    EXPECT_EQ(std::string(buffer, n),
              "Tavren Runtime Error : Socket open failed\n\nTavren Runtime Error : Socket open failed\n\n");
}
