/*
 * Copies a PDF page into a new PDF held in memory, with poppler reading and cairo writing. Both
 * entry points open the bytes the same way. The redraw first refuses what would not fit, then
 * renders through a scaled context while cairo hands its output piece by piece to a string.
 */
#include "render/hoja.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>

#include <memory>

#include "platform/glib/gobjeto.h"

namespace orvesta::hoja {
namespace {

struct QuitaSuperficie {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct QuitaContexto {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

Objeto<PopplerDocument> abre(std::string_view pdf) {
  // The bytes are only read while the document lives, inside the caller's call.
  Bytes datos(g_bytes_new_static(pdf.data(), pdf.size()));
  Error error;
  return toma(poppler_document_new_from_bytes(datos.get(), nullptr, fuera(error)));
}

cairo_status_t anade(void* destino, const unsigned char* datos, unsigned int largo) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(datos), largo);
  return CAIRO_STATUS_SUCCESS;
}

// Whether a character of the page sits (by its middle) below `alto` points from the top.
bool textoDebajo(PopplerPage* pagina, double alto) {
  PopplerRectangle* cajas = nullptr;
  guint n = 0;
  // Poppler returns FALSE for a page without text, so a page of drawings alone passes.
  if (!poppler_page_get_text_layout(pagina, &cajas, &n)) return false;
  bool debajo = false;
  for (guint i = 0; i < n && !debajo; ++i) debajo = (cajas[i].y1 + cajas[i].y2) / 2 > alto;
  g_free(cajas);
  return debajo;
}

}  // namespace

int paginas(std::string_view pdf) {
  Objeto<PopplerDocument> documento = abre(pdf);
  return documento ? poppler_document_get_n_pages(documento.get()) : 0;
}

std::optional<std::string> redibuja(std::string_view pdf, double ancho, double alto,
                                    double escala) {
  // Written as negations so that a NaN, for which both comparisons are false, is refused too.
  if (!(escala > 0) || !(alto <= kAltoMaximo)) return std::nullopt;
  Objeto<PopplerDocument> documento = abre(pdf);
  if (!documento || poppler_document_get_n_pages(documento.get()) != 1) return std::nullopt;
  Objeto<PopplerPage> pagina = toma(poppler_document_get_page(documento.get(), 0));
  if (!pagina) return std::nullopt;
  // Its own page is drawn whole, clip and all, so it too must fit within cairo's reach.
  double anchoOrigen = 0, altoOrigen = 0;
  poppler_page_get_size(pagina.get(), &anchoOrigen, &altoOrigen);
  if (!(altoOrigen * escala <= kAltoMaximo)) return std::nullopt;
  // The limit goes back to the source page's points: with `alto` 900 and `escala` 0.75, text may
  // reach down to 1200.
  if (textoDebajo(pagina.get(), alto / escala)) return std::nullopt;

  // Declared before the surface and so destroyed after it: on an early return the surface may
  // still write here as it goes.
  std::string salida;
  std::unique_ptr<cairo_surface_t, QuitaSuperficie> superficie(
      cairo_pdf_surface_create_for_stream(&anade, &salida, ancho, alto));
  if (cairo_surface_status(superficie.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    std::unique_ptr<cairo_t, QuitaContexto> cr(cairo_create(superficie.get()));
    cairo_scale(cr.get(), escala, escala);
    poppler_page_render_for_printing(pagina.get(), cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  }
  // Finishing writes out the rest of the PDF, so the string is complete only from here, and a late
  // failure shows in the status read next.
  cairo_surface_finish(superficie.get());
  if (cairo_surface_status(superficie.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return salida;
}

}  // namespace orvesta::hoja
