#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvesta {

// Where one secret lives in the desktop's keyring: a pair of attributes.
struct Ficha {
  std::string servicio;
  std::string cuenta;
  bool operator==(const Ficha&) const = default;
};

// The desktop's keyring, one secret per ficha. Every call blocks until the keyring answers; a
// keyring that cannot be reached holds nothing and stores nothing.
class Llavero {
 public:
  virtual ~Llavero() = default;
  // Whether an item matches, asking for its attributes only, never its secret.
  virtual bool tiene(const Ficha& ficha) = 0;
  // The secret's bytes; a locked keyring is unlocked through the desktop's own prompt first.
  virtual std::optional<std::string> lee(const Ficha& ficha) = 0;
  // Deletes every matching item.
  virtual void borra(const Ficha& ficha) = 0;
  // Adds one item with a label for a person reading the keyring. False when refused.
  virtual bool guarda(const Ficha& ficha, std::string_view etiqueta, std::string_view secreto) = 0;
};

}  // namespace orvesta
