/*
 * Runs fetch_caldav against scripted servers and checks both the requests it sends and the record
 * it returns. Discovery goes from principal to calendar home to listing, then each calendar is
 * reported on. The tests start mainly from one complete set of answers and replace or erase a step
 * to force a fallback, a refusal or a limit. FakeTransport keeps the exchanges in order, and
 * Server::log turns them into short lines to compare. The time passed in is fixed, which keeps the
 * range in the report body constant.
 */
#include "services/caldav_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "fake_transport.h"

namespace tafu {
namespace {

using testing::FakeTransport;
using testing::header;

constexpr const char* kBase = "https://cal.example.com";

// 2025-03-01 08:00:00 UTC
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1740816000));

// Blocks are inserted as they are, so callers pass finished XML. An empty list gives a successful
// answer without entries, which stands for "nothing found" as opposed to a failed request.
std::string multistatus(const std::vector<std::string>& blocks) {
  std::string out = R"(<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">)";
  for (const auto& b : blocks) out += "<d:response>" + b + "</d:response>";
  return out + "</d:multistatus>";
}

// The type is the XML inside resourcetype. Only entries whose type holds cal:calendar are expected
// to be reported on.
std::string collection(const std::string& href, const std::string& type) {
  return "<d:href>" + href + "</d:href><d:propstat><d:prop><d:resourcetype>" + type +
         "</d:resourcetype></d:prop></d:propstat>";
}

// The fetch hands back the whole XML answer in "ics", not the calendar text cut out of it, so
// tests compare against this full string.
std::string events_answer(const std::string& href, const std::string& uid) {
  return multistatus({"<d:href>" + href + "</d:href><cal:calendar-data>BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:" + uid +
                      "\nEND:VEVENT\nEND:VCALENDAR</cal:calendar-data>"});
}

// A scripted server: answers by method and path; unknown requests get 404.
struct Server {
  // The kind is part of the key because several different queries go to the same method and path.
  // A REPORT on one calendar may be ranged, full or multiget.
  std::map<std::string, HttpResponse> answers;  // "METHOD path[#kind]"
  // Tells queries apart by words in the body, which every exchange must therefore have. Order
  // matters: a ranged query also contains "calendar-query", so "time-range" has to be tested
  // first. A body matching none of the words is the listing of event tags.
  std::string kind_of(const HttpExchange& e) const {
    const std::string& b = *e.body;
    if (b.find("current-user-principal") != b.npos) return "principal";
    if (b.find("calendar-home-set") != b.npos) return "home";
    if (b.find("resourcetype") != b.npos) return "collection";
    if (b.find("time-range") != b.npos) return "ranged";
    if (b.find("calendar-query") != b.npos) return "full";
    if (b.find("calendar-multiget") != b.npos) return "multiget";
    return "tags";
  }
  HttpResponse operator()(const HttpExchange& e) const {
    // Cuts by length, not by comparing, so the address must be at least as long as the base. The
    // same origin written longer leaves a path that matches no key and gets a 404.
    std::string path = e.url.substr(std::string(kBase).size());
    auto it = answers.find(e.method + " " + path + "#" + kind_of(e));
    return it == answers.end() ? FakeTransport::answer(404, "") : it->second;
  }
  // Rebuilds the lookup keys from the recorded exchanges, so a line in an expected list can be
  // used directly as a key in answers.
  std::vector<std::string> log(FakeTransport& t) const {
    std::vector<std::string> out;
    for (const auto& e : t.seen())
      out.push_back(e.method + " " + e.url.substr(std::string(kBase).size()) + "#" + kind_of(e));
    return out;
  }
};

