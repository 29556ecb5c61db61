#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "platform/ui/UiThread.h"
#include "tests/support/QtTestApp.h"

using namespace std::chrono_literals;
using vantrel::ui::IsUiThread;
using vantrel::ui::PostToUi;
using vantrel::ui::SendToUi;
using vantrel::ui::WaitProcessingUiCalls;

namespace {

class UiThreadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }
};

// The situation that deadlocks with a plain join: the UI thread waits for a
// worker that is itself waiting in SendToUi. The sender must also not go on
// before its function has finished.
TEST_F(UiThreadTest, WorkerSendsWhileUiThreadWaitsForIt) {
  QThread* const uiThread = QCoreApplication::instance()->thread();
  std::atomic<bool> workerEnded{false};
  std::vector<QThread*> ranOn;
  std::vector<bool> finishedBeforeReturn;
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) {
      bool finished = false;
      const bool sent = SendToUi([&] {
        ranOn.push_back(QThread::currentThread());
        std::this_thread::sleep_for(2ms);
        finished = true;
      });
      finishedBeforeReturn.push_back(sent && finished);
    }
    workerEnded = true;
  });
  const bool ended = WaitProcessingUiCalls([&] { return workerEnded.load(); }, 20s);
  worker.join();
  ASSERT_TRUE(ended);
  ASSERT_EQ(ranOn.size(), 20u);
  for (std::size_t i = 0; i < ranOn.size(); ++i) {
    EXPECT_EQ(ranOn[i], uiThread) << "call " << i;
    EXPECT_TRUE(finishedBeforeReturn[i]) << "call " << i;
  }
}

TEST_F(UiThreadTest, SendAndPostReachARunningEventLoopInOrder) {
  QEventLoop loop;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      PostToUi([&order, i] { order.push_back(i); });
    }
    SendToUi([&order] { order.push_back(100); });
    PostToUi([&loop] { loop.quit(); });
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // only so a fault cannot hang the run
  loop.exec();
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 100}));
}

TEST_F(UiThreadTest, OnTheUiThreadSendRunsAtOnceAndPostWaitsForTheQueue) {
  ASSERT_TRUE(IsUiThread());
  std::vector<std::string> steps;
  ASSERT_TRUE(SendToUi([&] { steps.push_back("send"); }));
  ASSERT_TRUE(PostToUi([&] { steps.push_back("post"); }));
  steps.push_back("after");
  EXPECT_EQ(steps, (std::vector<std::string>{"send", "after"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(steps, (std::vector<std::string>{"send", "after", "post"}));
}

TEST_F(UiThreadTest, ExceptionOfASentCallReachesTheSender) {
  std::string caught;
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    try {
      SendToUi([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    // A failing posted call is dropped and the next one still runs.
    PostToUi([] { throw std::runtime_error("dropped"); });
    PostToUi([&ended] { ended = true; });
  });
  EXPECT_TRUE(WaitProcessingUiCalls([&] { return ended.load(); }, 20s));
  worker.join();
  EXPECT_EQ(caught, "boom");
}

// A worker the UI thread gives up on while it waits in SendToUi: the send
// returns without the UI thread ever serving it, and nothing it queued runs.
TEST_F(UiThreadTest, AnAbandonedWorkerNoLongerReachesTheUi) {
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> posted{false};
  std::atomic<bool> sendReturned{false};
  std::atomic<int> ran{0};
  std::atomic<bool> sent{true};
  std::atomic<bool> laterSent{true};
  std::atomic<bool> laterPosted{true};
  std::thread worker([&] {
    vantrel::ui::BindAbandonFlag(abandoned);
    PostToUi([&] { ++ran; });
    posted = true;
    sent = SendToUi([&] { ++ran; });
    sendReturned = true;
    laterSent = SendToUi([&] { ++ran; });
    laterPosted = PostToUi([&] { ++ran; });
  });
  while (!posted) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  abandoned->store(true);
  // The UI thread serves nothing meanwhile: the send gives up by itself.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!sendReturned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(sendReturned.load());
  if (!sendReturned) WaitProcessingUiCalls([&] { return sendReturned.load(); });
  worker.join();
  EXPECT_FALSE(sent.load());
  EXPECT_FALSE(laterSent.load());
  EXPECT_FALSE(laterPosted.load());
  // What was queued before is dropped when the UI thread gets to it.
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.load(), 0);
}

TEST_F(UiThreadTest, WaitingRunsUiCallsButNotTimersAndTimesOut) {
  bool timerFired = false;
  bool postedRan = false;
  QTimer::singleShot(1, [&] { timerFired = true; });
  std::thread worker([&] { PostToUi([&] { postedRan = true; }); });
  worker.join();
  EXPECT_FALSE(WaitProcessingUiCalls([] { return false; }, 30ms));
  EXPECT_TRUE(postedRan);
  // A timer firing here could re-enter the code that is waiting.
  EXPECT_FALSE(timerFired);
  QCoreApplication::processEvents();
  EXPECT_TRUE(timerFired);
}

TEST_F(UiThreadTest, OffTheUiThreadWaitingOnlyPolls) {
  std::atomic<bool> flag{false};
  bool result = false;
  std::thread worker([&] {
    EXPECT_FALSE(IsUiThread());
    result = WaitProcessingUiCalls([&] { return flag.load(); }, 20s);
  });
  std::this_thread::sleep_for(10ms);
  flag = true;
  worker.join();
  EXPECT_TRUE(result);
}

TEST(UiThreadWithoutApplicationTest, SendAndPostDoNothing) {
  vantrel::test::QtTestApp::Destroy();
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  bool ran = false;
  EXPECT_FALSE(SendToUi([&] { ran = true; }));
  EXPECT_FALSE(PostToUi([&] { ran = true; }));
  std::thread worker([&] { EXPECT_FALSE(SendToUi([&] { ran = true; })); });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(IsUiThread());
}

}  // namespace
