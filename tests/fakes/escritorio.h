#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/escritorio.h"

namespace orvesta {

// Records what would have been opened.
class EscritorioFalso : public Escritorio {
 public:
  bool abre(const std::string& uri) override {
    uris.push_back(uri);
    return acepta;
  }
  bool abreCarpeta(const std::filesystem::path& c) override {
    carpetas.push_back(c);
    return acepta;
  }
  void muestra(const std::filesystem::path& a, std::function<void()> sinMostrar) override {
    mostrados.push_back(a);
    if (!acepta && sinMostrar) sinMostrar();
  }
  bool abrePara(const std::string& tipo) override {
    tipos.push_back(tipo);
    return acepta;
  }

  bool acepta = true;
  std::vector<std::string> uris;
  std::vector<std::filesystem::path> carpetas;
  std::vector<std::filesystem::path> mostrados;
  std::vector<std::string> tipos;
};

}  // namespace orvesta
