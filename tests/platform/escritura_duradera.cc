// Writes one file durably and does nothing else, for a test that watches its system calls.
// escritura_duradera RUTA TEXTO: a plain replacement; with a third argument "sobre", the
// replacement made only over the file found there.
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/files/archivo.h"

int main(int argc, char** argv) {
  namespace archivo = orvesta::archivo;
  if (argc < 3) return 2;
  try {
    if (argc > 3 && std::strcmp(argv[3], "sobre") == 0) {
      archivo::Identidad vista;
      archivo::lee(argv[1], {.sigueEnlaces = false, .identidad = &vista});
      archivo::Reemplazo nueva(argv[1], argv[2]);
      return nueva.confirmaSobre(vista) ? 0 : 3;
    }
    archivo::escribeAtomico(argv[1], argv[2]);
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
