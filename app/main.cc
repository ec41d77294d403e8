#include <clocale>

#include "app/app.h"
#include "store/nucleo.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  orvesta::Datos::preparaMotor();
  // Created before the loop starts and never released: it is the process.
  auto* app = new orvesta::App();
  return app->corre(argc, argv);
}
