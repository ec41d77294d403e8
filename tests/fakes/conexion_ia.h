#pragma once

#include <string>
#include <vector>

#include "ai/conexion.h"

namespace orvesta {

// Records each call; the test answers the reply functions it keeps when it wants.
class ConexionIAFalsa : public ConexionIA {
 public:
  struct Llamada {
    std::string que;  // "conecta", "modelos", "pregunta"
    std::string ia;
    std::string cuerpo;
    int intento = -1;
    Responde responde;
  };
  void conecta(std::string_view ia, Responde r) override {
    llamadas.push_back({"conecta", std::string(ia), "", -1, std::move(r)});
  }
  void modelos(std::string_view ia, Responde r) override {
    llamadas.push_back({"modelos", std::string(ia), "", -1, std::move(r)});
  }
  void pregunta(std::string_view ia, std::string cuerpo, int intento, Responde r) override {
    llamadas.push_back({"pregunta", std::string(ia), std::move(cuerpo), intento, std::move(r)});
  }
  void borraClave(std::string_view ia) override { borradas.emplace_back(ia); }

  std::vector<Llamada> llamadas;
  std::vector<std::string> borradas;
};

}  // namespace orvesta
