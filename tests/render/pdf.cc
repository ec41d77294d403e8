/*
 * Parses PDF bytes with poppler into one Pdf: size, text and character boxes come from the first
 * page, while the font scan steps on through the document. A failed parse gives nothing, but a
 * document without pages still gives a Pdf.
 */
#include "tests/render/pdf.h"

#include <poppler.h>

#include <algorithm>

#include "platform/glib/gobjeto.h"

namespace orvesta::prueba {

std::optional<Pdf> lee(const std::string& bytes) {
  Bytes datos(g_bytes_new(bytes.data(), bytes.size()));
  Error error;
  Objeto<PopplerDocument> doc =
      toma(poppler_document_new_from_bytes(datos.get(), nullptr, fuera(error)));
  if (!doc) return std::nullopt;
  Pdf pdf;
  pdf.paginas = poppler_document_get_n_pages(doc.get());
  if (pdf.paginas < 1) return pdf;
  Objeto<PopplerPage> pagina = toma(poppler_document_get_page(doc.get(), 0));
  poppler_page_get_size(pagina.get(), &pdf.ancho, &pdf.alto);
  Propio<char> texto(poppler_page_get_text(pagina.get()));
  if (texto) pdf.texto = texto.get();
  PopplerRectangle* cajas = nullptr;
  guint n = 0;
  if (poppler_page_get_text_layout(pagina.get(), &cajas, &n)) {
    // Start from a real box, since the default 0 would win the min: tops at 88 and 40 must give
    // 40. The max can grow from 0.
    if (n > 0) pdf.primeraLinea = cajas[0].y1;
    for (guint i = 0; i < n; ++i) {
      pdf.primeraLinea = std::min(pdf.primeraLinea, cajas[i].y1);
      pdf.ultimaLinea = std::max(pdf.ultimaLinea, cajas[i].y2);
    }
    g_free(cajas);
  }
  Objeto<PopplerFontInfo> info = toma(poppler_font_info_new(doc.get()));
  PopplerFontsIter* it = nullptr;
  while (poppler_font_info_scan(info.get(), 1, &it)) {
    if (!it) continue;
    do {
      const char* nombre = poppler_fonts_iter_get_name(it);
      pdf.tipografias.push_back(nombre ? nombre : "");
      // One font that is not embedded settles it; with no fonts at all it stays true.
      if (!poppler_fonts_iter_is_embedded(it)) pdf.todasIncrustadas = false;
    } while (poppler_fonts_iter_next(it));
    poppler_fonts_iter_free(it);
    it = nullptr;
  }
  return pdf;
}

}  // namespace orvesta::prueba
