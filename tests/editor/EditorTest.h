#pragma once
// The fixture of the SQL editor's tests: a visible editor of its own, with
// focus, in a fresh home folder and runtime folder, with scripted dialogs.

#include <memory>

#include <gtest/gtest.h>

#include <QTest>

#include "app/workspace/SqlEditCtrl.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace vantrel::test {

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseOwnRuntimeFolder(); }

  void SetUp() override {
    QtTestApp::Create();
    UseHome(m_env, m_temp);
    m_editor = std::make_unique<CSqlEditCtrl>();
    m_editor->SetLineShow(1);
    m_editor->resize(500, 300);
    m_editor->show();
    m_editor->activateWindow();
    m_editor->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
  }

  void TearDown() override {
    // An editor with changes would ask whether to save them.
    if (m_editor) m_editor->SetModified(false);
    m_editor.reset();
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  ScriptedDialogs m_dialogs;
  std::unique_ptr<CSqlEditCtrl> m_editor;
};

}  // namespace vantrel::test
