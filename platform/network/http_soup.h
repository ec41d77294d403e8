#pragma once

#include "platform/glib/llamada.h"
#include "platform/network/http.h"

namespace orvesta {

// Http on libsoup 3, on the main loop: a fresh session for each request, which has no cookie
// jar and no cache, and redirects are answered as they are, not followed.
class HttpSoup final : public Http {
 public:
  void pide(const std::string& url, std::chrono::seconds plazo, Fin fin) override;

 private:
  Llamada llamada_;
};

}  // namespace orvesta
