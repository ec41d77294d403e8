#include "render/imprenta.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/archivo.h"
#include "platform/gobjeto.h"
#include "platform/llamada.h"
#include "render/hoja.h"
#include "render/programa.h"
#include "store/recursos.h"

namespace orvesta {
namespace {

constexpr char kMarca[] = "FUENTE";
// More than any PDF of a document the page composes: a helper that writes on and on is wrong.
constexpr gsize kPdfMaximo = gsize{1} << 30;
constexpr gsize kTrozo = 1 << 16;

std::string leeFuente(const std::filesystem::path& ruta) {
  try {
    return archivo::leeTodo(ruta);
  } catch (const std::system_error&) {
    return {};  // rendered with the system's fonts instead
  }
}

// A helper that dies while its document is on the way must not end the host: its pipe then
// fails with EPIPE instead of raising SIGPIPE. GLib does the same for its sockets; a handler
// somebody else installed is left alone.
void sinSigpipe() {
  struct sigaction actual {};
  if (::sigaction(SIGPIPE, nullptr, &actual) == 0 && actual.sa_handler == SIG_DFL)
    ::signal(SIGPIPE, SIG_IGN);
}

// In the helper, before it runs: it ends with the host, whatever way the host ends, and leads a
// process group of its own, which WebKit's processes join.
void preparaAyudante(gpointer) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::setpgid(0, 0);
}

// The helper and every process of its group: a web process that hangs before it ever speaks to
// the helper would not notice the helper's end. Only while the helper is not yet reaped, when
// its number still names its group.
void termina(GSubprocess* ayudante) {
  if (const char* id = g_subprocess_get_identifier(ayudante)) ::kill(-std::atoi(id), SIGKILL);
  g_subprocess_force_exit(ayudante);
}

}  // namespace

std::string conFuente(std::string_view html, std::string_view fuente) {
  Propio<gchar> base64(
      g_base64_encode(reinterpret_cast<const guchar*>(fuente.data()), fuente.size()));
  const std::string direccion = std::string("data:font/woff2;base64,") + base64.get();
  std::string salida;
  salida.reserve(html.size());
  for (size_t desde = 0;;) {
    const size_t en = html.find(kMarca, desde);
    salida.append(html.substr(desde, en - desde));
    if (en == std::string_view::npos) break;
    salida += direccion;
    desde = en + sizeof kMarca - 1;
  }
  return salida;
}

struct Imprenta::Obra {
  Fin fin;
  std::string documento;  // on its way to the helper
  Objeto<GSubprocess> ayudante;
  Llamada llamada;
  Fuente plazo, entrega;
  std::string pdf;  // what the helper has written so far
  std::optional<std::string> resultado;
  bool leida = false;   // the helper's output has ended
  bool salida = false;  // the helper has ended
  bool acabada = false;

  Obra(std::string_view html, Fin f, const std::filesystem::path& fuente);
  ~Obra();

  void acaba(std::optional<std::string> r);
  void escribe();
  void lee();
  void espera();
  void decide();
};

Imprenta::Obra::Obra(std::string_view html, Fin f, const std::filesystem::path& fuente)
    : fin(std::move(f)), documento(conFuente(html, leeFuente(fuente))) {
  plazo = Fuente(g_timeout_add_seconds(
      kPlazoSegundos,
      +[](gpointer yo) -> gboolean {
        auto* o = static_cast<Obra*>(yo);
        o->plazo.olvida();
        o->acaba(std::nullopt);
        return G_SOURCE_REMOVE;
      },
      this));

  const std::filesystem::path& programa = programa::ayudante();
  if (programa.empty()) {
    acaba(std::nullopt);
    return;
  }
  sinSigpipe();
  Objeto<GSubprocessLauncher> lanzador = toma(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE)));
  g_subprocess_launcher_set_child_setup(lanzador.get(), &preparaAyudante, nullptr, nullptr);
  // An off-screen view needs no accessibility bus.
  g_subprocess_launcher_setenv(lanzador.get(), "NO_AT_BRIDGE", "1", TRUE);
  const gchar* argv[] = {programa.c_str(), nullptr};
  Error error;
  ayudante = toma(g_subprocess_launcher_spawnv(lanzador.get(), argv, fuera(error)));
  if (!ayudante) {
    g_debug("no se pudo lanzar %s: %s", programa.c_str(), error->message);
    acaba(std::nullopt);
    return;
  }
  escribe();
  lee();
  espera();
}