// A server where each discovery step succeeds and names the next: "/" gives the principal, the
// principal gives the home, and the home lists two calendars with one event each.
Server discoverable_server() {
  Server s;
  s.answers["PROPFIND /#principal"] = FakeTransport::answer(
      207, multistatus({"<d:href>/</d:href><d:propstat><d:prop><d:current-user-principal><d:href>/principals/alice/"
                        "</d:href></d:current-user-principal></d:prop></d:propstat>"}));
  // The spaces around the home's address are deliberate. The next key has none, so discovery goes
  // on only if the address is trimmed.
  s.answers["PROPFIND /principals/alice/#home"] = FakeTransport::answer(
      207, multistatus({"<d:href>/principals/alice/</d:href><d:propstat><d:prop><cal:calendar-home-set><d:href>"
                        " /calendars/alice/ </d:href></cal:calendar-home-set></d:prop></d:propstat>"}));
  // Of the six entries, only office and home carry cal:calendar. The others are collections that
  // must not be asked for events.
  s.answers["PROPFIND /calendars/alice/#collection"] = FakeTransport::answer(
      207, multistatus({collection("/calendars/alice/", "<d:collection/>"),
                        collection("/calendars/alice/inbox/", "<d:collection/><cal:schedule-inbox/>"),
                        collection("/calendars/alice/outbox/", "<d:collection/><cal:schedule-outbox/>"),
                        collection("/calendars/alice/office/", "<d:collection/><cal:calendar/>"),
                        collection("/calendars/alice/home/", "<d:collection/><cal:calendar/>"),
                        collection("/files/alice/notes/", "<d:collection/>")}));
  s.answers["REPORT /calendars/alice/office/#ranged"] = FakeTransport::answer(207, events_answer("/w/1.ics", "w1"));
  s.answers["REPORT /calendars/alice/home/#ranged"] = FakeTransport::answer(207, events_answer("/h/1.ics", "h1"));
  return s;
}

// Uses the built-in form of the account and the default limits. Tests that need other limits or
// the user's own server call fetch_caldav directly.
Json fetch(FakeTransport& transport, std::string user = "alice", std::string pass = "pw") {
  return fetch_caldav(transport, {kBase, std::move(user), std::move(pass)}, kNow);
}

TEST(CaldavFetch, DiscoversTheCalendarsAndReportsEachOnce) {
  Server server = discoverable_server();
  FakeTransport transport(std::ref(server));
  Json record = fetch(transport);
  std::vector<std::string> expected = {
      "PROPFIND /#principal", "PROPFIND /principals/alice/#home", "PROPFIND /calendars/alice/#collection",
      "REPORT /calendars/alice/office/#ranged", "REPORT /calendars/alice/home/#ranged"};
  // The list is complete, so it also proves that a ranged answer with events leads to no full
  // query, tag listing or multiget.
  EXPECT_EQ(server.log(transport), expected) << "inbox, outbox, the home and a plain folder are not calendars";
  // Each answer is followed by one line break and the whole by another: A and B give "A\nB\n\n".
  EXPECT_EQ(record["ics"], events_answer("/w/1.ics", "w1") + "\n" + events_answer("/h/1.ics", "h1") + "\n\n");
  EXPECT_EQ(record["error"], "");
  // Keys sorted by name would put "error" first, so this fixes the order in which the record is
  // written.
  EXPECT_EQ(to_json_text(record).substr(0, 7), R"({"ics":)");
}

TEST(CaldavFetch, EveryRequestCarriesCredentialsDepthAndTimeLimit) {
  Server server = discoverable_server();
  FakeTransport transport(std::ref(server));
  fetch(transport, "alice", "p:密");
  auto seen = transport.seen();
  ASSERT_FALSE(seen.empty());
  for (const auto& e : seen) {
    SCOPED_TRACE(e.url);
    // Stops here if the header is missing, since the next line dereferences the result.
    ASSERT_TRUE(header(e, "Authorization"));
    // The password itself contains a colon. It is sent unescaped, because in Basic credentials
    // only the first colon separates user from password.
    EXPECT_EQ(*header(e, "Authorization"), "Basic YWxpY2U6cDrlr4Y=");
    EXPECT_EQ(*header(e, "Content-Type"), "application/xml; charset=utf-8");
    EXPECT_EQ(e.timeout, std::chrono::milliseconds(12000));
  }
  // The indexes follow the discovery order: 0 is the principal, 2 the listing, 3 the first report.
  // Depth 0 asks about the resource itself, while depth 1 includes its direct children, which a
  // listing needs.
  EXPECT_EQ(*header(seen[0], "Depth"), "0");
  EXPECT_EQ(*header(seen[2], "Depth"), "1");
  EXPECT_EQ(*header(seen[3], "Depth"), "1");
}

