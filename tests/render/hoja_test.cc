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
  // The engine lays the document out at 0.8 points per pixel but rounds its page to whole
  // points: 794 px make a page 635 points wide, not 635.2. The new page is drawn at 0.75 / 0.8
  // all the same, or the last line of a tall document slides off its bottom.
  const auto origen = pdfCon(635, 56000, {{{100, "Arriba"}, {55990, "Abajo"}}});
  EXPECT_EQ(hoja::paginas(origen), 1);
  const auto nueva = hoja::redibuja(origen, 595.5, 52500, 0.75 / 0.8);
  ASSERT_TRUE(nueva);
  const auto pdf = prueba::lee(*nueva);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->paginas, 1);
  EXPECT_NEAR(pdf->ancho, 595.5, 0.01);
  EXPECT_NEAR(pdf->alto, 52500, 0.01);
  EXPECT_NE(pdf->texto.find("Arriba"), std::string::npos);
  EXPECT_NE(pdf->texto.find("Abajo"), std::string::npos);
  EXPECT_NEAR(pdf->ultimaLinea, 55990 * 0.9375, 6);
  EXPECT_LE(pdf->ultimaLinea, 52500);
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
      // Cairo would draw nothing below its last coordinate: an empty page is no drawing.
      {"a page taller than cairo reaches", pdfCon(595.5, 9000000, {{{100, "Arriba"}}}), 8388608},
      {"not a PDF", "%PDF-1.5 nada", 841.5},
      {"empty", "", 841.5},
  };
  for (const auto& c : casos) EXPECT_FALSE(hoja::redibuja(c.pdf, 595.5, c.alto, 1)) << c.nombre;
  EXPECT_EQ(hoja::paginas("nada"), 0);
}

}  // namespace
}  // namespace orvesta