Imprenta::Obra::~Obra() {
  llamada.cancela();
  if (ayudante) termina(ayudante.get());
}

// Ends the work once and ends the helper with it; `fin` runs from the main loop, so it may drop
// the renderer.
void Imprenta::Obra::acaba(std::optional<std::string> r) {
  if (acabada) return;
  acabada = true;
  plazo.quita();
  llamada.cancela();
  if (ayudante) termina(ayudante.get());
  resultado = std::move(r);
  entrega = Fuente(g_idle_add(
      +[](gpointer yo) -> gboolean {
        auto* o = static_cast<Obra*>(yo);
        o->entrega.olvida();
        Fin f = std::move(o->fin);
        std::optional<std::string> r = std::move(o->resultado);
        f(std::move(r));  // may destroy `o`
        return G_SOURCE_REMOVE;
      },
      this));
}

// The whole document, then the end of the helper's input.
void Imprenta::Obra::escribe() {
  GOutputStream* entrada = g_subprocess_get_stdin_pipe(ayudante.get());
  auto c = llamada.empieza([this](GObject* fuente, GAsyncResult* r) {
    Error error;
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(fuente), r, nullptr, fuera(error)))
      return acaba(std::nullopt);  // the helper is gone
    documento = {};
    g_output_stream_close(G_OUTPUT_STREAM(fuente), nullptr, nullptr);  // a pipe: never waits
  });
  g_output_stream_write_all_async(entrada, documento.data(), documento.size(), G_PRIORITY_DEFAULT,
                                  c.cancelable, c.listo, c.dato);
}

void Imprenta::Obra::lee() {
  GInputStream* salidaAyudante = g_subprocess_get_stdout_pipe(ayudante.get());
  auto c = llamada.empieza([this](GObject* fuente, GAsyncResult* r) {
    Error error;
    Bytes trozo(g_input_stream_read_bytes_finish(G_INPUT_STREAM(fuente), r, fuera(error)));
    if (!trozo) return acaba(std::nullopt);
    gsize n = 0;
    const auto* datos = static_cast<const char*>(g_bytes_get_data(trozo.get(), &n));
    if (n == 0) {
      leida = true;
      return decide();
    }
    if (pdf.size() + n > kPdfMaximo) return acaba(std::nullopt);
    pdf.append(datos, n);
    lee();
  });
  g_input_stream_read_bytes_async(salidaAyudante, kTrozo, G_PRIORITY_DEFAULT, c.cancelable, c.listo,
                                  c.dato);
}

void Imprenta::Obra::espera() {
  auto c = llamada.empieza([this](GObject* fuente, GAsyncResult* r) {
    if (!g_subprocess_wait_finish(G_SUBPROCESS(fuente), r, nullptr)) return acaba(std::nullopt);
    salida = true;
    decide();
  });
  g_subprocess_wait_async(ayudante.get(), c.cancelable, c.listo, c.dato);
}

// Once the helper has ended and all it wrote is read: a PDF only from a helper that ended well
// and wrote one of exactly one page.
void Imprenta::Obra::decide() {
  if (!leida || !salida) return;
  const bool bien = g_subprocess_get_successful(ayudante.get()) && hoja::paginas(pdf) == 1;
  acaba(bien ? std::optional<std::string>(std::move(pdf)) : std::nullopt);
}

Imprenta::Imprenta(std::string_view html, Fin fin)
    : Imprenta(html, std::move(fin), recursos() / "web" / "urbanist.woff2") {}

Imprenta::Imprenta(std::string_view html, Fin fin, const std::filesystem::path& fuente)
    : obra_(std::make_unique<Obra>(html, std::move(fin), fuente)) {}

Imprenta::~Imprenta() = default;

}  // namespace orvesta
