// The helper, and every process it starts, opens no connection and looks no name up, whatever
// the document asks to fetch: watched with strace on the helper and all its children.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/comun/carpeta_temporal.h"
#include "tests/render/pdf.h"

namespace orvesta {
namespace {

// Everything a document can name to be fetched, by address and by name.
std::string documentoQuePide() {
  std::string cabeza, cuerpo;
  for (const std::string origen : {"http://127.0.0.1:9", "https://orvesta-prueba.invalid"}) {
    cabeza += "<link rel=preconnect href='" + origen +
              "'>"
              "<link rel=dns-prefetch href='" +
              origen +
              "'>"
              "<link rel=prefetch href='" +
              origen +
              "/prefetch'>"
              "<link rel=preload as=image href='" +
              origen +
              "/preload.png'>"
              "<link rel=preload as=font crossorigin href='" +
              origen +
              "/preload.woff2'>"
              "<link rel=preload as=style href='" +
              origen +
              "/preload.css'>"
              "<link rel=modulepreload href='" +
              origen +
              "/m.js'>"
              "<link rel=prerender href='" +
              origen +
              "/prerender'>"
              "<link rel=stylesheet href='" +
              origen +
              "/estilo.css'>"
              "<link rel=icon href='" +
              origen +
              "/icono.png'>"
              "<link rel=manifest href='" +
              origen +
              "/manifest.json'>"
              "<style>@import url(" +
              origen +
              "/importado.css);"
              "@font-face{font-family:R;src:url(" +
              origen +
              "/fuente.woff2)}"
              "p{font-family:R;background:url(" +
              origen + "/fondo.png)}</style>";
    cuerpo += "<img src='" + origen +
              "/img.png'>"
              "<img srcset='" +
              origen +
              "/srcset.png 2x'>"
              "<picture><source srcset='" +
              origen +
              "/source.png'><img></picture>"
              "<iframe src='" +
              origen +
              "/marco.html'></iframe>"
              "<object data='" +
              origen +
              "/objeto'></object>"
              "<embed src='" +
              origen +
              "/embed'>"
              "<video src='" +
              origen + "/video.webm' preload=auto poster='" + origen +
              "/poster.png'></video>"
              "<audio src='" +
              origen +
              "/audio.ogg' preload=auto></audio>"
              "<svg><image href='" +
              origen +
              "/svg.png' width=10 height=10 /></svg>"
              "<input type=image src='" +
              origen +
              "/input.png'>"
              "<script src='" +
              origen +
              "/guion.js'></script>"
              "<meta http-equiv=refresh content='0;url=" +
              origen +
              "/otra'>"
              "<a href='" +
              origen + "/a' ping='" + origen + "/ping'>enlace</a>";
  }
  return "<!doctype html><html><head><meta charset=utf-8>" + cabeza + "</head><body>" + cuerpo +
         "<p>Presupuesto</p></body></html>";
}

// One document as the host sends it to the helper (render/ayudante/trama.h).
std::string trama(const std::string& documento) {
  const std::uint64_t largo = documento.size();
  return std::string(reinterpret_cast<const char*>(&largo), sizeof largo) + documento;
}

TEST(Red, ElAyudanteNoAbreConexionesNiBuscaNombres) {
  prueba::CarpetaTemporal carpeta;
  const auto entrada = carpeta.ruta() / "entrada", salida = carpeta.ruta() / "salida",
             registro = carpeta.ruta() / "strace";
  prueba::escribeArchivo(entrada, trama(documentoQuePide()));
  // As the host starts it; WebKit's sandbox cannot start as root (CI runs as root).
  const std::string entorno = ::geteuid() == 0
                                  ? "NO_AT_BRIDGE=1 WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"
                                  : "NO_AT_BRIDGE=1";
  const std::string orden = "env " + entorno + " strace -f -qq -e trace=%network,openat -o '" +
                            registro.string() + "' '" + ORVESTA_AYUDANTE + "' < '" +
                            entrada.string() + "' > '" + salida.string() + "'";
  ASSERT_EQ(std::system(orden.c_str()), 0) << orden;

  // The helper drew it.
  const std::string respuesta = prueba::leeArchivo(salida);
  ASSERT_GT(respuesta.size(), 9u);
  ASSERT_EQ(respuesta[0], 1) << "no PDF";
  const auto pdf = prueba::lee(respuesta.substr(9));
  ASSERT_TRUE(pdf);
  EXPECT_NE(pdf->texto.find("Presupuesto"), std::string::npos);

  // Nothing reached out: no socket of the internet's families (a connection, a name server's
  // question), no question to the machine's resolver, no look at the files a name lookup reads.
  // (The user database is looked up, through nscd where there is one: that is no name.)
  const std::string llamadas = prueba::leeArchivo(registro);
  ASSERT_FALSE(llamadas.empty());
  // AF_INET also begins AF_INET6; "resolve" also begins systemd's resolve1.
  const char* const kRed[] = {"socket(AF_INET",   "sa_family=AF_INET",    "resolve",
                              "\"/etc/hosts\"",   "\"/etc/resolv.conf\"", "\"/etc/host.conf\"",
                              "\"/etc/gai.conf\""};
  std::vector<std::string> fuera;
  std::istringstream lineas(llamadas);
  for (std::string l; std::getline(lineas, l);)
    for (const char* r : kRed)
      if (l.find(r) != std::string::npos) {
        fuera.push_back(l);
        break;
      }
  EXPECT_TRUE(fuera.empty()) << testing::PrintToString(fuera);
}

}  // namespace
}  // namespace orvesta
