// "guardaFoto" and "foto" against a bare base64 decode or encode and the bare file operations
// around it. Two baselines each: GLib's base64, a maintained coder of its own (catches a slow
// coder of ours), and our own coder called directly (catches any work the command adds).

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/desnudo.h"
#include "bench/ratio.h"
#include "bridge/despacho.h"
#include "bridge/foto_ordenes.h"
#include "platform/formats/base64.h"
#include "store/datos.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

const bool metas = bench::meta("guardaFoto", 1.3) && bench::meta("foto", 1.3) &&
                   bench::meta("guardaFotoMismoCodificador", 1.3) &&
                   bench::meta("fotoMismoCodificador", 1.3);

// The bytes of a photo whose data URL is about `largoUrl` bytes long.
std::string fotoDe(std::size_t largoUrl) {
  std::mt19937_64 azar(11);
  std::string bytes(largoUrl / 4 * 3, '\0');
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t v = azar();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  return bytes;
}

fs::path fotos() { return Datos::carpeta() / "fotos"; }

void preparaCarpeta() {
  std::error_code ec;
  fs::remove_all(Datos::carpeta(), ec);
  fs::create_directories(fotos());
}

// One message through the table, answered at once; true when the answer is "ok": true or a
// non-empty "data".
bool envia(const Despacho& d, const Mensaje& m) {
  bool bien = false;
  d.recibe(m, Respuesta([&](Resultado r) {
             if (!r.valor) return;
             const Json& v = *r.valor;
             bien = v.contains("ok")
                        ? v["ok"] == true
                        : v.contains("data") && !v["data"].get_ref<const std::string&>().empty();
           }));
  return bien;
}

void GuardaFoto(benchmark::State& estado, bool conGlib) {
  preparaCarpeta();
  std::string url = "data:image/jpeg;base64,";
  base64::codifica(fotoDe(bench::tamano(estado)), url);
  const std::string base64 = url.substr(url.find(',') + 1);
  Despacho d;
  ponOrdenesDeFotos(d, Datos::carpeta());
  const Mensaje m{{{"que", "guardaFoto"}, {"id", "foto1"}, {"data", url}}, true};
  const fs::path aparte = fotos() / "aparte.jpg";
  bench::compara(
      estado,
      [&] {
        if (conGlib) {
          gsize n = 0;
          guchar* bytes = g_base64_decode(base64.c_str(), &n);
          bench::escrituraDesnuda(aparte,
                                  std::string_view(reinterpret_cast<const char*>(bytes), n));
          g_free(bytes);
        } else {
          const auto bytes = base64::decodifica(base64);
          bench::escrituraDesnuda(aparte, *bytes);
        }
      },
      [&] {
        if (!envia(d, m)) estado.SkipWithError("guardaFoto failed");
      });
  estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(url.size()));
}

void Foto(benchmark::State& estado, bool conGlib) {
  preparaCarpeta();
  const std::string bytes = fotoDe(bench::tamano(estado));
  Despacho d;
  ponOrdenesDeFotos(d, Datos::carpeta());
  std::string url = "data:image/jpeg;base64,";
  base64::codifica(bytes, url);
  if (!envia(d, Mensaje{{{"que", "guardaFoto"}, {"id", "foto1"}, {"data", url}}, true}))
    std::abort();
  const Mensaje m{{{"que", "foto"}, {"id", "foto1"}}, true};
  const fs::path guardada = fotos() / "foto1.jpg";
  bench::compara(
      estado,
      [&] {
        const std::string leidos = bench::leeDesnudo(guardada);
        if (conGlib) {
          gchar* texto =
              g_base64_encode(reinterpret_cast<const guchar*>(leidos.data()), leidos.size());
          benchmark::DoNotOptimize(texto);
          g_free(texto);
        } else {
          std::string texto;
          base64::codifica(leidos, texto);
          benchmark::DoNotOptimize(texto);
        }
      },
      [&] {
        if (!envia(d, m)) estado.SkipWithError("foto failed");
      });
  estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(url.size()));
}

BENCHMARK_CAPTURE(GuardaFoto, glib, true)
    ->Name("guardaFoto")
    ->Arg(20 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GuardaFoto, propio, false)
    ->Name("guardaFotoMismoCodificador")
    ->Arg(20 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Foto, glib, true)
    ->Name("foto")
    ->Arg(20 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Foto, propio, false)
    ->Name("fotoMismoCodificador")
    ->Arg(20 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta
