// The CalDAV fetch through libcurl against real servers: Debian's radicale with fixture calendars,
// and the scripted server for the answers radicale never gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "local_servers.h"
#include "services/caldav_fetch.h"

namespace tafu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Radicale;
using testing::ScriptedServer;

// Gives event times in the same format that caldav_fetch.h uses, so fixture dates and queried
// dates cannot drift apart.
std::string ics_time(std::chrono::system_clock::time_point t) { return caldav_time(t); }

// Writes a calendar holding one 30-minute event. The uid is also the file name and the summary, so
// it must be usable in a path. `extra` goes in unchanged just before END:VEVENT and has to bring
// its own line end, as "RRULE:FREQ=DAILY\r\n" does.
void write_event(const fs::path& calendar, const std::string& uid, const std::string& start, const std::string& extra) {
  std::ofstream(calendar / (uid + ".ics"))
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tafu tests//EN\r\n"
         "BEGIN:VEVENT\r\nUID:"
      << uid << "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:" << start << "\r\nDURATION:PT30M\r\nSUMMARY:" << uid << "\r\n"
      << extra << "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The .Radicale.props file is what makes radicale treat the folder as a calendar. The name is
// pasted into the JSON without escaping, so it must hold no quotes or backslashes.
fs::path make_calendar(const fs::path& user_dir, const std::string& name) {
  fs::path dir = user_dir / name;
  fs::create_directories(dir);
  std::ofstream(dir / ".Radicale.props") << R"({"tag": "VCALENDAR", "D:displayname": ")" << name << R"("})";
  return dir;
}

class RadicaleTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so all its tests share one radicale. The calendars are on disk before
  // the server starts, and `dir` has to exist by then because Radicale writes its own config
  // there.
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = fs::path(::testing::TempDir()) / ("radicale-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path alice = dir / "collections" / "collection-root" / "alice";
    fs::create_directories(alice);
    auto now = std::chrono::system_clock::now();
    fs::path work = make_calendar(alice, "work");
    write_event(work, "work-soon", ics_time(now + 24h), "");
    // 24h * 60 is sixty days back, far enough to fall outside the range the fetch asks for.
    write_event(work, "work-long-ago", ics_time(now - 24h * 60), "");
    fs::path home = make_calendar(alice, "home");
    // Starts thirty days ago and repeats daily without an end, so it has occurrences around now
    // although its DTSTART is old.
    write_event(home, "home-daily", ics_time(now - 24h * 30), "RRULE:FREQ=DAILY\r\n");
    // The password itself contains a colon and a non-ASCII character. Only the first colon
    // separates name from password, here and in Basic authentication.
    server = new Radicale(dir, "alice:s3cret:密\n");
  }
  static void TearDownTestSuite() {
    // The server goes first: its destructor waits for the process to end, so nothing uses the
    // folder while it is removed.
    delete server;
    fs::remove_all(dir);
  }
  static fs::path dir;
  static Radicale* server;
  CurlTransport transport;
};
fs::path RadicaleTest::dir;
Radicale* RadicaleTest::server = nullptr;

TEST_F(RadicaleTest, BothCalendarsEventsAroundNowArrive) {
  Json record = fetch_caldav(transport, {server->base(), "alice", "s3cret:密"}, std::chrono::system_clock::now());
  EXPECT_EQ(record["error"], "");
  std::string ics = record["ics"];
  EXPECT_NE(ics.find("UID:work-soon"), std::string::npos) << ics;
  EXPECT_NE(ics.find("UID:home-daily"), std::string::npos) << "the recurring event overlaps the range";
  EXPECT_EQ(ics.find("UID:work-long-ago"), std::string::npos) << "only the range around now is asked for";
}

TEST_F(RadicaleTest, WrongPasswordIsTheCredentialsError) {
  Json record = fetch_caldav(transport, {server->base(), "alice", "wrong"}, std::chrono::system_clock::now());
  EXPECT_EQ(record, (Json{{"ics", ""}, {"error", "用户名或专属密码不正确"}, {"found", false}}));
}

TEST(CaldavUnreachable, ClosedPortAnswersLineBreaksWithoutError) {
  CurlTransport transport;
  std::string base = "http://127.0.0.1:" + std::to_string(testing::free_port());
  Json record = fetch_caldav(transport, {base, "alice", "pw"}, std::chrono::system_clock::now());
  EXPECT_EQ(record, (Json{{"ics", "\n\n"}, {"error", ""}, {"found", false}}));
}

// Binds the prefixes d and c, which the blocks passed in must use for DAV and CalDAV elements.
std::string multistatus(const std::string& blocks) {
  return R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">)" + blocks +
         "</d:multistatus>";
}

// One response entry; `prop` is inserted as raw XML. The propstat has no status element, so these
// tests rely on the fetch accepting that.
std::string block(const std::string& href, const std::string& prop) {
  return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + prop + "</d:prop></d:propstat></d:response>";
}

