/*
 * Checks where the help pages are looked for and which file reaches the windowing backend. A
 * temporary folder stands in for the program's surroundings: the tests build program and page
 * paths under it, add index files where a case needs them, and compare the results as plain text.
 * The folder is removed again after each test.
 */
#include "platform/windowing/help_viewer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/scripted_windowing.h"

namespace {

class HelpFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array, not
    // a pointer to a literal.
    char pattern[] = "/tmp/vlm_help_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0); }
  void makeIndex(const std::string& folder) {
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/" + folder + "'").c_str()), 0);
    // The page stays empty; its presence alone is enough for the lookup.
    FILE* f = std::fopen((root + "/" + folder + "/index.html").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string root;
};

// The build tree keeps the pages in help/ beside the program, an installed program in
// share/velmora/help above its bin folder; the first that holds an index is taken.
TEST_F(HelpFolder, BesideTheProgramFirstThenTheInstalledPlace) {
  const std::string program = root + "/bin/velmora";
  ASSERT_EQ(mkdir((root + "/bin").c_str(), 0755), 0);
  EXPECT_EQ(findHelpFolder(program), root + "/bin/help/") << "neither: the place beside the program";
  makeIndex("share/velmora/help");
  EXPECT_EQ(findHelpFolder(program), root + "/bin/../share/velmora/help/");
  makeIndex("bin/help");
  EXPECT_EQ(findHelpFolder(program), root + "/bin/help/");
}

TEST_F(HelpFolder, APageIsShownFromTheFolder) {
  ScriptedWindowing windowing;
  showHelpPage(root + "/help/", "tutorial.html");
  ASSERT_EQ(windowing.helpShown().size(), 1u);
  EXPECT_EQ(windowing.helpShown()[0], root + "/help/tutorial.html");
}

}  // namespace
