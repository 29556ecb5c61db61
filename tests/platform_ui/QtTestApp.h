#pragma once
// One QApplication for a test suite: created in SetUpTestSuite, destroyed in
// TearDownTestSuite, so suites that need no application can run without one.

#include <memory>

#include <QApplication>

namespace vantrel::test {

class QtTestApp {
 public:
  static void Create() {
    if (QCoreApplication::instance() == nullptr) {
      Holder() = std::make_unique<QApplication>(s_argc, s_argv);
    }
  }
  static void Destroy() { Holder().reset(); }

 private:
  static std::unique_ptr<QApplication>& Holder() {
    static std::unique_ptr<QApplication> app;
    return app;
  }
  static inline int s_argc = 1;
  static inline char s_name[] = "vantrel-test";
  static inline char* s_argv[] = {s_name, nullptr};
};

}  // namespace vantrel::test