TEST(CaldavFetch, ExactRequestBodies) {
  Server server = discoverable_server();
  FakeTransport transport(std::ref(server));
  fetch(transport);
  auto seen = transport.seen();
  // An assertion rather than an expectation, because the indexes 0 and 3 below would otherwise
  // read past the end.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(
      *seen[0].body,
      R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:"><D:prop><D:current-user-principal/></D:prop></D:propfind>)");
  // The window runs from one day before to four days after the fixed time: 1 March 08:00 UTC gives
  // 28 February to 5 March, both at 08:00.
  EXPECT_EQ(
      *seen[3].body,
      R"(<?xml version="1.0" encoding="utf-8"?><C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop><C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT"><C:time-range start="20250228T080000Z" end="20250305T080000Z"/></C:comp-filter></C:comp-filter></C:filter></C:calendar-query>)");
}

TEST(CaldavFetch, WithoutPrincipalTheHomeQueryGoesToTheBase) {
  Server server = discoverable_server();
  // Erasing a key makes the server answer 404 for that step. The home answer is then offered at
  // "/", where the query has to go when no principal is known.
  server.answers.erase("PROPFIND /#principal");
  server.answers["PROPFIND /#home"] = server.answers["PROPFIND /principals/alice/#home"];
  FakeTransport transport(std::ref(server));
  Json record = fetch(transport);
  auto log = server.log(transport);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "PROPFIND /#home");
  EXPECT_NE(record["ics"].get<std::string>().find("UID:h1"), std::string::npos);
}

TEST(CaldavFetch, FullQueryReplacesAnEmptyRangedAnswer) {
  Server server = discoverable_server();
  // The request succeeds but lists no event. The query without a time range is then tried for this
  // calendar only.
  server.answers["REPORT /calendars/alice/office/#ranged"] = FakeTransport::answer(207, multistatus({}));
  server.answers["REPORT /calendars/alice/office/#full"] =
      FakeTransport::answer(207, events_answer("/w/9.ics", "full"));
  FakeTransport transport(std::ref(server));
  Json record = fetch(transport);
  // Compares just the beginning, because the answer for the second calendar follows it.
  EXPECT_EQ(record["ics"].get<std::string>().substr(0, events_answer("/w/9.ics", "full").size()),
            events_answer("/w/9.ics", "full"));
}

// The last way to get events: the ranged query is empty and the full one fails, so the tag listing
// supplies addresses that a multiget then asks for.
TEST(CaldavFetch, ListedEventsAreFetchedWithOneMultigetOfAtMost120) {
  Server server = discoverable_server();
  // A listing at depth 1 also returns the calendar itself. It comes first here, so it would take
  // one of the 120 places if it were not skipped.
  std::vector<std::string> blocks = {collection("/calendars/alice/office/", "<d:collection/>")};
  for (int i = 0; i < 150; ++i)
    blocks.push_back("<d:href>/calendars/alice/office/e" + std::to_string(i) + ".ics</d:href>");
  server.answers["REPORT /calendars/alice/office/#ranged"] = FakeTransport::answer(207, multistatus({}));
  server.answers["REPORT /calendars/alice/office/#full"] = FakeTransport::answer(500, "");
  server.answers["PROPFIND /calendars/alice/office/#tags"] = FakeTransport::answer(207, multistatus(blocks));
  server.answers["REPORT /calendars/alice/office/#multiget"] = FakeTransport::answer(207, events_answer("/e0", "m"));
  FakeTransport transport(std::ref(server));
  fetch(transport);
  auto seen = transport.seen();
  std::vector<HttpExchange> multigets;
  for (const auto& e : seen)
    if (e.body->find("calendar-multiget") != std::string::npos) multigets.push_back(e);
  // With 150 events listed, the 30 beyond the limit are left out and not fetched by a second
  // request.
  ASSERT_EQ(multigets.size(), 1u);
  std::string expected =
      R"(<?xml version="1.0" encoding="utf-8"?><C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop>)";
  // Each address is followed by a line break, the last one included, and the comparison is exact.
  for (int i = 0; i < 120; ++i) expected += "<D:href>/calendars/alice/office/e" + std::to_string(i) + ".ics</D:href>\n";
  expected += "</C:calendar-multiget>";
  EXPECT_EQ(*multigets[0].body, expected) << "the calendar itself is skipped; the first 120 events are asked for";
}

