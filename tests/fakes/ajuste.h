#pragma once

#include <string>

#include "platform/settings/ajuste.h"

namespace orvesta {

// A setting kept in memory.
class AjusteFalso : public Ajuste {
 public:
  std::string lee() const override { return valor; }
  void pon(const std::string& v) override {
    valor = v;
    ++puestos;
  }
  std::string valor;
  int puestos = 0;
};

}  // namespace orvesta
