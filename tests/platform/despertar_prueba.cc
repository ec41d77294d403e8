// The resume watcher against the real thing: a system bus of the test's own (knowing no
// services) with python3-dbusmock's logind on it.
#include "platform/time/despertar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

namespace orvesta {
namespace {

using namespace std::chrono;

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kRuta = "/org/freedesktop/login1";
constexpr const char* kInterfaz = "org.freedesktop.login1.Manager";

template <typename F>
bool gira(F hasta, milliseconds plazo = seconds(20)) {
  const auto fin = steady_clock::now() + plazo;
  while (!hasta() && steady_clock::now() < fin) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return hasta();
}

// A dbus-daemon for this test alone, made the process's system bus before anything asks for it.
class BusDeSistema {
 public:
  BusDeSistema() {
    const char* argv[] = {"dbus-daemon", "--config-file=" ORVESTA_CONFIG_BUS, "--nofork",
                          "--print-address=1", nullptr};
    Error e;
    demonio_.reset(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, fuera(e)));
    if (!demonio_) return;
    Objeto<GDataInputStream> salida(
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(demonio_.get())));
    Propio<> linea(g_data_input_stream_read_line(salida.get(), nullptr, nullptr, nullptr));
    if (!linea) return;
    direccion_ = linea.get();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", direccion_.c_str(), 1);
  }
  ~BusDeSistema() {
    if (logind_) {
      g_subprocess_send_signal(logind_.get(), SIGTERM);
      g_subprocess_wait(logind_.get(), nullptr, nullptr);
    }
    if (demonio_) {
      g_subprocess_send_signal(demonio_.get(), SIGTERM);
      g_subprocess_wait(demonio_.get(), nullptr, nullptr);
    }
  }
  bool listo() const { return !direccion_.empty(); }

  // python3-dbusmock's logind, owning its name on this bus.
  bool conLogind() {
    const char* argv[] = {ORVESTA_PYTHON, "-m",     "dbusmock", "--system",
                          "--template",   "logind", nullptr};
    logind_.reset(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_SILENCE, nullptr));
    return logind_ && gira([&] { return tieneDueno(); });
  }
  bool tieneDueno() {
    Variante r(g_dbus_connection_call_sync(
        cliente(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kLogind), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    gboolean si = FALSE;
    if (r) g_variant_get(r.get(), "(b)", &si);
    return si;
  }
  // logind says the machine goes to sleep (true) or is awake again (false).
  void duerme(bool antes) {
    GVariant* argumentos[] = {g_variant_new_variant(g_variant_new_boolean(antes))};
    Variante r(g_dbus_connection_call_sync(
        cliente(), kLogind, kRuta, "org.freedesktop.DBus.Mock", "EmitSignal",
        g_variant_new("(sss@av)", kInterfaz, "PrepareForSleep", "b",
                      g_variant_new_array(G_VARIANT_TYPE_VARIANT, argumentos, 1)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    EXPECT_TRUE(r);
  }
  // Another client on the bus, not logind.
  GDBusConnection* cliente() {
    if (!cliente_)
      cliente_.reset(g_dbus_connection_new_for_address_sync(
          direccion_.c_str(),
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr));
    return cliente_.get();
  }

 private:
  Objeto<GSubprocess> demonio_, logind_;
  std::string direccion_;
  Objeto<GDBusConnection> cliente_;
};

TEST(Despertar, SoloElDespertarDeLogindYSoloDeLogind) {
  BusDeSistema bus;
  ASSERT_TRUE(bus.listo());
  ASSERT_TRUE(bus.conLogind());
  Despertar despertar;
  int cambios = 0;
  despertar.alCambiar([&] { ++cambios; });
  ASSERT_TRUE(gira([&] { return despertar.escucha(); }));

  bus.duerme(true);  // going to sleep: nothing to do yet
  gira([] { return false; }, milliseconds(300));
  EXPECT_EQ(cambios, 0);
  bus.duerme(false);
  ASSERT_TRUE(gira([&] { return cambios == 1; }));

  // Another client pretending to be logind, to everyone and straight to us: not believed.
  Objeto<GDBusConnection> nuestro(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
  ASSERT_TRUE(nuestro);
  for (const char* destino :
       {static_cast<const char*>(nullptr), g_dbus_connection_get_unique_name(nuestro.get())}) {
    ASSERT_TRUE(g_dbus_connection_emit_signal(bus.cliente(), destino, kRuta, kInterfaz,
                                              "PrepareForSleep", g_variant_new("(b)", FALSE),
                                              nullptr));
  }
  g_dbus_connection_flush_sync(bus.cliente(), nullptr, nullptr);
  gira([] { return false; }, milliseconds(300));
  EXPECT_EQ(cambios, 1);

  // Nobody to tell: the resume changes nothing.
  despertar.alCambiar({});
  bus.duerme(false);
  gira([] { return false; }, milliseconds(300));
  EXPECT_EQ(cambios, 1);
}

TEST(Despertar, SinBusDeSistemaNoPasaNada) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvesta", 1);
  Despertar despertar;
  despertar.alCambiar([] { ADD_FAILURE() << "no bus, no resume"; });
  gira([] { return false; }, milliseconds(300));
  EXPECT_FALSE(despertar.escucha());
}

}  // namespace
}  // namespace orvesta
