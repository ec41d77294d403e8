#pragma once

#include <string>

namespace orvesta {

// One text the user's settings keep, as the commands see it.
class Ajuste {
 public:
  virtual ~Ajuste() = default;
  // The stored text; empty when none was stored.
  virtual std::string lee() const = 0;
  virtual void pon(const std::string& valor) = 0;
};

}  // namespace orvesta
