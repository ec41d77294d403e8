// "version" against a web site of the test's own: a SoupServer on 127.0.0.1.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/version.h"
#include "platform/glib/gobjeto.h"
#include "platform/network/http_soup.h"
#include "tests/comun/crudo.h"

namespace orvesta {
namespace {

using namespace std::chrono_literals;

// Blocks inside each iteration until some source is ready, so the deadline is looked at only
// between dispatches: a pending time-out or socket has to wake the loop. The last call of `listo`
// lets a condition met by the final iteration count.
bool espera(const std::function<bool()>& listo, std::chrono::seconds plazo = 20s) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!listo() && std::chrono::steady_clock::now() < fin)
    g_main_context_iteration(nullptr, TRUE);
  return listo();
}

// Every path answers as its name says; "/mudo/version.json" never answers.
class Sitio {
 public:
  // Port 0 leaves the choice of a free port to the system, so the address is read back from the
  // server afterwards. The handler holds `this`, so the object has to stay where it is while the
  // server lives.
  Sitio() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(servidor_.get(), nullptr, &Sitio::atiende, this, nullptr);
    Error e;
    EXPECT_TRUE(
        soup_server_listen_local(servidor_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, fuera(e)));
    GSList* uris = soup_server_get_uris(servidor_.get());
    Propio<> base(g_uri_to_string(static_cast<GUri*>(uris->data)));
    // The caller owns both the list and its URIs; `base` already holds its own text.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    base_ = base.get();
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
  }
  const std::string& base() const { return base_; }
  std::vector<std::string> pedidos;

 private:
  static void atiende(SoupServer*, SoupServerMessage* m, const char* ruta, GHashTable*,
                      gpointer yo) {
    auto* s = static_cast<Sitio*>(yo);
    const std::string r = ruta;
    // Noted before any answer is chosen, so a test can tell that a request arrived even on the
    // path that stays silent.
    s->pedidos.push_back(std::string(soup_server_message_get_method(m)) + " " + r);
    auto responde = [&](int estado, const std::string& cuerpo) {
      soup_server_message_set_status(m, estado, nullptr);
      // The body is copied because `cuerpo` may be a temporary that is gone before the main loop
      // sends it.
      soup_server_message_set_response(m, "application/json", SOUP_MEMORY_COPY, cuerpo.data(),
                                       cuerpo.size());
    };
    if (r == "/bien/version.json") return responde(200, R"({"v":"2.4.1","notas":"x"})");
    if (r == "/falta/version.json") return responde(404, R"({"v":"9.9"})");
    if (r == "/lista/version.json") return responde(200, R"(["2.4.1"])");
    if (r == "/basura/version.json") return responde(200, "<html>no</html>");
    // Well-formed JSON but for the byte 0xff, which can't occur in UTF-8.
    if (r == "/noutf8/version.json") return responde(200, "{\"v\":\"1.\xff\"}");
    if (r == "/numero/version.json") return responde(200, R"({"v":3})");
    if (r == "/vacio/version.json") return responde(200, "");
    // A paused message keeps its connection open with nothing sent, so only the client's own
    // time-out or its end closes the matter.
    if (r == "/mudo/version.json") return soup_server_message_pause(m);
    // The target would answer "2.4.1", so a client that followed the redirect would show it in its
    // result.
    if (r == "/redirige/version.json") {
      soup_server_message_get_response_headers(m);
      soup_message_headers_replace(soup_server_message_get_response_headers(m), "Location",
                                   "/bien/version.json");
      return responde(302, "");
    }
    responde(500, "");
  }
  Objeto<SoupServer> servidor_;
  std::string base_;
};

// One "version" message; its answer, once it comes.
std::optional<Resultado> pregunta(Http& http, const std::string& sitio) {
  // Each question gets a fresh dispatcher, while `http` is shared by the caller's questions.
  // Answers are counted apart from the value, since the optional alone would hide a second one
  // overwriting the first.
  Despacho d;
  ponVersion(d, http, sitio);
  std::optional<Resultado> r;
  int respuestas = 0;
  d.recibe(Mensaje{{{"que", "version"}}, true}, Respuesta([&](Resultado x) {
             ++respuestas;
             r = std::move(x);
           }));
  EXPECT_TRUE(espera([&] { return respuestas > 0; }));
  EXPECT_EQ(respuestas, 1);
  return r;
}

// The expected reply: an object with the one key "v", and no error beside it. Failures are
// expected in this same form, with an empty text.
Resultado v(const char* texto) { return {Json{{"v", texto}}, std::nullopt}; }

