#include "menubar/icono.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace orvesta {

namespace {

void circulo(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
}

void rectanguloRedondo(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

struct Superficie {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct Contexto {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

void dibujaNube(cairo_t* cr) {
  cairo_save(cr);
  circulo(cr, 4.4, 9.2, 3.9);
  cairo_fill(cr);
  circulo(cr, 7.2, 6.0, 3.5);
  cairo_fill(cr);
  circulo(cr, 12.2, 5.8, 5.1);
  cairo_fill(cr);
  circulo(cr, 16.0, 9.5, 3.6);
  cairo_fill(cr);
  rectanguloRedondo(cr, 0.5, 7.0, 19.1, 6.1, 3.05);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);

  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  circulo(cr, 7.3, 8.2, 1.7);
  cairo_fill(cr);
  // Only the upper 2.3 units of the right cut-out go: a flattened eye beside the round one.
  cairo_rectangle(cr, 10.0, 6.5, 6.0, 2.3);
  cairo_clip(cr);
  circulo(cr, 12.6, 8.2, 1.7);
  cairo_fill(cr);
  cairo_restore(cr);
}

Pixmap pixmap(int alto, std::uint32_t rgb) {
  Pixmap p;
  p.alto = alto;
  p.ancho = static_cast<int>(std::lround(alto * 20.0 / 14.0));
  std::unique_ptr<cairo_surface_t, Superficie> s(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.ancho, p.alto));
  {
    std::unique_ptr<cairo_t, Contexto> cr(cairo_create(s.get()));
    const double escala = alto / 14.0;
    cairo_translate(cr.get(), (p.ancho - 20 * escala) / 2, 0);
    cairo_scale(cr.get(), escala, escala);
    cairo_set_source_rgb(cr.get(), ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                         (rgb & 0xff) / 255.0);
    dibujaNube(cr.get());
  }
  cairo_surface_flush(s.get());
  const unsigned char* datos = cairo_image_surface_get_data(s.get());
  const int paso = cairo_image_surface_get_stride(s.get());
  p.argb.reserve(static_cast<std::size_t>(p.ancho) * p.alto * 4);
  for (int y = 0; y < p.alto; ++y) {
    const auto* fila = reinterpret_cast<const std::uint32_t*>(datos + y * paso);
    for (int x = 0; x < p.ancho; ++x) {
      // Cairo keeps native-endian premultiplied pixels; undo both.
      const std::uint32_t v = fila[x];
      const unsigned a = v >> 24;
      auto canal = [&](int corrimiento) -> std::uint8_t {
        const unsigned c = (v >> corrimiento) & 0xff;
        return a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
      };
      p.argb.push_back(static_cast<std::uint8_t>(a));
      p.argb.push_back(canal(16));
      p.argb.push_back(canal(8));
      p.argb.push_back(canal(0));
    }
  }
  return p;
}

}  // namespace orvesta
