// "guarda" and "carga" against the bare file operations they are built on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "platform/archivo.h"
#include "store/almacen.h"
#include "store/datos.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

const bool metas = bench::meta("guarda", 1.3) && bench::meta("carga", 1.5);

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
  bench::compara(
      estado, [&] { escrituraDesnuda(aparte, cual ? a : b); },
      [&] {
        Json r = cual ? almacen.guarda(a, 2) : almacen.guarda(b, 1);
        if (r != Json{{"ok", true}}) estado.SkipWithError("guarda failed");
        cual = !cual;
      });
  estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(a.size()));
}

void Carga(benchmark::State& estado) {
  preparaCarpeta();
  Datos::escribe(documento(1, tamano(estado)));
  Almacen almacen;
  almacen.carga();
  bench::compara(
      estado, [] { benchmark::DoNotOptimize(leeDesnudo(Datos::archivo())); },
      [&] { benchmark::DoNotOptimize(almacen.carga()); });
}

// The first load of a file nobody has checked yet: every byte is parsed. Reported, no goal.
void CargaPrimera(benchmark::State& estado) {
  preparaCarpeta();
  const std::string texto = documento(1, tamano(estado));
  bench::compara(
      estado, [] { benchmark::DoNotOptimize(leeDesnudo(Datos::archivo())); },
      [&] {
        estado.PauseTiming();
        Datos::escribe(texto);  // a new file, as another process would leave it
        estado.ResumeTiming();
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