TEST(CaldavFetch, AnEventListedInAnotherFormTakesNoSecondPlace) {
  Server server = discoverable_server();
  // Each event is listed again in another letter case, with a trailing slash or as a full address.
  const std::vector<std::string> forms = {"/calendars/alice/office/E{}.ICS", "/calendars/alice/office/e{}.ics/",
                                          "https://cal.example.com/calendars/alice/office/e{}.ics"};
  // Takes the pattern by value, so replacing the placeholder does not change the shared list.
  auto form = [](std::string f, int i) { return f.replace(f.find("{}"), 2, std::to_string(i)); };
  std::vector<std::string> blocks = {collection("/calendars/alice/office/", "<d:collection/>")};
  // This lists 260 addresses for 130 events. If the second forms counted as new, the 120 places
  // would be used up by the first 60 events. The form rotates: event 0 differs in case, event 1
  // has a trailing slash and event 2 is a full address.
  for (int i = 0; i < 130; ++i) {
    blocks.push_back("<d:href>/calendars/alice/office/e" + std::to_string(i) + ".ics</d:href>");
    blocks.push_back("<d:href>" + form(forms[i % forms.size()], i) + "</d:href>");
  }
  server.answers["REPORT /calendars/alice/office/#ranged"] = FakeTransport::answer(207, multistatus({}));
  server.answers["PROPFIND /calendars/alice/office/#tags"] = FakeTransport::answer(207, multistatus(blocks));
  server.answers["REPORT /calendars/alice/office/#multiget"] = FakeTransport::answer(207, events_answer("/e0", "m"));
  FakeTransport transport(std::ref(server));
  fetch(transport);
  std::string multiget;
  for (const auto& e : transport.seen())
    if (e.body->find("calendar-multiget") != std::string::npos) multiget = *e.body;
  std::string hrefs;
  for (int i = 0; i < 120; ++i) hrefs += "<D:href>/calendars/alice/office/e" + std::to_string(i) + ".ics</D:href>\n";
  // Needed before the arithmetic below: adding 9 to npos would wrap round to a small, valid
  // position.
  ASSERT_NE(multiget.find("</D:prop>"), std::string::npos);
  // 9 is the length of "</D:prop>", so only the addresses and the closing tag are compared.
  EXPECT_EQ(multiget.substr(multiget.find("</D:prop>") + 9), hrefs + "</C:calendar-multiget>")
      << "each event once, as first listed, and 120 different events";
}

TEST(CaldavFetch, FallbackHomesInOrderWithThePercentEncodedUser) {
  Server server = discoverable_server();
  // The home that the server named now answers 404, so the fixed guesses are tried: first
  // /calendars/, then the user's folder below it.
  server.answers.erase("PROPFIND /calendars/alice/#collection");
  server.answers["PROPFIND /calendars/a%20b%40x/#collection"] =
      FakeTransport::answer(207, multistatus({collection("/calendars/a%20b%40x/", "<d:collection/>"),
                                              collection("/calendars/alice/office/", "<cal:calendar/>")}));
  FakeTransport transport(std::ref(server));
  // The space and the @ must appear as %20 and %40 in the path, or the request would miss the only
  // scripted listing.
  fetch(transport, "a b@x");
  auto log = server.log(transport);
  std::vector<std::string> expected = {"PROPFIND /#principal",
                                       "PROPFIND /principals/alice/#home",
                                       "PROPFIND /calendars/alice/#collection",
                                       "PROPFIND /calendars/#collection",
                                       "PROPFIND /calendars/a%20b%40x/#collection",
                                       "REPORT /calendars/alice/office/#ranged"};
  // The search stops at the first listing that yields a calendar. That calendar is used even
  // though its path lies outside the folder that was listed.
  EXPECT_EQ(log, expected);
}

