#include "tests/store/nucleo/entorno.h"

#include <glib.h>
#include <stdlib.h>

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/comun/carpeta_temporal.h"

namespace orvesta::prueba {
namespace fs = std::filesystem;
namespace {

std::mutex cerrojoRegistro;
std::vector<Linea> lineas;

GLogWriterOutput captura(GLogLevelFlags, const GLogField* campos, gsize n, gpointer) {
  Linea linea;
  for (gsize i = 0; i < n; ++i) {
    const std::string clave = campos[i].key;
    const char* valor = static_cast<const char*>(campos[i].value);
    std::string texto = campos[i].length < 0 ? std::string(valor)
                                             : std::string(valor, std::size_t(campos[i].length));
    if (clave == "GLIB_DOMAIN") linea.dominio = std::move(texto);
    if (clave == "MESSAGE") linea.mensaje = std::move(texto);
  }
  {
    std::lock_guard<std::mutex> cerrado(cerrojoRegistro);
    lineas.push_back(std::move(linea));
  }
  return G_LOG_WRITER_HANDLED;
}

class Entorno : public ::testing::Environment {
 public:
  void SetUp() override {
    carpeta_ = std::make_unique<CarpetaTemporal>();
    const fs::path fixture = ORVESTA_PRUEBA_NUCLEO;
    if (!fixture.empty()) fs::copy(fixture, carpeta_->ruta(), fs::copy_options::recursive);
    ::setenv("ORVESTA_RECURSOS", carpeta_->ruta().c_str(), 1);
    g_log_set_writer_func(captura, nullptr, nullptr);
  }
  void TearDown() override { carpeta_.reset(); }
  const fs::path& ruta() const { return carpeta_->ruta(); }

 private:
  std::unique_ptr<CarpetaTemporal> carpeta_;
};

Entorno* const entorno = static_cast<Entorno*>(::testing::AddGlobalTestEnvironment(new Entorno));

}  // namespace

std::ostream& operator<<(std::ostream& os, const Linea& l) {
  return os << l.dominio << " «" << l.mensaje << "»";
}

Linea deOrvesta(std::string mensaje) { return {"Orvesta", std::move(mensaje)}; }

std::vector<Linea> registro() {
  std::lock_guard<std::mutex> cerrado(cerrojoRegistro);
  return lineas;
}

void vaciaRegistro() {
  std::lock_guard<std::mutex> cerrado(cerrojoRegistro);
  lineas.clear();
}

const fs::path& recursosDePrueba() { return entorno->ruta(); }

}  // namespace orvesta::prueba
