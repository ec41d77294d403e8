/*
 * Reads the data file and sorts the outcome into one state. The path is resolved first, then the
 * bytes are compared with the known document, and a failure is classified by its error code.
 * System errors from either step end up in the result instead of reaching the caller.
 */
#include "store/actual.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace orvesta {

Actual mira(const Documento& conocido) {
  Actual a;
  try {
    a.ruta = Datos::archivoReal();
  } catch (const archivo::EnlaceNoValido& e) {
    a.que = Actual::Que::enlace;
    a.error = archivo::descripcion(e);
    return a;
  }
  a.porEnlace = a.ruta != Datos::archivo();
  try {
    std::optional<std::string> otro = archivo::leeSiDistinto(
        a.ruta, *conocido.texto, {.sigueEnlaces = false, .identidad = &a.identidad});
    if (otro) {
      a.documento.texto = std::make_shared<const std::string>(std::move(*otro));
      a.documento.rev = revDeBytes(*a.documento.texto);
    } else {
      // Shares the known text through its pointer and keeps its "rev" without parsing again.
      a.documento = conocido;
    }
    a.que = Actual::Que::legible;
  } catch (const std::system_error& e) {
    const int n = e.code().value();
    // Tested before the codes below, so a link whose target is missing is not taken for an absent
    // data file.
    if (a.porEnlace) {
      // The link's target went, changed or cannot be read: nothing is done through it.
      a.que = Actual::Que::enlace;
      const int porque = n == ENOTDIR ? ENOENT : n;  // a folder on the way is gone
      a.error = archivo::descripcion(archivo::EnlaceNoValido(porque, Datos::archivo(), a.ruta));
    } else if (n == ENOENT || n == ENOTDIR) {
      a.que = Actual::Que::nada;
    } else if (archivo::noEsRegular(e)) {
      a.que = Actual::Que::otra;
    } else {
      a.que = Actual::Que::ilegible;
      a.error = archivo::descripcion(e);
    }
  }
  return a;
}

}  // namespace orvesta
