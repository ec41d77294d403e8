/*
 * Starts a session bus for this process with Evolution Data Server's registry and calendar factory
 * on it, and tells which process owns a bus name. The constructor works in steps: executables,
 * temporary folder, dbus-daemon, environment here and on the bus, then arranca. A step that fails
 * writes porQue_ and returns, so an empty porQue_ means they all passed. arranca and mata both
 * wait through espera, which polls duenoDe; the pids to signal also come from duenoDe, so services
 * that the bus has started again are found too.
 */
#include "tests/calendar/eds_privado.h"

#include <gio/gio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace orvesta::prueba {
namespace {
using namespace std::chrono_literals;

constexpr char kRegistro[] = "org.gnome.evolution.dataserver.Sources5";
constexpr char kFabrica[] = "org.gnome.evolution.dataserver.Calendar8";
constexpr char kRutaRegistro[] = "/usr/libexec/evolution-source-registry";
constexpr char kRutaFabrica[] = "/usr/libexec/evolution-calendar-factory";

// True means the program was spawned, not that it owns its name yet, so arranca follows each
// launch with espera. GLib reaps the child itself here and no pid is kept.
bool lanza(const char* ruta) {
  char* argv[] = {const_cast<char*>(ruta), nullptr};
  GError* e = nullptr;
  const bool bien =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &e);
  if (e) g_error_free(e);
  return bien;
}

}  // namespace

pid_t duenoDe(const char* nombre) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 0;
  // The question goes to the bus itself, so it does not start the named service. A name without an
  // owner gives an error reply, hence a null r and 0.
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                            g_variant_new("(s)", nombre), G_VARIANT_TYPE("(u)"),
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  g_object_unref(bus);
  if (!r) return 0;
  guint32 pid = 0;
  g_variant_get(r, "(u)", &pid);
  g_variant_unref(r);
  return pid_t(pid);
}

EdsPrivado::EdsPrivado() {
  for (const char* ruta : {kRutaRegistro, kRutaFabrica})
    if (::access(ruta, X_OK) != 0) {
      porQue_ = std::string("no está ") + ruta;
      return;
    }
  char plantilla[] = "/tmp/orvesta-eds-XXXXXX";
  if (!::mkdtemp(plantilla)) {
    porQue_ = "sin carpeta temporal";
    return;
  }
  casa_ = plantilla;

  // The bus: its address on its first line. Its configuration lists the registry and the
  // factory and nothing else of what the machine has installed.
  const std::string configuracion = std::string("--config-file=") + ORVESTA_SESION_EDS;
  // --nofork keeps the daemon in the spawned process, so bus_ is the pid to signal and wait for.
  // The address is printed on descriptor 1, which the spawn ties to salida.
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configuracion.c_str()),
                  const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
  gint salida = -1;
  GError* e = nullptr;
  // The bus goes with this process, however it ends, and the services with the bus.
  const GSpawnChildSetupFunc conPadre = [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGTERM); };
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                conPadre, nullptr, &bus_, nullptr, &salida, nullptr, &e)) {
    porQue_ = std::string("no arranca dbus-daemon: ") + (e ? e->message : "");
    if (e) g_error_free(e);
    return;
  }
  std::string direccion;
  // Read byte by byte up to the newline: the daemon keeps running, so waiting for the end of the
  // stream could block. A daemon that exits without printing leaves direccion empty.
  char c;
  while (::read(salida, &c, 1) == 1 && c != '\n') direccion += c;
  ::close(salida);
  if (direccion.empty()) {
    porQue_ = "dbus-daemon no dio su dirección";
    return;
  }

  // This process and the services, now and when the bus starts them again, live in the
  // temporary HOME.
  const std::string config = casa_ + "/.config", datos = casa_ + "/.local/share",
                    cache = casa_ + "/.cache";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", direccion.c_str(), 1);
  ::setenv("HOME", casa_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_HOME", datos.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  std::vector<std::string> variables = {"HOME",           "XDG_CONFIG_HOME",   "XDG_DATA_HOME",
                                        "XDG_CACHE_HOME", "GSETTINGS_BACKEND", "TZ"};
  std::vector<char*> actualiza = {const_cast<char*>("dbus-update-activation-environment")};
  std::vector<std::string> pares;
  for (const auto& v : variables)
    if (const char* valor = ::getenv(v.c_str())) pares.push_back(v + "=" + valor);
  // Pointers are taken once pares is complete, because growing the vector could move its strings.
  for (auto& p : pares) actualiza.push_back(p.data());
  actualiza.push_back(nullptr);
  gint estado = 0;
  if (!g_spawn_sync(nullptr, actualiza.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                    nullptr, nullptr, &estado, nullptr) ||
      !g_spawn_check_wait_status(estado, nullptr)) {
    porQue_ = "dbus-update-activation-environment falló";
    return;
  }
  if (!arranca()) porQue_ = "Evolution Data Server no arrancó";
}

bool EdsPrivado::arranca() {
  // The factory only once the registry owns its name, or the bus would start a second registry.
  return lanza(kRutaRegistro) && espera(kRegistro, true) && lanza(kRutaFabrica) &&
         espera(kFabrica, true);
}

bool EdsPrivado::espera(const char* nombre, bool dueno) {
  // 300 tries 50 ms apart: about 15 seconds of sleep, plus the time the queries take.
  for (int i = 0; i < 300; ++i) {
    if ((duenoDe(nombre) != 0) == dueno) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void EdsPrivado::mata() {
  for (const char* nombre : {kFabrica, kRegistro})
    if (pid_t p = duenoDe(nombre)) ::kill(p, SIGKILL);
  // Until the bus drops the names, duenoDe could still return the pid of a killed process.
  espera(kFabrica, false);
  espera(kRegistro, false);
}

EdsPrivado::~EdsPrivado() {
  // Zero means no bus was spawned, and kill with pid 0 would signal this process's own group. The
  // names are looked up first because the lookup needs the bus running.
  if (bus_) {
    for (const char* nombre : {kFabrica, kRegistro})
      if (pid_t p = duenoDe(nombre)) ::kill(p, SIGTERM);
    ::kill(bus_, SIGTERM);
    ::waitpid(bus_, nullptr, 0);
  }
  std::error_code ec;
  if (!casa_.empty()) std::filesystem::remove_all(casa_, ec);
}

}  // namespace orvesta::prueba
