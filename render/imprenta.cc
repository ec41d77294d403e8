#include "render/imprenta.h"

#include <gio/gio.h>

#include <memory>
#include <system_error>
#include <utility>

#include "platform/files/archivo.h"
#include "platform/glib/entrega.h"
#include "platform/glib/gobjeto.h"
#include "platform/glib/llamada.h"
#include "render/ayudante/trama.h"
#include "render/hoja.h"
#include "render/taller.h"
#include "store/recursos.h"

namespace orvesta {
namespace {

constexpr char kMarca[] = "FUENTE";
// More than any PDF of a document the page composes: a helper that claims more is wrong.
constexpr trama::Largo kPdfMaximo = trama::Largo{1} << 28;

std::string leeTipografia(const std::filesystem::path& ruta) {
  try {
    return archivo::lee(ruta);
  } catch (const std::system_error&) {
    return {};  // rendered with the system's fonts instead
  }
}

}  // namespace

std::string conTipografia(std::string_view html, std::string_view tipografia) {
  Propio<gchar> base64(
      g_base64_encode(reinterpret_cast<const guchar*>(tipografia.data()), tipografia.size()));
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

// What an exchange with the helper reads and writes, owned by the calls in flight as much as by
// the renderer: a call that is cancelled still finishes with its buffer alive.
struct Trama {
  trama::Largo cabecera = 0;  // the document's length
  std::string documento;
  GOutputVector partes[2];  // GIO works on them in place
  unsigned char que = trama::kNada;
  trama::Largo largo = 0;  // the PDF's length
  std::string pdf;
};

struct Imprenta::Obra {
  Entrega<std::optional<std::string>> entrega;
  std::unique_ptr<Ayudante> ayudante;
  bool deReposo = false;  // the helper had drawn before, and rested since
  std::shared_ptr<Trama> trama = std::make_shared<Trama>();
  Llamada llamada;
  Fuente plazo;

  Obra(std::string_view html, Fin f, const std::filesystem::path& tipografia);
  ~Obra() { llamada.cancela(); }

  void acaba(std::optional<std::string> r);
  void falla();
  void escribe();
  void leeQue();
  void leeLargo();
  void leePdf();

  // Exactly `n` bytes of the answer into `destino`, then `sigue`; fewer is a helper gone.
  template <typename Sigue>
  void lee(void* destino, gsize n, Sigue sigue) {
    auto c = llamada.empieza([this, n, t = trama, sigue](GObject* fuente, GAsyncResult* r) {
      gsize leidos = 0;
      if (!g_input_stream_read_all_finish(G_INPUT_STREAM(fuente), r, &leidos, nullptr) ||
          leidos != n)
        return falla();
      sigue();
    });
    g_input_stream_read_all_async(ayudante->salida(), destino, n, G_PRIORITY_DEFAULT, c.cancelable,
                                  c.listo, c.dato);
  }
};

Imprenta::Obra::Obra(std::string_view html, Fin f, const std::filesystem::path& tipografia)
    : entrega(std::move(f)) {
  plazo = Fuente(g_timeout_add_seconds(
      kPlazoSegundos,
      +[](gpointer yo) -> gboolean {
        auto* o = static_cast<Obra*>(yo);
        o->plazo.olvida();
        o->falla();
        return G_SOURCE_REMOVE;
      },
      this));
  trama->documento = conTipografia(html, leeTipografia(tipografia));
  ayudante = Taller::uno().toma(&deReposo);
  if (!ayudante) {
    falla();
    return;
  }
  escribe();
}

// Ends the work once; `fin` runs from the main loop, so it may drop the renderer. A helper
// still held (it never answered, or the renderer goes first) ends with the renderer.
void Imprenta::Obra::acaba(std::optional<std::string> r) {
  if (entrega.dada()) return;
  plazo.quita();
  llamada.cancela();
  entrega.da(std::move(r));
}

// The helper died, hung or answered out of turn: it ends now, and the document with nothing.
void Imprenta::Obra::falla() {
  ayudante.reset();
  acaba(std::nullopt);
}

// The document's length and the document.
void Imprenta::Obra::escribe() {
  trama->cabecera = trama->documento.size();
  trama->partes[0] = {&trama->cabecera, sizeof trama->cabecera};
  trama->partes[1] = {trama->documento.data(), trama->documento.size()};
  auto c = llamada.empieza([this, t = trama](GObject* fuente, GAsyncResult* r) {
    if (g_output_stream_writev_all_finish(G_OUTPUT_STREAM(fuente), r, nullptr, nullptr)) {
      t->documento = {};
      return leeQue();  // it answers once it has the whole document
    }
    if (!deReposo) return falla();
    // It died at rest, before it could take this document: a new one takes it instead.
    deReposo = false;
    ayudante = Ayudante::lanza();
    if (!ayudante) return falla();
    escribe();
  });
  g_output_stream_writev_all_async(ayudante->entrada(), trama->partes, G_N_ELEMENTS(trama->partes),
                                   G_PRIORITY_DEFAULT, c.cancelable, c.listo, c.dato);
}

void Imprenta::Obra::leeQue() {
  lee(&trama->que, 1, [this] {
    if (trama->que == trama::kPdf) return leeLargo();
    if (trama->que != trama::kNada) return falla();
    Taller::uno().devuelve(std::move(ayudante));  // it could not draw this one, and is well
    acaba(std::nullopt);
  });
}

void Imprenta::Obra::leeLargo() {
  lee(&trama->largo, sizeof trama->largo, [this] {
    if (trama->largo > kPdfMaximo) return falla();
    trama->pdf.resize(trama->largo);
    leePdf();
  });
}

// A PDF only of exactly one page.
void Imprenta::Obra::leePdf() {
  lee(trama->pdf.data(), trama->pdf.size(), [this] {
    if (hoja::paginas(trama->pdf) != 1) return falla();
    Taller::uno().devuelve(std::move(ayudante));
    acaba(std::move(trama->pdf));
  });
}

Imprenta::Imprenta(std::string_view html, Fin fin)
    : Imprenta(html, std::move(fin), recursos() / "web" / "urbanist.woff2") {}

Imprenta::Imprenta(std::string_view html, Fin fin, const std::filesystem::path& tipografia)
    : obra_(std::make_unique<Obra>(html, std::move(fin), tipografia)) {}

Imprenta::~Imprenta() = default;

}  // namespace orvesta
