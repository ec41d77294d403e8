#include <clocale>

#include "app/app.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Created before the loop starts and never released: it is the process.
  auto* app = new orvesta::App();
  return app->corre(argc, argv);
}
