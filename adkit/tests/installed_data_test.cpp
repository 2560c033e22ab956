// Where a tool looks for what is installed with bbsad, for each place the
// program may lie.
#include "adkit/install/installed_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InstalledData : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("bbsad-installed-data-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  static void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::path root_;
};

TEST_F(InstalledData, AnInstallLooksBesideItsBinFirst) {
  const auto directories = bbsad::data_directories(root_ / "prefix/bin/bbsad-make-dos-exe");
  ASSERT_GE(directories.size(), 2U);
  EXPECT_EQ(directories.front(), root_ / "prefix/share/bbsad");
  // No build tree around it: the only other place is the built-for prefix.
  EXPECT_EQ(directories.size(), 2U);
}

TEST_F(InstalledData, ABuildTreeLooksUnderItsTop) {
  touch(root_ / "build/CMakeCache.txt");
  for (const char* program : {"build/tools/make_dos_exe/bbsad-make-dos-exe",
                              "build/platform/app/bbsad", "build/bbsad-tool"}) {
    SCOPED_TRACE(program);
    const auto directories = bbsad::data_directories(root_ / program);
    ASSERT_EQ(directories.size(), 3U);
    EXPECT_EQ(directories[1], root_ / "build/share/bbsad");
  }
}

TEST_F(InstalledData, TheNearestBuildTreeWins) {
  touch(root_ / "outer/CMakeCache.txt");
  touch(root_ / "outer/inner/CMakeCache.txt");
  const auto directories = bbsad::data_directories(root_ / "outer/inner/tools/x/tool");
  ASSERT_EQ(directories.size(), 3U);
  EXPECT_EQ(directories[1], root_ / "outer/inner/share/bbsad");
}

TEST(InstalledDataSearch, FindsWhatTheBuildLaysOut) {
  // This test program lies in a build tree: the build's share/bbsad is
  // found from it, as a folder.
  const bbsad::DataFile found = bbsad::find_installed_data(".");
  ASSERT_EQ(found.error, "");
  EXPECT_EQ(found.path.parent_path().filename(), "bbsad");
}

TEST(InstalledDataSearch, AMissingFileNamesWhereItLooked) {
  const bbsad::DataFile found = bbsad::find_installed_data("no-such-file-installed.bin");
  EXPECT_TRUE(found.path.empty());
  EXPECT_NE(found.error.find("no-such-file-installed.bin"), std::string::npos) << found.error;
  EXPECT_NE(found.error.find("share/bbsad/no-such-file-installed.bin"), std::string::npos)
      << found.error;
}

}  // namespace
