/*
 * Checks how files are fed: the user is asked, the paths go to the trash, and the page hears how
 * many went. A fake desktop supplies the user's answer and the fate of each path, and keeps what
 * it was asked; a fake platform collects the scripts sent to the page. Each case gets fresh fakes,
 * so nothing carries over.
 */
#include "services/file_feeding.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;

// Tests set the answers beforehand through `chosen`, `answer_yes`, `missing` and `stuck`, and read
// the calls afterwards from the other lists.
class FakeDesktop : public FeedingDesktop {
 public:
  std::vector<std::string> choose_files(const std::string& title) override {
    titles.push_back(title);
    return chosen;
  }
  bool confirm(const std::string& text, const std::string& caption) override {
    questions.push_back(text);
    captions.push_back(caption);
    return answer_yes;
  }
  TrashOutcome move_to_trash(const std::string& path) override {
    trashed_calls.push_back(path);
    // A path in both sets counts as missing, because this is checked first.
    if (missing.count(path)) return TrashOutcome::missing;
    if (stuck.count(path)) return TrashOutcome::failed;
    return TrashOutcome::moved;
  }
  void inform(const std::string& text, const std::string&) override { notices.push_back(text); }

  std::vector<std::string> chosen, titles, questions, captions, trashed_calls, notices;
  std::set<std::string> missing, stuck;
  bool answer_yes = true;
};

// Two more than the five names the question shows, so that limit is visible.
std::vector<std::string> seven_files() {
  std::vector<std::string> out;
  for (int i = 1; i <= 7; ++i) out.push_back("/home/u/Desktop/f" + std::to_string(i) + ".txt");
  return out;
}

TEST(FileFeeding, AsksWithTheCountAndTheFirstFiveNames) {
  EXPECT_EQ(feeding_question(seven_files()),
            "确定把这 7 个文件喂给塔芙并移入回收站吗？\n\nf1.txt, f2.txt, f3.txt, f4.txt, f5.txt");
  // A trailing slash does not hide the folder's name, and quotes in a name stay as they are.
  EXPECT_EQ(feeding_question({"/a/文档 'x'.txt", "/b/dir/"}),
            "确定把这 2 个文件喂给塔芙并移入回收站吗？\n\n文档 'x'.txt, dir");
}

TEST(FileFeeding, YesMovesEveryExistingItemAndEmitsTheCount) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::set<std::string> missing, stuck;
    bool yes;
    // Items really moved, which is both the return value and the count in the event. Of "/x/a" and
    // the stuck "/mnt/ro/b" only one moves, so it is 1.
    int count;
    // firstName comes from the first path given, even if that one was gone: "gone.txt" is named
    // while the count of 1 stands for here.txt. A byte that is not UTF-8 becomes U+FFFD.
    const char* event;  // the emitted script's payload, or nullptr for none
    // A path that fails to move causes a notice; a missing one is passed over silently.
    size_t notices;
  } cases[] = {
      {"seven files", seven_files(), {}, {}, true, 7, R"({"count":7,"firstName":"f1.txt"})", 0},
      {"answer no", seven_files(), {}, {}, false, 0, nullptr, 0},
      {"first one gone meanwhile",
       {"/x/gone.txt", "/x/here.txt"},
       {"/x/gone.txt"},
       {},
       true,
       1,
       R"({"count":1,"firstName":"gone.txt"})",
       0},
      {"all gone", {"/x/a"}, {"/x/a"}, {}, true, 0, nullptr, 0},
      {"one cannot be trashed", {"/x/a", "/mnt/ro/b"}, {}, {"/mnt/ro/b"}, true, 1, R"({"count":1,"firstName":"a"})", 1},
      {"root has no name", {"/"}, {}, {}, true, 1, R"({"count":1,"firstName":""})", 0},
      {"non-UTF-8 name", {"/x/caf\xE9.txt"}, {}, {}, true, 1, "{\"count\":1,\"firstName\":\"caf\xEF\xBF\xBD.txt\"}", 0},
      {"nothing to feed", {}, {}, {}, true, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop desktop;
    FakePlatform platform;
    desktop.answer_yes = c.yes;
    desktop.missing = c.missing;
    desktop.stuck = c.stuck;
    EXPECT_EQ(feed_paths(desktop, platform, c.paths), c.count);
    platform.drain();
    if (c.paths.empty())
      EXPECT_TRUE(desktop.questions.empty()) << "nothing is shown without paths";
    else
      EXPECT_EQ(desktop.captions, std::vector<std::string>{"投喂塔芙"});
    // After Yes every path is tried, so a missing or stuck item does not end the run.
    EXPECT_EQ(desktop.trashed_calls.size(), c.yes ? c.paths.size() : 0u) << "nothing moves before Yes";
    EXPECT_EQ(desktop.notices.size(), c.notices);
    if (c.event) {
      ASSERT_EQ(platform.scripts.size(), 1u);
      EXPECT_NE(platform.scripts[0].find("tafu:files-eaten"), std::string::npos);
      EXPECT_NE(platform.scripts[0].find(c.event), std::string::npos) << platform.scripts[0];
    } else {
      EXPECT_TRUE(platform.scripts.empty()) << "the page never sees a zero count";
    }
  }
}

}  // namespace
}  // namespace tafu
