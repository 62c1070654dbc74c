// Moves to the real freedesktop trash with GIO (XDG_DATA_HOME points into the build folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/services/gtk_feeding_desktop.h"

namespace tafu {
namespace {

namespace fs = std::filesystem;

TEST(Trash, ItemsGoToTheTrashWithTheirInfoFiles) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Stops before the null pointer would become a path and before anything is deleted.
  ASSERT_TRUE(data_home) << "run through ctest, which sets a private XDG_DATA_HOME";
  fs::path trash = fs::path(data_home) / "Trash";
  // The items are made beside the data folder, so they normally share its file system and go to
  // the home trash instead of one on another volume.
  fs::path dir = fs::path(data_home).parent_path() / ("feed-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Starting from an empty trash lets the counts at the end cover this test's items alone.
  fs::remove_all(trash);
  fs::create_directories(dir / "folder" / "inner");
  std::ofstream(dir / "folder" / "inner" / "x.txt") << "x";
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"plain", "plain.txt"},           {"spaces and quotes", "it's a \"name\".txt"},
      {"line break", "two\nlines.txt"}, {"chinese", "塔芙的文件.txt"},
      {"not UTF-8", "caf\xE9.txt"},     {"leading dash and spaces", " -rf ~ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir / c.file;
    std::ofstream(p) << c.name;
    EXPECT_EQ(trash_path(p.string()), TrashOutcome::moved);
    // symlink_status looks at the entry itself without following a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(p)));
  }
  EXPECT_EQ(trash_path((dir / "folder").string()), TrashOutcome::moved) << "a folder goes with its contents";
  EXPECT_FALSE(fs::exists(dir / "folder"));
  EXPECT_EQ(trash_path((dir / "never-there").string()), TrashOutcome::missing);
  EXPECT_EQ(trash_path((dir / "*.txt").string()), TrashOutcome::missing) << "no wildcard expansion";

  size_t files = 0, infos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(trash / "files")) ++files;
  // The comparison adds 1 for a .trashinfo file and 0 for another.
  for (const auto& e : fs::directory_iterator(trash / "info")) infos += e.path().extension() == ".trashinfo";
  // Six files plus one folder make seven; the two missing paths add nothing.
  EXPECT_EQ(files, std::size(cases) + 1);
  EXPECT_EQ(files, infos) << "every trashed item has its info file";
  // The folder keeps its plain name because the emptied trash holds nothing it could collide with.
  EXPECT_TRUE(fs::exists(trash / "files" / "folder" / "inner" / "x.txt"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tafu
