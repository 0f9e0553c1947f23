/*
 * Tests prepare_profile_folder, which takes an optional data folder and an application id and
 * returns a result holding an optional path. The fixture gives each test its own scratch folder
 * under the system temp folder, named from the run's random seed and the test name, and deletes it
 * before and after. The cases check three things: the folder is made with missing parents and
 * reused with its files kept, an error names the blocked path, and no path is returned when the
 * data folder is unknown.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/webview_host.h"

namespace kovalin::desktop {
namespace {

class ProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() /
        ("kovalin-profile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything left by an earlier run that stopped with the same seed and
    // test name.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(ProfileFolder, IsCreatedWithMissingParentsAndReused) {
  const auto data = root_ / "home" / ".local" / "share";
  const auto first = prepare_profile_folder(data, "app.kovalin.desktop");
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_TRUE(first.value().has_value());
  EXPECT_EQ(*first.value(), data / "app.kovalin.desktop");
  EXPECT_TRUE(std::filesystem::is_directory(data / "app.kovalin.desktop"));

  // A file written between the two calls must survive the second one, so reuse does not empty the
  // folder.
  std::ofstream(data / "app.kovalin.desktop" / "cookies.sqlite") << "kept";
  const auto again = prepare_profile_folder(data, "app.kovalin.desktop");
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(std::filesystem::exists(data / "app.kovalin.desktop" / "cookies.sqlite"));
}

TEST_F(ProfileFolder, FailsWhenAFileStandsInTheWay) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ / "app.kovalin.desktop") << "not a folder";
  const auto blocked = prepare_profile_folder(root_, "app.kovalin.desktop");
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().message.find("app.kovalin.desktop"), std::string::npos);

  std::ofstream(root_ / "file") << "x";
  const auto below_file = prepare_profile_folder(root_ / "file" / "share", "app.kovalin.desktop");
  ASSERT_FALSE(below_file.ok());
  EXPECT_NE(below_file.error().message.find("cannot create the profile folder"), std::string::npos);
}

TEST_F(ProfileFolder, IsLeftToTheEngineWhenTheDataFolderIsUnknown) {
  const auto none = prepare_profile_folder(std::nullopt, "app.kovalin.desktop");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
}

}  // namespace
}  // namespace kovalin::desktop
