#pragma once
// One QApplication for a test program. Create() makes it when there is none;
// Destroy() ends it (a suite that wants a clean slate). One that is never
// destroyed stays until the process ends: destroying Qt's application from a
// static destructor at exit crashes inside Qt, so it is deliberately left.

#include <QApplication>

namespace vantrel::test {

class QtTestApp {
 public:
  static void Create() {
    if (QCoreApplication::instance() == nullptr) Instance() = new QApplication(s_argc, s_argv);
  }
  static void Destroy() {
    delete Instance();
    Instance() = nullptr;
  }

 private:
  static QApplication*& Instance() {
    static QApplication* app = nullptr;
    return app;
  }
  static inline int s_argc = 1;
  static inline char s_name[] = "vantrel-test";
  static inline char* s_argv[] = {s_name, nullptr};
};

}  // namespace vantrel::test
