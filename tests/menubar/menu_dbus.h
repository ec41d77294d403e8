#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

// The status menu as a panel receives it from GetLayout.
namespace orvesta::prueba {

struct Fila {
  int id = 0;
  std::string texto;  // one line as a panel would draw it
  std::string etiqueta;
};

// The root's children, top to bottom: "---" for a separator, "(title)" for a disabled item,
// then " [icon]" and " <keys>" when present. `layout` is GetLayout's whole reply.
std::vector<Fila> filas(GVariant* layout);

std::vector<std::string> textos(const std::vector<Fila>& f);

}  // namespace orvesta::prueba
