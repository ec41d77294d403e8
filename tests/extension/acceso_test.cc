#include "bridge/extension/acceso.h"

#include <gtest/gtest.h>

namespace orvesta::tovel {
namespace {

TEST(Acceso, SoloLaCarpetaDeLaPagina) {
  const std::string web = "/opt/orvesta/web";
  struct Caso {
    const char* uri;
    bool puede;
  } casos[] = {
      {"file:///opt/orvesta/web/index.html", true},
      {"file:///opt/orvesta/web/img/foto%201.png", true},
      {"file:///opt/orvesta/web/estilo.css?v=2#arriba", true},
      {"file:///opt/orvesta/web", true},
      {"file:///opt/orvesta/web/", true},
      {"file://localhost/opt/orvesta/web/index.html", true},
      {"FILE:///opt/orvesta/web/index.html", true},
      {"file:///opt/orvesta/nucleo.js", false},
      {"file:///opt/orvesta/web/../nucleo.js", false},
      {"file:///opt/orvesta/web/img/..%2F..%2Fnucleo.js", false},  // an escaped way out
      {"file:///opt/orvesta/web%2F..%2Fnucleo.js", false},
      {"file:///opt/orvesta/webcam/x.png", false},  // a folder whose name only starts alike
      {"file:///etc/passwd", false},
      {"file://otra-maquina/opt/orvesta/web/index.html", false},
      {"file:", false},
      {"file:///opt/orvesta/web/%00.png", false},
      {"file:///opt/orvesta/web/caf%E9.png", true},  // a name that is not UTF-8
      // Not files: other rules decide about them.
      {"https://example.com/", true},
      {"data:text/plain,hola", true},
      {"blob:null/1234", true},
      {"about:blank", true},
  };
  for (const auto& c : casos) EXPECT_EQ(puedeLeer(c.uri, web), c.puede) << c.uri;
}

TEST(Acceso, SinCarpetaTodoSePuedeLeer) { EXPECT_TRUE(puedeLeer("file:///etc/passwd", "")); }

TEST(Acceso, CarpetaCanonica) {
  EXPECT_EQ(carpetaCanonica("/opt/orvesta/web/"), "/opt/orvesta/web");
  EXPECT_EQ(carpetaCanonica("/opt/./orvesta/../orvesta//web"), "/opt/orvesta/web");
  EXPECT_EQ(carpetaCanonica("/"), "/");
  EXPECT_TRUE(carpetaCanonica("relativa/web").starts_with("/"));
}

}  // namespace
}  // namespace orvesta::tovel