TEST(CaldavFetch, UnreachableServerRunsEveryFallbackAndAnswersLineBreaks) {
  FakeTransport transport([](const HttpExchange&) { return FakeTransport::unreachable(); });
  Json record = fetch_caldav(transport, {kBase, "alice", "pw"}, kNow);
  // One source with an empty answer gives "\n\n" by the joining rule above. For the built-in
  // server, being unreachable is not reported as an error; only found tells it apart.
  EXPECT_EQ(record, (Json{{"ics", "\n\n"}, {"error", ""}, {"found", false}}));
  std::vector<std::string> urls;
  for (const auto& e : transport.seen()) urls.push_back(e.method + " " + e.url);
  // The first three requests all go to the base: principal, home and listing. After both guessed
  // folders fail, the base itself is treated as a calendar and gets the ranged query, the full
  // query and the tag listing. No multiget follows, as there are no addresses to ask for.
  std::vector<std::string> expected = {"PROPFIND https://cal.example.com/",
                                       "PROPFIND https://cal.example.com/",
                                       "PROPFIND https://cal.example.com/",
                                       "PROPFIND https://cal.example.com/calendars/",
                                       "PROPFIND https://cal.example.com/calendars/alice/",
                                       "REPORT https://cal.example.com/",
                                       "REPORT https://cal.example.com/",
                                       "PROPFIND https://cal.example.com/"};
  EXPECT_EQ(urls, expected);
}

