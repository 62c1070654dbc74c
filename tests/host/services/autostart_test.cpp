/*
 * Checks the autostart switch on a real file system, inside a fresh temporary folder per test. The
 * two pure steps, choosing the folder from the environment and quoting the program's path, are
 * covered by tables. The fixture tests then write, read and remove the desktop entry through an
 * AutostartPlace that names the folder and the program. Failures come back as a record with
 * enabled false and an error line, so the tests inspect JSON and expect no exception.
 */
#include "services/autostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_identity.h"
#include "platform/posix/xdg_autostart.h"

namespace tafu {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing entry shows up as a failed text
// comparison.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the name has to be a writable array and not a
    // string literal.
    char name[] = "/tmp/tafu-autostart-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root = name;
    // Neither folder level is created here, so the first write has to make both. The program's
    // path has a space and non-ASCII letters to exercise the quoting.
    place = {(root / "config" / "autostart").string(), "/opt/塔芙 pet/bin/tafu-pet"};
  }
  void TearDown() override {
    std::error_code ignored;
    // Has to come before remove_all: the read-only test takes away write permission, and entries
    // cannot be deleted from such a folder. The error code absorbs the usual case where the folder
    // was never restricted or never made.
    fs::permissions(root / "config" / "autostart", fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }
  fs::path entry() const { return fs::path(place.folder) / (std::string(kDesktopFileId) + ".desktop"); }
  // Sorted because directory iteration has no defined order. The folder must exist, or the
  // iterator throws.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(place.folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root;
  AutostartPlace place;
};

TEST(AutostartFolder, FollowsXdgConfigHomeThenHome) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"xdg set", "/c", "/h", "/c/autostart"},         {"xdg unset", nullptr, "/h", "/h/.config/autostart"},
      {"xdg empty", "", "/h", "/h/.config/autostart"}, {"xdg relative is ignored", "rel", "/h", "/h/.config/autostart"},
      {"no home at all", nullptr, nullptr, ""},
  };
  // An empty or relative XDG value counts as unset and falls back to the home folder. With neither
  // variable the result is empty, which write_autostart refuses.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(autostart_folder(c.xdg, c.home), c.expected);
  }
}

// Two layers of escaping apply, one for the quoted argument and one for the string value. A
// backslash becomes two, then four; a quote becomes \" and then \\". A percent sign is doubled,
// since a single one would start a field code.
TEST(AutostartExec, QuotesAndEscapesByTheDesktopEntryRules) {
  struct Case {
    const char* name;
    const char* path;
    const char* expected;
  } cases[] = {
      {"plain", "/usr/bin/tafu-pet", R"("/usr/bin/tafu-pet")"},
      {"spaces and non-ASCII stay", "/opt/塔芙 pet/x", R"("/opt/塔芙 pet/x")"},
      {"quote, backtick, dollar", "/a\"b`c$d", R"("/a\\"b\\`c\\$d")"},
      {"backslash takes four", "/a\\b", R"("/a\\\\b")"},
      {"percent is not a field code", "/100%/x", R"("/100%%/x")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktop_exec_value(c.path), c.expected);
  }
}

TEST_F(AutostartTest, OnWritesTheEntryCreatingTheFolderOffRemovesOnlyIt) {
  // A folder that does not exist yet reads as off, without an error.
  EXPECT_EQ(read_autostart(place).dump(), R"({"enabled":false,"error":""})");
  EXPECT_EQ(write_autostart(place, true).dump(), R"({"enabled":true,"error":""})");
  std::string text = slurp(entry());
  // rfind with position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=\"/opt/塔芙 pet/bin/tafu-pet\"\n"), std::string::npos) << text;
  struct stat info {};
  ASSERT_EQ(::stat(place.folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a new folder is the user's own";
  ASSERT_EQ(::stat(entry().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(read_autostart(place)["enabled"], true);

  // Another program's entry stays, and no temporary file is left behind.
  std::ofstream(fs::path(place.folder) / "other.desktop") << "[Desktop Entry]\n";
  EXPECT_EQ(write_autostart(place, true)["enabled"], true) << "writing again replaces the entry";
  EXPECT_EQ(names(), (std::vector<std::string>{std::string(kDesktopFileId) + ".desktop", "other.desktop"}));

  EXPECT_EQ(write_autostart(place, false).dump(), R"({"enabled":false,"error":""})");
  // Switching off twice gives the same answer, so callers need not check the state first.
  EXPECT_EQ(write_autostart(place, false)["enabled"], false) << "removing a missing entry is no failure";
  EXPECT_EQ(names(), (std::vector<std::string>{"other.desktop"}));
}

TEST_F(AutostartTest, AnEntryMarkedHiddenCountsAsOff) {
  fs::create_directories(place.folder);
  // The file exists, so looking only for its presence would wrongly report on.
  std::ofstream(entry()) << "[Desktop Entry]\nHidden=true\n";
  EXPECT_EQ(read_autostart(place)["enabled"], false);
}

// The failure a folder that cannot be written must give: off, and a Chinese line naming the folder.
void ExpectRefused(const AutostartPlace& at) {
  Json answer = write_autostart(at, true);
  EXPECT_EQ(answer["enabled"], false);
  std::string error = answer["error"];
  EXPECT_NE(error.find("开机自启动保持关闭"), std::string::npos) << error;
  EXPECT_NE(error.find(at.folder), std::string::npos) << error;
}

TEST_F(AutostartTest, AFileWhereAFolderShouldBeGivesAChineseLineAndStaysOff) {
  // A regular file takes the name of the parent folder, so creating "config/autostart" below it
  // must fail.
  std::ofstream(root / "config") << "not a folder";
  ExpectRefused(place);
}

TEST_F(AutostartTest, AReadOnlyFolderGivesAChineseLineAndLeavesNoTemporaryFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::create_directories(place.folder);
  // Read and execute remain so that names() can still list the folder; only creating files in it
  // is blocked.
  fs::permissions(place.folder, fs::perms::owner_read | fs::perms::owner_exec);
  ExpectRefused(place);
  EXPECT_TRUE(names().empty());
}

TEST_F(AutostartTest, NoHomeOrAControlCharacterInThePathRefuses) {
  EXPECT_EQ(write_autostart({"", "/x"}, true)["enabled"], false);
  EXPECT_FALSE(write_autostart({"", "/x"}, true)["error"].get<std::string>().empty());
  // A line break in the path would end the Exec line early and turn the rest into a line of its
  // own, so the write is refused before any file appears.
  Json answer = write_autostart({place.folder, "/a\nb"}, true);
  EXPECT_EQ(answer["enabled"], false);
  EXPECT_FALSE(answer["error"].get<std::string>().empty());
  EXPECT_FALSE(fs::exists(entry()));
}

}  // namespace
}  // namespace tafu
