// "guarda" and "carga" against the bare file operations they are built on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "bench/ratio.h"
#include "platform/archivo.h"
#include "store/almacen.h"
#include "store/datos.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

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

std::size_t tamano(const benchmark::State& estado) {
  return static_cast<std::size_t>(estado.range(0)) / (bench::rapido() ? 4 : 1);
}

// A plain read of the whole file.
std::string leeDesnudo(const fs::path& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  std::string texto(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t hecho = 0; hecho < texto.size();) {
    ssize_t n = ::read(fd, texto.data() + hecho, texto.size() - hecho);
    if (n <= 0) break;
    hecho += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return texto;
}

void preparaCarpeta() {
  std::error_code ec;
  fs::remove_all(Datos::carpeta(), ec);
  fs::create_directories(Datos::carpeta());
}

// What any careful program does to replace a file durably: temporary file, fsync, rename,
// fsync of the folder.
void escrituraDesnuda(const fs::path& destino, const std::string& bytes) {
  const std::string temporal = destino.string() + ".tmp";
  int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  for (std::size_t hecho = 0; hecho < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
    if (n <= 0) std::abort();
    hecho += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temporal.c_str(), destino.c_str());
  int dir = ::open(destino.parent_path().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// bench::compara with an untimed step before each pair: guarda takes its text by value, as the
// bridge hands it over, so each store needs a fresh copy that neither side should pay for.
void comparaPreparando(benchmark::State& estado, const std::function<void()>& prepara,
                       const std::function<void()>& base, const std::function<void()>& orvesta) {
  using Reloj = std::chrono::steady_clock;
  std::vector<double> tb, to;
  for (auto _ : estado) {
    prepara();
    const auto t0 = Reloj::now();
    base();
    const auto t1 = Reloj::now();
    orvesta();
    const auto t2 = Reloj::now();
    tb.push_back(std::chrono::duration<double>(t1 - t0).count());
    to.push_back(std::chrono::duration<double>(t2 - t1).count());
    estado.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  estado.counters["base_ms"] = mediana(tb) * 1e3;
  estado.counters["orvesta_ms"] = mediana(to) * 1e3;
  estado.counters["ratio"] = mediana(to) / std::max(mediana(tb), 1e-12);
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
  Almacen almacen;
  almacen.guarda(a, 2);  // today's backup, made once
  bool cual = false;
  std::string texto;
  comparaPreparando(
      estado, [&] { texto = cual ? a : b; },
      [&] {
        benchmark::DoNotOptimize(leeDesnudo(Datos::archivo()));
        escrituraDesnuda(aparte, cual ? a : b);
      },
      [&] {
        Json r = almacen.guarda(std::move(texto), cual ? 2 : 1);
        if (r != Json{{"ok", true}}) estado.SkipWithError("guarda failed");
        cual = !cual;
      });
  estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(a.size()));
}

// A load of the file this object loaded or stored last: read, compared, answered.
void Carga(benchmark::State& estado) {
  preparaCarpeta();
  Datos::escribe(documento(1, tamano(estado)));
  Almacen almacen;
  almacen.carga();
  bench::compara(
      estado, [] { benchmark::DoNotOptimize(leeDesnudo(Datos::archivo())); },
      [&] { benchmark::DoNotOptimize(almacen.carga()); });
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
        Almacen almacen;
        benchmark::DoNotOptimize(almacen.carga());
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