TEST(CaldavFetch, RefusedCredentialsEndTheFetchAtOnce) {
  struct Case {
    const char* name;
    const char* refused_at;
    long status;
    size_t requests;
  } cases[] = {
      {"401 on the first request", "PROPFIND /#principal", 401, 1},
      {"403 on the listing", "PROPFIND /calendars/alice/#collection", 403, 3},
      {"401 on the second report", "REPORT /calendars/alice/home/#ranged", 401, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server server = discoverable_server();
    // Replaces one answer of a working server, so the request count shows exactly where the fetch
    // stopped: 1 for the principal, 3 for the listing, 5 for the second report.
    server.answers[c.refused_at] = FakeTransport::answer(c.status, "<error/>");
    FakeTransport transport(std::ref(server));
    Json record = fetch(transport);
    // In the last case the first calendar had already delivered its event. That text is dropped,
    // so a refusal never comes with partial data.
    EXPECT_EQ(record, (Json{{"ics", ""}, {"error", "用户名或专属密码不正确"}, {"found", false}}));
    EXPECT_EQ(transport.seen().size(), c.requests);
  }
}

TEST(CaldavFetch, AuthenticationIsDecidedByStatusNotByMarkers) {
  Server server = discoverable_server();
  // Text from a calendar can contain anything, so a marker in a 207 answer must not be taken for a
  // refusal.
  server.answers["REPORT /calendars/alice/office/#ranged"] =
      FakeTransport::answer(207, events_answer("/w/1.ics", "w1") + "__AUTH_ERR__");
  FakeTransport transport(std::ref(server));
  EXPECT_EQ(fetch(transport)["error"], "");
}

TEST(CaldavFetch, CredentialsGoOnlyToTheBaseOrigin) {
  Server server = discoverable_server();
  // A principal on another host is not followed. Discovery carries on with its fallbacks on the
  // base and still reaches the listing at /calendars/alice/.
  server.answers["PROPFIND /#principal"] =
      FakeTransport::answer(207, multistatus({"<d:current-user-principal><d:href>https://evil.example.net/p/</d:href>"
                                              "</d:current-user-principal>"}));
  // Scheme and host compare without regard to case, and 443 is the default port for https, so the
  // first entry is the same origin. The second differs in scheme and the third in port.
  server.answers["PROPFIND /calendars/alice/#collection"] = FakeTransport::answer(
      207, multistatus({collection("HTTPS://CAL.EXAMPLE.COM:443/calendars/alice/office/", "<cal:calendar/>"),
                        collection("http://cal.example.com/calendars/alice/home/", "<cal:calendar/>"),
                        collection("https://cal.example.com:8443/calendars/alice/x/", "<cal:calendar/>")}));
  FakeTransport transport(std::ref(server));
  fetch(transport);
  for (const auto& e : transport.seen()) {
    SCOPED_TRACE(e.url);
    // Since requests carry the Authorization header, checking where they go is enough. The slash
    // after the host matters: without it, the address with port 8443 would match as well.
    EXPECT_TRUE(e.url.rfind("https://cal.example.com/", 0) == 0 || e.url.rfind("HTTPS://CAL.EXAMPLE.COM:443/", 0) == 0);
  }
  // The test server has no answer under this spelling, so the queries for this calendar fail and
  // its address stays the last one seen.
  EXPECT_EQ(transport.seen().back().url, "HTTPS://CAL.EXAMPLE.COM:443/calendars/alice/office/")
      << "the same origin written differently is still the base";
}

// A listing of `count` calendars, each also listed a second time in another form.
Server server_with_calendars(int count) {
  Server s = discoverable_server();
  std::vector<std::string> blocks;
  for (int i = 0; i < count; ++i) {
    std::string href = "/calendars/alice/c" + std::to_string(i) + "/";
    blocks.push_back(collection(href, "<cal:calendar/>"));
    // The second form is a full address, with other letter case and no trailing slash. It has to
    // be recognised as the calendar already listed.
    blocks.push_back(collection(std::string(kBase) + "/CALENDARS/alice/c" + std::to_string(i), "<cal:calendar/>"));
  }
  s.answers["PROPFIND /calendars/alice/#collection"] = FakeTransport::answer(207, multistatus(blocks));
  return s;
}

TEST(CaldavFetch, AHostileListingIsTakenOnlyUpToItsLimits) {
  // Puts 40000 addresses into one listing, enough for comparing each with all the others to exceed
  // the time allowed below.
  Server server = server_with_calendars(20000);
  FakeTransport transport(std::ref(server));
  auto start = std::chrono::steady_clock::now();
  fetch(transport);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the duplicate check is linear";
  std::vector<std::string> log = server.log(transport);
  // Three discovery requests plus at most a ranged query, a full query and a tag listing for each
  // of 50 calendars make 153, which stays below this bound.
  EXPECT_LE(log.size(), 200u);
  std::set<std::string> reported;
  for (const std::string& line : log)
    if (line.find("#ranged") != std::string::npos) reported.insert(line);
  EXPECT_EQ(reported.size(), 50u);
  EXPECT_TRUE(reported.count("REPORT /calendars/alice/c0/#ranged")) << "the first ones listed";
  EXPECT_TRUE(reported.count("REPORT /calendars/alice/c49/#ranged"));

  CaldavLimits few;
  // The limit covers discovery too: of these seven requests, three are spent before the first
  // calendar is asked.
  few.max_requests = 7;
  FakeTransport counted(std::ref(server));
  fetch_caldav(counted, {kBase, "alice", "pw"}, kNow, few);
  EXPECT_EQ(counted.seen().size(), 7u);
}

TEST(CaldavFetch, TheWholeSyncEndsAtItsTimeLimitAndEachRequestGetsOnlyWhatIsLeft) {
  Server server = server_with_calendars(20);
  // A server that takes 40 ms for every answer.
  FakeTransport slow([&server](const HttpExchange& e) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return server(e);
  });
  CaldavLimits limits;
  limits.max_total = std::chrono::milliseconds(200);
  auto start = std::chrono::steady_clock::now();
  fetch_caldav(slow, {kBase, "alice", "pw"}, kNow, limits);
  // A request begun just before the limit may still finish, hence the 40 ms on top. The other 100
  // ms are slack for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200 + 40 + 100))
      << "no request starts after the limit";
  std::vector<HttpExchange> seen = slow.seen();
  // At least two are needed for the comparison between neighbours in the loop to run at all.
  EXPECT_GE(seen.size(), 2u);
  // At 40 ms or more per answer, about five requests fit into 200 ms; the sixth allows for one
  // starting right at the edge.
  EXPECT_LE(seen.size(), 6u) << "20 calendars would take over 20 requests";
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GT(seen[i].total_timeout.count(), 0) << i;
    EXPECT_LE(seen[i].total_timeout.count(), 200) << i;
    // A strict comparison is fine here, because at least 40 ms pass between two requests.
    if (i > 0) EXPECT_LT(seen[i].total_timeout, seen[i - 1].total_timeout) << "each gets only what is left";
  }
  EXPECT_EQ(CaldavLimits{}.max_total, std::chrono::milliseconds(120000));
}

