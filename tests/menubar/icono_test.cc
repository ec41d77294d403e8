#include "menubar/icono.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>

namespace orvesta {
namespace {

// Points of the 20 x 14 canvas and whether the cloud covers them.
struct Punto {
  const char* nombre;
  double x, y;
  bool cubierto;
};

constexpr Punto kPuntos[] = {
    {"círculo izquierdo", 2.5, 10.5, true},
    {"círculo superior izquierdo", 6.0, 4.0, true},
    {"círculo grande", 12.2, 3.0, true},
    {"círculo derecho", 17.5, 9.5, true},
    {"base entre círculos", 9.5, 12.0, true},
    {"recorte redondo, centro", 7.3, 8.2, false},
    {"recorte redondo, abajo", 7.3, 9.6, false},
    {"recorte aplanado, arriba", 12.6, 7.2, false},
    {"recorte aplanado, justo encima del corte", 12.6, 8.6, false},
    {"bajo el corte del recorte aplanado", 12.6, 9.5, true},
    {"entre los dos recortes", 9.95, 8.2, true},
    {"fuera, arriba a la izquierda", 1.0, 1.0, false},
    {"fuera, arriba a la derecha", 19.5, 1.5, false},
    {"fuera, por debajo", 10.0, 13.6, false},
};

// Alpha of a 10x rendering (200 x 140) at a point of the canvas.
int alfa(const Pixmap& p, double x, double y) {
  const int px = static_cast<int>(x * 10), py = static_cast<int>(y * 10);
  return p.argb[(static_cast<std::size_t>(py) * p.ancho + px) * 4];
}

TEST(Icono, CoberturaEnPuntosConocidos) {
  const Pixmap p = pixmap(140);
  ASSERT_EQ(p.ancho, 200);
  for (const Punto& q : kPuntos) EXPECT_EQ(alfa(p, q.x, q.y), q.cubierto ? 255 : 0) << q.nombre;
}

TEST(Icono, PixelesArgbEnOrdenDeRedYSinPremultiplicar) {
  const Pixmap p = pixmap(140, 0x336699);
  const std::size_t i = (105u * p.ancho + 25) * 4;  // (2.5, 10.5), inside
  EXPECT_EQ(p.argb[i], 255);
  EXPECT_EQ(p.argb[i + 1], 0x33);
  EXPECT_EQ(p.argb[i + 2], 0x66);
  EXPECT_EQ(p.argb[i + 3], 0x99);
  // An edge pixel keeps the colour, only its alpha is partial (within rounding).
  bool borde = false;
  for (std::size_t j = 0; j < p.argb.size(); j += 4) {
    if (p.argb[j] >= 128 && p.argb[j] < 255) {
      borde = true;
      EXPECT_NEAR(p.argb[j + 1], 0x33, 2);
      EXPECT_NEAR(p.argb[j + 3], 0x99, 2);
    }
  }
  EXPECT_TRUE(borde);
}

TEST(Icono, TamanosDePanel) {
  struct Caso {
    int alto, ancho;
  } casos[] = {{14, 20}, {16, 23}, {22, 31}, {24, 34}, {28, 40}, {44, 63}, {48, 69}};
  for (const Caso& c : casos) {
    const Pixmap p = pixmap(c.alto);
    EXPECT_EQ(p.ancho, c.ancho) << c.alto;
    EXPECT_EQ(p.argb.size(), static_cast<std::size_t>(c.ancho * c.alto * 4)) << c.alto;
  }
  // At panel size the cut-outs still show: the round one's centre is clear.
  const Pixmap p = pixmap(22);
  const double e = 22 / 14.0, dx = (31 - 20 * e) / 2;
  const int x = static_cast<int>(7.3 * e + dx), y = static_cast<int>(8.2 * e);
  EXPECT_LT(p.argb[(static_cast<std::size_t>(y) * p.ancho + x) * 4], 64);
}

TEST(Icono, ADosCientosPorCientoUnPixelEsUnPunto) {
  const Pixmap p = pixmap(14);
  ASSERT_EQ(p.ancho, 20);
  auto a = [&](int x, int y) { return p.argb[(static_cast<std::size_t>(y) * 20 + x) * 4]; };
  struct Caso {
    const char* nombre;
    int x, y, alfa;
  } casos[] = {
      {"recorte redondo", 7, 8, 0},
      {"recorte aplanado", 12, 7, 0},
      {"bajo el recorte aplanado", 12, 9, 255},
      {"base", 10, 12, 255},
      {"círculo izquierdo", 3, 9, 255},
      {"esquina", 0, 0, 0},
  };
  for (const Caso& c : casos) EXPECT_EQ(a(c.x, c.y), c.alfa) << c.nombre;
}

struct Libera {
  void operator()(void* o) const { g_object_unref(o); }
};

TEST(Icono, ElSvgSimbolicoTieneLaMismaForma) {
  GError* error = nullptr;
  std::unique_ptr<GdkPixbuf, Libera> svg(
      gdk_pixbuf_new_from_file_at_scale(ORVESTA_ICONO_SVG, 200, 140, FALSE, &error));
  ASSERT_TRUE(svg) << (error ? error->message : "");
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(svg.get()));
  const guchar* px = gdk_pixbuf_read_pixels(svg.get());
  const int paso = gdk_pixbuf_get_rowstride(svg.get());
  const Pixmap p = pixmap(140);
  for (const Punto& q : kPuntos) {
    const int x = static_cast<int>(q.x * 10), y = static_cast<int>(q.y * 10);
    EXPECT_EQ(px[y * paso + x * 4 + 3], q.cubierto ? 255 : 0) << q.nombre;
  }
  // Away from the edges the two renderings agree everywhere.
  int distintos = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 200; ++x) {
      const int a = px[y * paso + x * 4 + 3], b = p.argb[(y * 200 + x) * 4];
      if ((a > 200 && b < 55) || (a < 55 && b > 200)) ++distintos;
    }
  EXPECT_EQ(distintos, 0);
}

}  // namespace
}  // namespace orvesta
