#include "app/apunte.h"

#include <glib.h>

#include "platform/formats/texto.h"

namespace orvesta {

std::string recortaApunte(std::string_view texto) {
  if (g_utf8_validate_len(texto.data(), texto.size(), nullptr))
    return texto::primeros(texto, kMaximoApunte);
  char* valido = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
  std::string salida = texto::primeros(valido, kMaximoApunte);
  g_free(valido);
  return salida;
}

}  // namespace orvesta
