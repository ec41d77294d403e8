#include <clocale>
#include <cstdio>

#include "platform/archivo.h"
#include "store/datos.h"

// Until the window lands: put the data folder in place and say where it is.
int main() {
  std::setlocale(LC_ALL, "");
  orvesta::Datos::muda();
  try {
    orvesta::archivo::creaCarpetas(orvesta::Datos::carpeta(), 0700);
  } catch (const std::system_error&) {
  }
  std::printf("Orvesta: datos en %s\n", orvesta::Datos::carpeta().c_str());
  return 0;
}
