#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvesta {

// A plain HTTP client, as the commands see it.
class Http {
 public:
  // The response body whatever the status, or nothing when there was no response (no
  // network, refused, timed out, an address that does not parse).
  using Fin = std::function<void(std::optional<std::string> cuerpo)>;

  virtual ~Http() = default;
  // One GET with no cookies, no cache and no redirect followed; `fin` runs once, on the main
  // loop, unless the client goes first. `plazo`: how long the server may stay silent.
  virtual void pide(const std::string& url, std::chrono::seconds plazo, Fin fin) = 0;
};

}  // namespace orvesta