TEST(CaldavFetch, AnswersAreBoundedOneByOneAndAllTogether) {
  Server server = server_with_calendars(3);
  std::string big = events_answer("/x.ics", std::string(400, 'u'));
  for (int i = 0; i < 3; ++i)
    server.answers["REPORT /calendars/alice/c" + std::to_string(i) + "/#ranged"] = FakeTransport::answer(207, big);
  FakeTransport transport(std::ref(server));
  CaldavLimits limits;
  // Room for two answers, each with its line break. The closing line break is not counted: the
  // expected text is one byte longer than this limit.
  limits.max_output = 2 * big.size() + 2;
  Json record = fetch_caldav(transport, {kBase, "alice", "pw"}, kNow, limits);
  EXPECT_EQ(record["ics"], big + "\n" + big + "\n\n") << "the third answer does not fit";
  // The cap on a single answer keeps its default, so a smaller total does not shrink what each
  // request may receive.
  for (const auto& e : transport.seen()) EXPECT_EQ(e.max_body, CaldavLimits{}.max_answer) << e.url;
}

TEST(CaldavFetch, BasicCredentialsAreTheUtf8Bytes) {
  EXPECT_EQ(basic_authorization("alice", "p:密"), "Basic YWxpY2U6cDrlr4Y=");
  // Without user and password the separating colon remains, so the encoded text is not empty.
  EXPECT_EQ(basic_authorization("", ""), "Basic Og==");
  EXPECT_EQ(caldav_time(kNow), "20250301T080000Z");
}

}  // namespace
}  // namespace tafu

