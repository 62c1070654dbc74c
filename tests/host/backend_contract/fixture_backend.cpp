// A backend with every hook of the contract, each of which a build test leaves out in turn
// (-DFIXTURE_LACKS_<HOOK>): the contract must then stop the build and name that hook.
#include "platform/backend_contract.h"

namespace fixture {

using namespace tafu;

// The hooks are declared without bodies because the check at the end runs at compile time and
// needs their names and signatures, not code to call.
struct FixturePlatform : Platform {
#ifndef FIXTURE_LACKS_START
  VoidResult start(int&, char**&);
#endif
#ifndef FIXTURE_LACKS_CREATE_WINDOW
  VoidResult create_window(PageCommandSink);
#endif
#ifndef FIXTURE_LACKS_RUN
  int run();
#endif
  std::int64_t process_id() const;
  void after_first_load(std::function<void()>);
};

struct FixtureSecretStore : SecretStore {
  explicit FixtureSecretStore(std::optional<std::chrono::milliseconds> deadline = std::nullopt);
  Result<std::string> read(const std::string&) override;
  VoidResult write(const std::string&, const std::string&) override;
  VoidResult remove(const std::string&) override;
};

struct FixtureSingleInstance {
#ifndef FIXTURE_LACKS_SINGLE_INSTANCE
  // The switch removes this method and leaves the type, since the backend's alias and
  // make_notifier's parameter still name the type when the hook is gone.
  bool claim(const std::string& tray_item = {});
#endif
  void register_alone();
  void on_second_start(std::function<void(const std::string&)>);
};

// The aliases are members, so inside this struct Platform means FixturePlatform. Looking up
// FixtureBackend::SecretStore does not fall back to the tafu type of that name, so dropping the
// alias really removes it from the backend.
struct FixtureBackend {
  using Platform = FixturePlatform;
#ifndef FIXTURE_LACKS_SECRET_STORE
  using SecretStore = FixtureSecretStore;
#endif
  using SingleInstance = FixtureSingleInstance;
#ifndef FIXTURE_LACKS_SERVICES
  static std::unique_ptr<NativeServices> make_services(Platform&, std::string, std::string);
#endif
  static void feed_dropped_files(Platform&, NativeServices&);
#ifndef FIXTURE_LACKS_FEEDING_DESKTOP
  static std::shared_ptr<FeedingDesktop> make_feeding_desktop(Platform&);
#endif
#ifndef FIXTURE_LACKS_TRAY
  static Result<std::unique_ptr<TrayIcon>> create_tray_icon(std::function<void(const std::string&)>,
                                                            std::function<void()>);
#endif
#ifndef FIXTURE_LACKS_NOTIFIER
  static std::unique_ptr<Notifier> make_notifier(SingleInstance&, std::function<void(const std::string&)>);
#endif
#ifndef FIXTURE_LACKS_PROBES
  static DesktopProbes desktop_probes(Platform&);
#endif
#ifndef FIXTURE_LACKS_COMMAND_LINE
  static int toolkit_option_span(std::string_view);
#endif
#ifndef FIXTURE_LACKS_TEST_CONTROL
  static void start_test_control(Platform&);
#endif
  static void apply_test_settings(Platform&);
  static std::string test_caldav_base();
  static std::string test_update_key();
  // Returns the same optional type that FixtureSecretStore's constructor takes, so a deadline, or
  // the lack of one, can be handed straight on.
  static std::optional<std::chrono::milliseconds> test_secret_deadline();
};

// Instantiating the check here makes the compiler look at the hooks; without this line a variant
// lacking one would still compile.
static_assert(check_backend<FixtureBackend>());

}  // namespace fixture
