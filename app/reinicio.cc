#include "app/reinicio.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {

constexpr char kLogin[] = "--inicio-sesion";

// What WebKit's launcher says, with no log domain, just before it aborts.
bool esDelLanzador(const char* mensaje) {
  return mensaje && (g_str_has_prefix(mensaje, "readPIDFromPeer") ||
                     g_str_has_prefix(mensaje, "Failed to read pid from child process"));
}

std::chrono::seconds ahora() {
  timespec t{};
  ::clock_gettime(CLOCK_BOOTTIME, &t);
  return std::chrono::seconds(t.tv_sec);
}

}  // namespace

Reinicio::Reinicio(int argc, char** argv, std::function<bool()> oculta)
    : argv_(argv, argv + argc), oculta_(std::move(oculta)) {
  manejador_ = g_log_set_handler(
      nullptr, GLogLevelFlags(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
      &Reinicio::alError, this);
}

Reinicio::~Reinicio() { g_log_remove_handler(nullptr, manejador_); }

void Reinicio::alError(const gchar* dominio, GLogLevelFlags nivel, const gchar* mensaje,
                       gpointer yo) {
  if ((nivel & G_LOG_LEVEL_ERROR) && esDelLanzador(mensaje)) {
    std::fprintf(stderr, "Orvesta: %s\nOrvesta: vuelve a empezar\n", mensaje);
    static_cast<Reinicio*>(yo)->reinicia();
  }
  g_log_default_handler(dominio, nivel, mensaje, nullptr);
}

Reinicio::Siguiente Reinicio::siguiente(const std::vector<std::string>& argv, bool oculta,
                                        const char* cuenta, std::chrono::seconds ahora) {
  Siguiente s;
  for (const std::string& a : argv)
    if (a != kLogin) s.argv.push_back(a);
  if (oculta && !s.argv.empty()) s.argv.insert(s.argv.begin() + 1, kLogin);

  // "<deaths in a row> <when the last start was>"
  long seguidas = 0, cuando = 0;
  if (cuenta && std::sscanf(cuenta, "%ld %ld", &seguidas, &cuando) != 2) seguidas = 0;
  if (ahora.count() - cuando >= 60) seguidas = 0;  // it had lived a while: a fresh start
  ++seguidas;
  if (seguidas >= 3)
    s.espera = std::chrono::seconds(std::min(300L, 1L << std::min(seguidas - 3, 9L)));
  s.cuenta = std::to_string(seguidas) + " " + std::to_string((ahora + s.espera).count());
  return s;
}

void Reinicio::reinicia() {
  const Siguiente s = siguiente(argv_, oculta_ && oculta_(), g_getenv(kVariable), ahora());
  if (s.espera.count()) std::this_thread::sleep_for(s.espera);
  ::setenv(kVariable, s.cuenta.c_str(), 1);
  // Nothing of this image may live on in the next: its connections must close.
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  std::vector<char*> args;
  for (const std::string& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv("/proc/self/exe", args.data());
  std::fprintf(stderr, "Orvesta: no puede volver a empezar\n");
  ::abort();
}

void Reinicio::esperaNombre(const char* nombre) {
  if (!g_getenv(kVariable)) return;
  Objeto<GDBusConnection> bus = toma(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  for (int i = 0; i < 100; ++i) {
    Variante r(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", nombre), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        1000, nullptr, nullptr));
    gboolean tiene = FALSE;
    if (r) g_variant_get(r.get(), "(b)", &tiene);
    if (!tiene) return;
    g_usleep(50000);
  }
}

}  // namespace orvesta
