#pragma once
// A child process killed in the middle of its work, as a program is when the
// user kills it.

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vantrel::test {

// Runs work in a child process; work calls here() at the point to be killed
// at, and the child is killed with SIGKILL there. Fails the test when the
// child never gets there.
inline void KillMidway(const std::function<void(const std::function<void()>& here)>& work) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work([&] {
      if (write(pipeFds[1], "w", 1) != 1) _exit(1);
      for (;;) pause();
    });
    _exit(1);
  }
  close(pipeFds[1]);
  char byte = 0;
  const bool reached = read(pipeFds[0], &byte, 1) == 1;
  close(pipeFds[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(reached);
}

}  // namespace vantrel::test
