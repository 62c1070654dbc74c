#include "platform/linux/secret_store.h"

#include <libsecret/secret.h>

#include "app_identity.h"
#include "platform/linux/bounded_call.h"

namespace tafu {

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.harbornine.tafupet.Secret",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

// libsecret talks over the shared session bus connection, which by default ends the program with
// SIGTERM when the bus drops it (as it does for an oversized message). A lost bus fails the call.
// Set before every call: after a drop, the next connection starts with the default again.
void keep_running_if_the_bus_drops() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_object_unref(bus);
}

// A call the deadline ended says so: the store is there but did not answer (a keyring waiting on an
// unlock prompt nobody sees, a service that hangs).
constexpr const char* kNoAnswer = "the secret store did not answer in time";

Error take_error(GError* error, const BoundedCall& call, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  if (call.timed_out() && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) text = kNoAnswer;
  if (error) g_error_free(error);
  return Error{text};
}

}  // namespace

LibsecretStore::LibsecretStore(std::optional<std::chrono::milliseconds> deadline)
    : deadline_(deadline.value_or(kSecretCallDeadline)) {}

Result<std::string> LibsecretStore::read(const std::string& name) {
  keep_running_if_the_bus_drops();
  BoundedCall call(deadline_);
  secret_password_lookup(schema(), call.cancellable(), BoundedCall::finished, &call, "application", kAppId, "name",
                         name.c_str(), nullptr);
  GAsyncResult* done = call.wait();
  if (!done) return Error{kNoAnswer};
  GError* error = nullptr;
  gchar* value = secret_password_lookup_finish(done, &error);
  if (error) return take_error(error, call, "the secret store cannot be read");
  std::string out = value ? value : "";
  if (value) secret_password_free(value);  // wipes the copy
  return out;
}

VoidResult LibsecretStore::write(const std::string& name, const std::string& value) {
  keep_running_if_the_bus_drops();
  BoundedCall call(deadline_);
  std::string label = std::string(kAppId) + "/" + name;
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), call.cancellable(),
                        BoundedCall::finished, &call, "application", kAppId, "name", name.c_str(), nullptr);
  GAsyncResult* done = call.wait();
  if (!done) return Error{kNoAnswer};
  GError* error = nullptr;
  gboolean stored = secret_password_store_finish(done, &error);
  if (error || !stored) return take_error(error, call, "the secret store refused the write");
  return Ok{};
}

VoidResult LibsecretStore::remove(const std::string& name) {
  keep_running_if_the_bus_drops();
  BoundedCall call(deadline_);
  secret_password_clear(schema(), call.cancellable(), BoundedCall::finished, &call, "application", kAppId, "name",
                        name.c_str(), nullptr);
  GAsyncResult* done = call.wait();
  if (!done) return Error{kNoAnswer};
  GError* error = nullptr;
  secret_password_clear_finish(done, &error);
  if (error) return take_error(error, call, "the secret store refused the deletion");
  return Ok{};  // nothing stored is not an error
}

}  // namespace tafu
