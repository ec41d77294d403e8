// "ia" from the page's message to its reply, through a provider played on 127.0.0.1, against a
// bare libsoup request of the same body to the same server from the same process. 1 MB each way
// (256 KB with --rapido).
#include <libsoup/soup.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "ai/ia.h"
#include "bench/ratio.h"
#include "bridge/ia_ordenes.h"
#include "platform/formats/json.h"
#include "tests/fakes/llavero.h"
#include "tests/fakes/pide_clave.h"

namespace orvesta {
namespace {

const bool registrada = bench::meta("ia", 1.3);

// A chat text of about `bytes`, with letters beyond ASCII and characters JSON escapes.
std::string charla(std::size_t bytes) {
  std::string t = R"({"model":"m","input":[)";
  while (t.size() < bytes) t += R"({"role":"user","content":"¿Qué tal? \"línea\"\nñandú"},)";
  t.back() = ']';
  return t + "}";
}

// Answers every request with the same body.
struct Servidor {
  explicit Servidor(std::string respuesta)
      : cuerpo(std::move(respuesta)), servidor(toma(soup_server_new(nullptr, nullptr))) {
    soup_server_add_handler(
        servidor.get(), nullptr,
        [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer p) {
          const std::string& c = static_cast<Servidor*>(p)->cuerpo;
          soup_server_message_set_status(m, 200, nullptr);
          soup_server_message_set_response(m, "application/json", SOUP_MEMORY_STATIC, c.data(),
                                           c.size());
        },
        this, nullptr);
    soup_server_listen_local(servidor.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(servidor.get());
    origen = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  std::string cuerpo;
  Objeto<SoupServer> servidor;
  std::string origen;
};

void hastaQue(const bool& hecho) {
  while (!hecho) g_main_context_iteration(nullptr, TRUE);
}

void BM_ia(benchmark::State& estado) {
  const std::size_t bytes = (bench::rapido() ? 256 : 1024) * 1024;
  const std::string pedido = charla(bytes);
  Servidor servidor(charla(bytes));

  // The baseline: one POST of the same body, its whole answer read.
  Objeto<SoupSession> desnuda(toma(soup_session_new()));
  const std::string url = servidor.origen + "/v1/responses";
  auto base = [&] {
    Objeto<SoupMessage> m(soup_message_new("POST", url.c_str()));
    Bytes b(g_bytes_new_static(pedido.data(), pedido.size()));
    soup_message_set_request_body_from_bytes(m.get(), "application/json", b.get());
    bool hecho = false;
    soup_session_send_and_read_async(
        desnuda.get(), m.get(), G_PRIORITY_DEFAULT, nullptr,
        [](GObject* s, GAsyncResult* r, gpointer p) {
          Bytes cuerpo(soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr));
          benchmark::DoNotOptimize(cuerpo.get());
          *static_cast<bool*>(p) = true;
        },
        &hecho);
    hastaQue(hecho);
  };

  // Orvesta: the page's message, already read by the bridge, through the dispatch table, the
  // keyring, the request rules and the session, to the reply's value. (Reading the message text
  // and writing the reply text are the bridge's, measured with its own benchmarks.)
  LlaveroFalso llavero;
  llavero.items[LlaveroFalso::clave(IA::ficha("openai"))] = {"", "sk-proj-abcdefghijklmnopqrst"};
  PideClaveFalsa dialogo;
  OpcionesIA o;
  o.casas = casasEn(servidor.origen);
  IA ia(llavero, dialogo, std::move(o));
  Despacho despacho;
  ponOrdenesDeIA(despacho, ia);
  const Json mensaje = {{"que", "ia"}, {"ia", "openai"}, {"cuerpo", pedido}};
  auto orvesta = [&] {
    bool hecho = false;
    despacho.recibe(
        Mensaje{mensaje, true}, Respuesta([&](Resultado r) {
          benchmark::DoNotOptimize(r.valor->at("json").get_ref<const std::string&>().data());
          hecho = true;
        }));
    hastaQue(hecho);
  };
  base();
  orvesta();  // both connections open before the clock starts
  bench::compara(estado, base, orvesta);
}
BENCHMARK(BM_ia)->Name("ia")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta
