#pragma once
// A fresh base folder (VANTREL_HOME) and key folder (XDG_CONFIG_HOME) for each
// test, so settings, lists and the protection key never touch the user's own.
// Temporaries are recorded in the base folder's journal, as the program
// records them.

#include <string>

#include <gtest/gtest.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/TemporaryJournal.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vantrel::test {

class AppFixture : public testing::Test {
 protected:
  AppFixture() {
    m_environment.Set("VANTREL_HOME", m_home.Path());
    m_environment.Set("XDG_CONFIG_HOME", m_config.Path());
    m_previousJournal = files::TemporaryJournal::Use(JournalPath());
  }
  ~AppFixture() override { files::TemporaryJournal::Use(m_previousJournal); }

  std::string JournalPath() const { return m_home / std::string(files::TemporaryJournal::kFileName); }

  // The bytes of a file of the base folder; "" when it cannot be read.
  std::string FileBytes(const std::string& name) const {
    std::string bytes;
    files::ReadWholeFile(m_home / name, bytes);
    return bytes;
  }

  TempFolder m_home;
  TempFolder m_config;
  ScopedEnvironment m_environment;
  std::string m_previousJournal;
};

}  // namespace vantrel::test
