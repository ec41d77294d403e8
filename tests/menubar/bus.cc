/*
 * Test support that runs child processes and python-dbusmock services on the session bus while
 * keeping the default GLib main context turning. Bus calls go out through a gdbus child process,
 * whose printed reply is parsed back into a GVariant. Waits for a child's output or for a bus name
 * to appear or vanish share one polling loop. A mock lives as long as its object: construction
 * waits for its name, destruction waits for the name to go.
 */
#include "tests/menubar/bus.h"

#include <chrono>

namespace orvesta::prueba {

// Tests the condition before the clock, so it is checked at least once even with segundos at 0.
// Other sources on the default context are dispatched meanwhile.
bool espera(const std::function<bool()>& listo, double segundos) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (!listo()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    // Wake at least every 10 ms so a deadline is never slept through.
    GSource* t = g_timeout_source_new(10);
    g_source_set_callback(
        t, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(t, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // If another source woke the loop, the timer is still attached and must be removed here; if it
    // already fired, this does nothing.
    g_source_destroy(t);
    g_source_unref(t);
  }
  return true;
}

// The child runs asynchronously so that objects this process serves on the default context can
// answer it. If it cannot be started, ok keeps its default and errores holds the reason.
Salida ejecuta(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* e = nullptr;
  Objeto<GSubprocess> p(g_subprocess_newv(
      args.data(),
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &e));
  Salida s;
  if (!p) {
    s.errores = e->message;
    g_error_free(e);
    return s;
  }
  struct Estado {
    bool hecho = false;
    Salida* s;
  } estado{false, &s};
  g_subprocess_communicate_utf8_async(
      p.get(), nullptr, nullptr,
      +[](GObject* o, GAsyncResult* r, gpointer d) {
        auto* st = static_cast<Estado*>(d);
        char *out = nullptr, *err = nullptr;
        GError* e = nullptr;
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(o), r, &out, &err, &e)) {
          st->s->salida = out ? out : "";
          st->s->errores = err ? err : "";
          // The exit status is only meaningful after a normal exit, so that is tested first; death
          // by signal counts as failure.
          st->s->ok = g_subprocess_get_if_exited(G_SUBPROCESS(o)) &&
                      g_subprocess_get_exit_status(G_SUBPROCESS(o)) == 0;
        } else {
          st->s->errores = e->message;
          g_error_free(e);
        }
        g_free(out);
        g_free(err);
        st->hecho = true;
      },
      &estado);
  // After 60 s the child is killed, then the loop turns for up to 5 s more so the callback can
  // still report.
  if (!espera([&] { return estado.hecho; }, 60)) {
    g_subprocess_force_exit(p.get());
    espera([&] { return estado.hecho; }, 5);
  }
  return s;
}

Variante gdbus(const std::string& destino, const std::string& ruta, const std::string& metodo,
               const std::vector<std::string>& argumentos, std::string* error) {
  std::vector<std::string> argv = {"gdbus",         "call", "--session", "--dest", destino,
                                   "--object-path", ruta,   "--method",  metodo};
  argv.insert(argv.end(), argumentos.begin(), argumentos.end());
  const Salida s = ejecuta(argv);
  if (!s.ok) {
    if (error) *error = s.errores;
    return nullptr;
  }
  GError* e = nullptr;
  // With no expected type, the type comes from the text itself: ('abc',) parses as a tuple holding
  // one string.
  GVariant* v = g_variant_parse(nullptr, s.salida.c_str(), nullptr, nullptr, &e);
  if (!v) {
    if (error) *error = std::string(e->message) + ": " + s.salida;
    g_error_free(e);
    return nullptr;
  }
  return Variante(g_variant_ref_sink(v));
}

Variante propiedad(const std::string& destino, const std::string& ruta, const std::string& interfaz,
                   const std::string& nombre) {
  // Get replies with a one-element tuple holding a variant; the value is returned unboxed, or null
  // if the call fails.
  Variante r = gdbus(destino, ruta, "org.freedesktop.DBus.Properties.Get", {interfaz, nombre});
  if (!r) return nullptr;
  GVariant* caja = nullptr;
  g_variant_get(r.get(), "(v)", &caja);
  return Variante(caja);
}

// Unwraps one variant level: for (<'abc'>, 7), index 0 gives abc, while 1 (not a string) and 2
// (out of range) give an empty string.
std::string texto(GVariant* argumentos, gsize i) {
  if (i >= g_variant_n_children(argumentos)) return {};
  Variante hijo(g_variant_get_child_value(argumentos, i));
  Variante dentro(g_variant_is_of_type(hijo.get(), G_VARIANT_TYPE_VARIANT)
                      ? g_variant_get_variant(hijo.get())
                      : g_variant_ref(hijo.get()));
  if (!g_variant_is_of_type(dentro.get(), G_VARIANT_TYPE_STRING)) return {};
  return g_variant_get_string(dentro.get(), nullptr);
}

// False means either no owner or a failed query.
bool hayDueno(const std::string& nombre) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* r = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", nombre.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  g_object_unref(bus);
  if (!r) return false;
  gboolean si = FALSE;
  g_variant_get(r, "(b)", &si);
  g_variant_unref(r);
  return si;
}

Simulacro::Simulacro(const std::string& plantilla, const std::string& nombreBus,
                     const std::string& parametros)
    : nombre_(nombreBus) {
  std::vector<const char*> args = {ORVESTA_PYTHON, "-m",         "dbusmock",
                                   "--session",    "--template", plantilla.c_str()};
  if (!parametros.empty()) {
    args.push_back("--parameters");
    args.push_back(parametros.c_str());
  }
  args.push_back(nullptr);
  GError* e = nullptr;
  proceso_.reset(g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &e));
  if (!proceso_) {
    g_error_free(e);
    return;
  }
  // An empty proceso_ marks a failed start, and the destructor then does nothing.
  if (!espera([&] { return hayDueno(nombre_); }, 30)) proceso_.reset();
}

Simulacro::~Simulacro() {
  if (!proceso_) return;
  // Signal first, then reap the process, then poll for the name's release.
  g_subprocess_send_signal(proceso_.get(), SIGTERM);
  g_subprocess_wait(proceso_.get(), nullptr, nullptr);
  // The name goes with the process; wait so the next mock or test sees a clean bus.
  espera([&] { return !hayDueno(nombre_); }, 10);
}

// An empty result means no recorded calls or a failed query.
std::vector<Simulacro::Llamada> Simulacro::llamadas(const std::string& ruta) const {
  std::vector<Llamada> salida;
  Variante r = gdbus(nombre_, ruta, "org.freedesktop.DBus.Mock.GetCalls");
  if (!r) return salida;
  GVariant* lista = g_variant_get_child_value(r.get(), 0);
  const gsize n = g_variant_n_children(lista);
  for (gsize i = 0; i < n; ++i) {
    GVariant* una = g_variant_get_child_value(lista, i);
    GVariant* metodo = g_variant_get_child_value(una, 1);
    Llamada l;
    l.metodo = g_variant_get_string(metodo, nullptr);
    // Arguments arrive as an array of variants, which texto can unwrap by index.
    l.argumentos.reset(g_variant_get_child_value(una, 2));
    salida.push_back(std::move(l));
    g_variant_unref(metodo);
    g_variant_unref(una);
  }
  g_variant_unref(lista);
  return salida;
}

// Call this between test steps so llamadas reports only what follows; a failure is ignored.
void Simulacro::olvidaLlamadas(const std::string& ruta) const {
  gdbus(nombre_, ruta, "org.freedesktop.DBus.Mock.ClearCalls");
}

}  // namespace orvesta::prueba
