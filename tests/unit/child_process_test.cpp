// SPDX-License-Identifier: GPL-3.0-or-later
// Outside programs run with an argument vector: their exit status, a
// program killed by a signal, and one that cannot start.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace vemko {
namespace {

struct RunCase {
  std::vector<std::string> argv;
  int status;
  const char* said;  // part of the message, for a program that did not start
};

const RunCase kRunCases[] = {
    {{"true"}, 0, ""},
    {{"sh", "-c", "exit 7"}, 7, ""},
    {{"sh", "-c", "kill -9 $$"}, 128 + 9, ""},
    {{"vemko-no-such-program"}, -1, "vemko-no-such-program: command not found"},
    {{""}, -1, "command not found"},
};

void ExpectRuns(const char* how) {
  PosixProcessRunner runner;
  for (const auto& c : kRunCases) {
    std::string message;
    EXPECT_EQ(runner.Run(c.argv, &message), c.status) << how << " " << c.argv[0];
    EXPECT_NE(message.find(c.said), std::string::npos) << how << " " << message;
  }
}

TEST(PosixProcessRunner, ExitStatusOrWhyItDidNotStart) { ExpectRuns("default SIGCHLD"); }

// Started with SIGCHLD ignored (inherited from whoever started us), the
// children are still waited for and their status comes back.
TEST(PosixProcessRunner, StatusKeptWhenSigchldWasIgnored) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGCHLD, &ignore, &old);
  ExpectRuns("SIGCHLD ignored");
  struct sigaction after {};
  ::sigaction(SIGCHLD, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);  // given back as found
  ::sigaction(SIGCHLD, &old, nullptr);
}

}  // namespace
}  // namespace vemko