namespace tafu {
namespace {

// The user's own server, by the scripted answers above moved under a path.
struct PathServer {
  std::string prefix;
  std::map<std::string, HttpResponse> answers;
  HttpResponse operator()(const HttpExchange& e) const {
    std::string path = e.url.substr(std::string(kBase).size());
    // Borrows the classification of Server, so both use the same key format and stay in step.
    auto it = answers.find(e.method + " " + path + "#" + Server{}.kind_of(e));
    // The page in the body makes this look like an ordinary web site, not a CalDAV server that
    // lacks a resource.
    return it == answers.end() ? FakeTransport::answer(404, "<html>not here</html>") : it->second;
  }
};

TEST(CaldavUsersServer, AHostAloneIsAskedAtTheWellKnownAddressFirst) {
  Server server = discoverable_server();
  // The principal named here is a path from the root. It must resolve on the host and not below
  // /.well-known/.
  server.answers["PROPFIND /.well-known/caldav#principal"] = server.answers["PROPFIND /#principal"];
  FakeTransport transport(std::ref(server));
  // The last field marks the account as the user's own server. This turns on the well-known
  // look-up, the address rule and the error messages checked in these tests.
  CaldavAccount account{kBase, "alice", "pw", true};
  Json record = fetch_caldav(transport, account, kNow);
  auto log = server.log(transport);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "PROPFIND /.well-known/caldav#principal");
  EXPECT_EQ(log[1], "PROPFIND /principals/alice/#home") << "the principal it named is used";
  EXPECT_EQ(record["error"], "");
  EXPECT_EQ(record["found"], true);
  for (const auto& e : transport.seen()) EXPECT_TRUE(e.address_rule) << e.url << ": redirects are held to the rule";
}

TEST(CaldavUsersServer, AnAddressWithAPathIsAskedThereAndItsPathsResolveOnItsOrigin) {
  PathServer server;
  server.answers["PROPFIND /dav/#principal"] = FakeTransport::answer(
      207, multistatus({"<d:href>/dav/</d:href><d:propstat><d:prop><d:current-user-principal><d:href>/dav/alice/"
                        "</d:href></d:current-user-principal></d:prop></d:propstat>"}));
  server.answers["PROPFIND /dav/alice/#home"] = FakeTransport::answer(
      207, multistatus({"<d:href>/dav/alice/</d:href><d:propstat><d:prop><cal:calendar-home-set><d:href>/dav/alice/"
                        "</d:href></cal:calendar-home-set></d:prop></d:propstat>"}));
  server.answers["PROPFIND /dav/alice/#collection"] =
      FakeTransport::answer(207, multistatus({collection("/dav/alice/", "<d:collection/>"),
                                              collection("/dav/alice/office/", "<d:collection/><cal:calendar/>")}));
  server.answers["REPORT /dav/alice/office/#ranged"] = FakeTransport::answer(207, events_answer("/dav/w.ics", "w1"));
  FakeTransport transport(std::ref(server));
  // The base has no trailing slash, but the first request must go to "/dav/". The server's paths
  // already start with /dav, so appending them to the base would give "/dav/dav/alice/" and a 404.
  Json record = fetch_caldav(transport, {std::string(kBase) + "/dav", "alice", "pw", true}, kNow);
  EXPECT_EQ(transport.seen().front().url, std::string(kBase) + "/dav/") << "no well-known look-up below a path";
  EXPECT_EQ(record["ics"], events_answer("/dav/w.ics", "w1") + "\n\n");
  EXPECT_EQ(record["found"], true);
}

TEST(CaldavUsersServer, AServerThatIsNotCaldavOrNotThereIsAnErrorAndNoEventIsAskedFor) {
  PathServer web;  // a web site: everything 404 with a page
  FakeTransport transport(std::ref(web));
  Json record = fetch_caldav(transport, {kBase, "alice", "pw", true}, kNow);
  EXPECT_EQ(record, (Json{{"ics", ""}, {"error", kNotCaldavError}, {"found", false}}));
  // Unlike the built-in server, the base is not tried as a calendar when discovery finds none, so
  // no REPORT goes out.
  for (const auto& e : transport.seen()) EXPECT_EQ(e.method, "PROPFIND") << e.url;

  // A default response stands for no answer at all, in contrast to the 404 above. The error then
  // names the host instead of saying that it is not CalDAV.
  FakeTransport nothing([](const HttpExchange&) { return HttpResponse{}; });
  EXPECT_EQ(fetch_caldav(nothing, {kBase, "alice", "pw", true}, kNow),
            (Json{{"ics", ""}, {"error", "无法连接 cal.example.com"}, {"found", false}}));
  // The same failure without the last account field gives no error text.
  EXPECT_EQ(fetch_caldav(nothing, {kBase, "alice", "pw"}, kNow)["error"], "")
      << "the built-in server keeps its quiet empty answer";
}

TEST(CaldavUsersServer, TheAddressRuleHoldsForTheServersAddress) {
  struct Case {
    const char* server;
    std::optional<std::string> base;
  } cases[] = {
      {"https://dav.example.com/", "https://dav.example.com"},
      {"https://dav.example.com/remote.php/dav//", "https://dav.example.com/remote.php/dav"},
      {"http://127.0.0.1:5232/", "http://127.0.0.1:5232"},
      {"http://dav.example.com/", std::nullopt},
      {"https://alice:pw@dav.example.com/", std::nullopt},
      {"https://dav.example.com\\@evil.example/", std::nullopt},
      {"https://dav.example.com/a b", std::nullopt},
      {"https://dav.example.com/?x=1", std::nullopt},
      {"https://dav.example.com/#top", std::nullopt},
      {"ftp://dav.example.com/", std::nullopt},
  };
  // nullopt means refused. Accepted addresses lose all trailing slashes, so "dav//" becomes "dav".
  // Plain http is accepted for the loopback address but not for a named host. Credentials, spaces,
  // queries and fragments are refused, as is a backslash, which URL parsers read differently, so
  // that they could disagree about the host.
  for (const auto& c : cases) EXPECT_EQ(users_caldav_base(c.server), c.base) << c.server;
}

}  // namespace
}  // namespace tafu
