#include "render/hoja.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/pdf.h"

namespace orvesta {
namespace {

struct Texto {
  double y;  // baseline, points from the top
  const char* cual;
};

// A PDF of one page per entry of `paginas`, each `ancho` × `alto` points with its texts.
std::string pdfCon(double ancho, double alto, const std::vector<std::vector<Texto>>& paginas) {
  std::string salida;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(
      +[](void* d, const unsigned char* b, unsigned int n) {
        static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(b), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &salida, ancho, alto);
  cairo_t* cr = cairo_create(s);
  cairo_set_font_size(cr, 12);
  for (const auto& textos : paginas) {
    for (const auto& t : textos) {
      cairo_move_to(cr, 10, t.y);
      cairo_show_text(cr, t.cual);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return salida;
}

TEST(Hoja, RedibujaLaPrimeraPaginaATamano) {
  // The engine's page: 635.2 points wide; the new one 595.5, so everything scales by 0.9375.
  const auto origen = pdfCon(635.2, 2000, {{{100, "Arriba"}, {1500, "Abajo"}}});
  EXPECT_EQ(hoja::paginas(origen), 1);
  const auto nueva = hoja::redibuja(origen, 595.5, 1500);
  ASSERT_TRUE(nueva);
  const auto pdf = prueba::lee(*nueva);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->paginas, 1);
  EXPECT_NEAR(pdf->ancho, 595.5, 0.01);
  EXPECT_NEAR(pdf->alto, 1500, 0.01);
  EXPECT_NE(pdf->texto.find("Arriba"), std::string::npos);
  EXPECT_NE(pdf->texto.find("Abajo"), std::string::npos);
  EXPECT_NEAR(pdf->ultimaLinea, 1500 * 0.9375, 6);
  EXPECT_TRUE(pdf->todasIncrustadas);
}

TEST(Hoja, NadaAntesQueTextoCortadoOPerdido) {
  struct Caso {
    const char* nombre;
    std::string pdf;
    double alto;
  } casos[] = {
      {"text below the new page", pdfCon(595.5, 2000, {{{100, "Arriba"}, {1900, "Cortado"}}}),
       1500},
      {"a second page", pdfCon(595.5, 1000, {{{100, "Uno"}}, {{100, "Dos"}}}), 750},
      {"not a PDF", "%PDF-1.5 nada", 841.5},
      {"empty", "", 841.5},
  };
  for (const auto& c : casos) EXPECT_FALSE(hoja::redibuja(c.pdf, 595.5, c.alto)) << c.nombre;
  EXPECT_EQ(hoja::paginas("nada"), 0);
}

}  // namespace
}  // namespace orvesta
