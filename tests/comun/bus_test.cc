#include <gtest/gtest.h>

#include "tests/comun/bus.h"

// The tests' session bus (see dbus/sesion.conf) starts nothing of what the machine has
// installed: a desktop's notification server, portal or keyring on it would answer the tests in
// place of the services they start themselves.
namespace orvesta {
namespace {

TEST(BusDePrueba, NoArrancaNadaDeLoInstalado) {
  Error e;
  Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, fuera(e)));
  ASSERT_TRUE(bus) << e->message;
  EXPECT_EQ(prueba::activables(bus.get()), std::vector<std::string>{"org.freedesktop.DBus"});

  // Asked for a notification server, the bus has none to start.
  Error sin;
  Variante r(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "GetCapabilities", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
      10000, nullptr, fuera(sin)));
  EXPECT_FALSE(r);
  EXPECT_TRUE(sin && g_error_matches(sin.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
      << (sin ? sin->message : "respondió");
}

}  // namespace
}  // namespace orvesta
