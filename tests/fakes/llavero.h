#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/keyring/llavero.h"

namespace orvesta {

// A keyring in memory: one secret per ficha, with its label. `cerrado` plays a keyring that
// cannot be reached or unlocked.
class LlaveroFalso : public Llavero {
 public:
  struct Item {
    std::string etiqueta;
    std::string secreto;
  };

  bool tiene(const Ficha& f) override { return !cerrado && items.count(clave(f)); }
  std::optional<std::string> lee(const Ficha& f) override {
    ++lecturas;
    if (cerrado) return std::nullopt;
    auto it = items.find(clave(f));
    if (it == items.end()) return std::nullopt;
    return it->second.secreto;
  }
  void borra(const Ficha& f) override {
    if (!cerrado) items.erase(clave(f));
  }
  bool guarda(const Ficha& f, std::string_view etiqueta, std::string_view secreto) override {
    if (cerrado || rechaza) return false;
    items[clave(f)] = {std::string(etiqueta), std::string(secreto)};
    return true;
  }

  static std::pair<std::string, std::string> clave(const Ficha& f) {
    return {f.servicio, f.cuenta};
  }

  std::map<std::pair<std::string, std::string>, Item> items;
  bool cerrado = false;
  bool rechaza = false;  // refuses to store
  int lecturas = 0;
};

}  // namespace orvesta