// Discovery goes from the root to the principal, from there to the calendar home, then to its
// members. Inbox and outbox are collections without c:calendar and must not be queried. Calendar a
// returns its event at once, while b returns only hrefs and etags, which forces the fetch through
// its further steps.
TEST(CaldavScripted, HomeWithMailboxesAndTwoCalendarsThenAListOf150Events) {
  ScriptedServer server;
  std::string hrefs;
  // 150 entries are more than the 120 a multiget asks for, so the cap shows.
  for (int i = 0; i < 150; ++i)
    hrefs += block("/cal/alice/b/e" + std::to_string(i) + ".ics", "<d:getetag>\"1\"</d:getetag>");
  std::string event = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a1\nEND:VEVENT\nEND:VCALENDAR";
  server.set_routes({
      {"PROPFIND /",
       {{"status", 207},
        {"body",
         multistatus(block("/", "<d:current-user-principal><d:href>/p/alice/</d:href></d:current-user-principal>"))}}},
      {"PROPFIND /p/alice/",
       {{"status", 207},
        {"body",
         multistatus(block("/p/alice/", "<c:calendar-home-set><d:href>/cal/alice/</d:href></c:calendar-home-set>"))}}},
      {"PROPFIND /cal/alice/",
       {{"status", 207},
        {"body",
         multistatus(
             block("/cal/alice/", "<d:resourcetype><d:collection/></d:resourcetype>") +
             block("/cal/alice/inbox/", "<d:resourcetype><d:collection/><c:schedule-inbox/></d:resourcetype>") +
             block("/cal/alice/outbox/", "<d:resourcetype><d:collection/><c:schedule-outbox/></d:resourcetype>") +
             block("/cal/alice/a/", "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>") +
             block("/cal/alice/b/", "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"))}}},
      {"REPORT /cal/alice/a/",
       {{"status", 207},
        {"body", multistatus(block("/cal/alice/a/1.ics", "<c:calendar-data>" + event + "</c:calendar-data>"))}}},
      {"REPORT /cal/alice/b/", {{"status", 207}, {"body", multistatus(hrefs)}}},
  });
  CurlTransport transport;
  Json record = fetch_caldav(transport, {server.url(), "alice", "p:密"}, std::chrono::system_clock::now());
  EXPECT_NE(record["ics"].get<std::string>().find("UID:a1"), std::string::npos);

  Json log = server.log();
  std::vector<std::string> requests;
  std::vector<std::string> multigets;
  for (const Json& e : log) {
    // This is the base64 form of the UTF-8 bytes of "alice:p:密". The loop checks every logged
    // request, so the credentials must be there from the first one on, without waiting for a
    // challenge.
    EXPECT_EQ(e["headers"]["authorization"], "Basic YWxpY2U6cDrlr4Y=");
    requests.push_back(e["method"].get<std::string>() + " " + e["path"].get<std::string>());
    std::string body = ScriptedServer::body_of(e);
    // The element name in the body tells the multiget from the other REPORT requests, which share
    // its method and path.
    if (body.find("calendar-multiget") != std::string::npos) multigets.push_back(body);
  }
  std::vector<std::string> expected = {"PROPFIND /",           "PROPFIND /p/alice/",   "PROPFIND /cal/alice/",
                                       "REPORT /cal/alice/a/", "REPORT /cal/alice/b/", "REPORT /cal/alice/b/",
                                       "REPORT /cal/alice/b/"};
  EXPECT_EQ(requests, expected) << "a: one ranged report; b: ranged, full, then one multiget";
  // Stops the test here if the count is wrong, since multigets[0] is read next.
  ASSERT_EQ(multigets.size(), 1u);
  size_t count = 0;
  // Stepping `at` by one moves past the start of the match, so the next find cannot return the
  // same one. The fetch writes its own prefix D, not the d of the fixtures.
  for (size_t at = 0; (at = multigets[0].find("<D:href>", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 120u);
}

// Two servers on different ports are different origins, although the host is the same.
TEST(CaldavScripted, CredentialsDoNotFollowARedirectToAnotherOrigin) {
  ScriptedServer base, elsewhere;
  base.set_routes({{"PROPFIND /", {{"status", 301}, {"headers", {{"Location", elsewhere.url("/")}}}}}});
  // The target would answer normally, so a followed redirect would leave an entry in its log.
  elsewhere.set_routes({{"PROPFIND /", {{"status", 207}, {"body", multistatus("")}}}});
  CurlTransport transport;
  fetch_caldav(transport, {base.url(), "alice", "secret"}, std::chrono::system_clock::now());
  // The queries have bodies: a redirect to another origin is not followed at all.
  EXPECT_TRUE(elsewhere.log().empty()) << elsewhere.log().dump();
}

TEST(CaldavScripted, OversizedAnswersCountAsNoAnswer) {
  ScriptedServer server;
  // 5 << 20 is 5,242,880 bytes, above the limit of 4,194,304.
  server.set_routes({{"* /", {{"filler", 5 << 20}}}, {"* /calendars/", {{"filler", 5 << 20}}}});
  CurlTransport transport;
  Json record = fetch_caldav(transport, {server.url(), "alice", "secret"}, std::chrono::system_clock::now());
  EXPECT_EQ(record["error"], "");
  // The same result as for the closed port: an answer that is too large is dropped whole, not cut
  // off and parsed.
  EXPECT_EQ(record["ics"], "\n\n") << "each 5 MiB answer passed the 4 MiB limit";
}

}  // namespace
}  // namespace tafu