TEST(Version, ElVDelManifiestoOElTextoVacio) {
  Sitio sitio;
  HttpSoup http;
  const struct {
    const char* ruta;
    Resultado esperado;
  } casos[] = {
      {"/bien", v("2.4.1")}, {"/bien/", v("2.4.1")},  // a trailing slash on the site is not doubled
      {"/falta", v("9.9")},                           // the status is not looked at
      {"/lista", v("")},     {"/basura", v("")},     {"/noutf8", v("")},
      {"/numero", v("")},    {"/vacio", v("")},      {"/redirige", v("")},  // not followed
      {"/otra", v("")},
  };
  // One site and one client serve all the cases, so the requests pile up in `pedidos` in the order
  // of the table.
  for (const auto& c : casos)
    EXPECT_EQ(pregunta(http, sitio.base() + c.ruta), c.esperado) << c.ruta;
  EXPECT_EQ(sitio.pedidos.front(), "GET /bien/version.json");
  // Exactly two: "/bien" and "/bien/" both end in this path. A followed redirect would make it
  // three.
  EXPECT_EQ(std::count(sitio.pedidos.begin(), sitio.pedidos.end(), "GET /bien/version.json"), 2);
}

TEST(Version, SinSitioNoSePideNada) {
  HttpSoup http;
  Despacho d;
  ponVersion(d, http, "");
  std::vector<Resultado> r;
  d.recibe(Mensaje{{{"que", "version"}}, true},
           Respuesta([&](Resultado x) { r.push_back(std::move(x)); }));
  // The main loop has not run since `recibe`, so the answer must have been given inside that call.
  EXPECT_EQ(r, std::vector<Resultado>{v("")});  // at once
}

TEST(Version, SinRedOServidorCaidoTextoVacio) {
  HttpSoup http;
  // A port nobody listens on, and an address that is not HTTP.
  Objeto<GSocket> s(
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
  // The socket is bound to a loopback port picked by the system but never listens. While it lives
  // the port stays taken, so connections to it are refused and no other program can answer there.
  Objeto<GInetAddress> lo(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  Objeto<GSocketAddress> a(g_inet_socket_address_new(lo.get(), 0));
  ASSERT_TRUE(g_socket_bind(s.get(), a.get(), TRUE, nullptr));
  Objeto<GSocketAddress> local(g_socket_get_local_address(s.get(), nullptr));
  const int puerto = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get()));
  EXPECT_EQ(pregunta(http, "http://127.0.0.1:" + std::to_string(puerto)), v(""));
  EXPECT_EQ(pregunta(http, "ftp://127.0.0.1"), v(""));
}

// A manifest cut short is no manifest, even when what came parses: a body shorter than its
// length, or chunked without its last chunk.
TEST(Version, UnManifiestoCortadoNoCuenta) {
  using prueba::ServidorCrudo;
  const std::string manifiesto = R"({"v":"2.4.1"})";
  // The manifest is 13 bytes long, which is "d" in the hexadecimal size line of a chunk and 13 in
  // the whole answer's Content-Length. Changing the text means changing both.
  const std::string trozo = "d\r\n" + manifiesto + "\r\n";
  const struct {
    const char* nombre;
    ServidorCrudo::Respuesta respuesta;
    Resultado esperado;
  } casos[] = {
      {"corto",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100\r\n\r\n" + manifiesto},
       v("")},
      {"sin el último trozo",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + trozo},
       v("")},
      {"entero",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 13\r\n\r\n" + manifiesto},
       v("2.4.1")},
      {"a trozos entero",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + trozo + "0\r\n\r\n", false},
       v("2.4.1")},
  };
  HttpSoup http;
  // Each case has its own raw server. The short one promises 100 bytes and sends 13: the JSON
  // parses, yet the result must be the empty text.
  for (const auto& c : casos) {
    ServidorCrudo sitio({c.respuesta});
    EXPECT_EQ(pregunta(http, sitio.origen()), c.esperado) << c.nombre;
    // A cut answer is not asked for again.
    EXPECT_EQ(sitio.pedidos(), 1) << c.nombre;
  }
}

// A server that takes the request and never answers: the answer comes with the time-out.
TEST(Version, UnServidorMudoContestaAlVencerElPlazo) {
  Sitio sitio;
  HttpSoup http;
  const auto antes = std::chrono::steady_clock::now();
  // The wait inside `pregunta` lasts up to 20 seconds, which leaves room for the command's ten.
  // The lower bound below tells a real time-out from an early failure, which would give the same
  // empty text.
  EXPECT_EQ(pregunta(http, sitio.base() + "/mudo"), v(""));
  // The command's own plazo: ten seconds, not less.
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 9s);
}

// The client gone before the answer: nothing is called back, and the promise still settles.
TEST(Version, ElClienteIdoNoLlamaANadie) {
  Sitio sitio;
  // Declared outside the block because the answer is written here while the client and the
  // dispatcher are being destroyed.
  std::vector<Resultado> r;
  {
    HttpSoup http;
    Despacho d;
    ponVersion(d, http, sitio.base() + "/mudo");
    d.recibe(Mensaje{{{"que", "version"}}, true},
             Respuesta([&](Resultado x) { r.push_back(std::move(x)); }));
    // The request has to be on the server before the block ends; otherwise the client might go
    // before it had anything under way.
    espera([&] { return !sitio.pedidos.empty(); });
    EXPECT_TRUE(r.empty());
  }
  // Gives late callbacks a chance to run without blocking. One that still answered would add a
  // second result and break the comparison below.
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(r, std::vector<Resultado>{Resultado{}});
}

}  // namespace
}  // namespace orvesta
