// "guarda" and "carga" against the bare file operations they are built on.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "bench/desnudo.h"
#include "bench/ratio.h"
#include "platform/files/archivo.h"
#include "store/custodia.h"
#include "store/datos.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using bench::escrituraDesnuda;
using bench::leeDesnudo;
using bench::tamano;

const bool metas =
    bench::meta("guarda", 1.3) && bench::meta("carga", 1.5) && bench::meta("cargaPrimera", 1.5);

// A data document of about `bytes` bytes with the shape of a real one.
std::string documento(std::int64_t rev, std::size_t bytes) {
  std::string texto = R"({"rev":)" + std::to_string(rev) + R"(,"tareas":[)";
  for (int i = 0; texto.size() < bytes; ++i) {
    if (i) texto += ',';
    texto += R"({"id":"t)" + std::to_string(i) +
             R"(","t":"Llamar a la imprenta por el presupuesto ñ","hecha":)" +
             (i % 3 ? "false" : "true") + R"(,"ms":1714555812000,"etiquetas":["casa","luz"]})";
  }
  return texto + "]}";
}

void preparaCarpeta() {
  std::error_code ec;
  fs::remove_all(Datos::carpeta(), ec);
  fs::create_directories(Datos::carpeta());
}

// What a store must do at least: read the file in place (for its revision) and replace it
// durably with the new bytes.
void Guarda(benchmark::State& estado) {
  preparaCarpeta();
  const fs::path aparte = Datos::carpeta() / "aparte.json";
  // The host does not compare the new "rev" with the base, so two documents can take turns:
  // each is stored on top of the other.
  const std::string a = documento(1, tamano(estado)), b = documento(2, tamano(estado));
  Datos::escribe(b);
  Custodia custodia;
  custodia.guarda(a, 2);  // today's backup, made once
  bool cual = false;
  std::string texto;
  bench::compara(
      // The text as the bridge hands it over.
      estado, [&] { texto = conHolgura(cual ? a : b); },
      [&] {
        benchmark::DoNotOptimize(leeDesnudo(Datos::archivo()));
        escrituraDesnuda(aparte, cual ? a : b);
      },
      [&] {
        Json r = custodia.guarda(std::move(texto), cual ? 2 : 1);
        if (r != Json{{"ok", true}}) estado.SkipWithError("guarda failed");
        cual = !cual;
      });
  estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(a.size()));
}

// A load of the file this object loaded or stored last: read, compared, answered.
void Carga(benchmark::State& estado) {
  preparaCarpeta();
  Datos::escribe(documento(1, tamano(estado)));
  Custodia custodia;
  custodia.carga();
  bench::compara(
      estado, [] { benchmark::DoNotOptimize(leeDesnudo(Datos::archivo())); },
      [&] { benchmark::DoNotOptimize(custodia.carga()); });
}

// The first load of a file: every byte is checked, against a read and a parse of the same bytes.
void CargaPrimera(benchmark::State& estado) {
  preparaCarpeta();
  Datos::escribe(documento(1, tamano(estado)));
  simdjson::dom::parser analizador;
  bench::compara(
      estado,
      [&] {
        const std::string texto = leeDesnudo(Datos::archivo());
        simdjson::dom::element raiz;
        if (analizador.parse(texto).get(raiz) != simdjson::SUCCESS) std::abort();
        benchmark::DoNotOptimize(raiz);
      },
      [&] {
        Custodia custodia;
        benchmark::DoNotOptimize(custodia.carga());
      });
}

BENCHMARK(Guarda)->Name("guarda")->Arg(1 << 20)->Arg(10 << 20)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Carga)->Name("carga")->Arg(10 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CargaPrimera)
    ->Name("cargaPrimera")
    ->Arg(10 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta
