#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"

namespace orvesta::bench {
namespace {

std::map<std::string, double>& metas() {
  static std::map<std::string, double> m;
  return m;
}

bool esRapido = false;

// Keeps each benchmark's time and ratio while the console reporter prints as usual.
class Recolector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
      if (auto it = r.counters.find("ratio"); it != r.counters.end())
        ratios[r.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> tiempos, ratios;
};

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

void compara(benchmark::State& estado, const std::function<void()>& base,
             const std::function<void()>& orvesta) {
  compara(
      estado, [] {}, base, orvesta);
}

void compara(benchmark::State& estado, const std::function<void()>& prepara,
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

bool meta(const std::string& par, double maximo) {
  metas()[par] = maximo;
  return true;
}

bool rapido() { return esRapido; }

}  // namespace orvesta::bench

int main(int argc, char** argv) {
  using namespace orvesta::bench;
  // The benchmarks store real files: in a folder of their own unless one is given.
  std::string carpeta = (std::filesystem::temp_directory_path() / "orvesta-bench-XXXXXX").string();
  const bool propia = !::getenv("TOVEL_DATOS") && ::mkdtemp(carpeta.data());
  if (propia) ::setenv("TOVEL_DATOS", carpeta.c_str(), 1);
  std::vector<char*> args;
  bool compruebaMetas = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rapido") == 0) {
      esRapido = true;
    } else if (std::strcmp(argv[i], "--comprueba") == 0) {
      compruebaMetas = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  static char minimo[] = "--benchmark_min_time=0.05";
  if (esRapido) args.push_back(minimo);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Recolector recolector;
  benchmark::RunSpecifiedBenchmarks(&recolector);
  benchmark::Shutdown();

  int fallos = 0;
  std::printf("\n%-32s %10s %8s\n", "par", "ratio", "meta");
  for (const auto& [par, maximo] : metas()) {
    for (const auto& [nombre, ratio] : recolector.ratios) {
      if (nombre != par && nombre.rfind(par + "/", 0) != 0) continue;
      const bool bien = ratio <= maximo;
      fallos += !bien;
      std::printf("%-32s %10.3f %8.2f %s\n", nombre.c_str(), ratio, maximo,
                  bien ? "" : "(por encima)");
    }
    // Pairs may carry arguments: "guarda/base/1048576" pairs with "guarda/orvesta/1048576".
    for (const auto& [nombre, tiempo] : recolector.tiempos) {
      const std::string prefijo = par + "/base";
      if (nombre.rfind(prefijo, 0) != 0) continue;
      const std::string resto = nombre.substr(prefijo.size());
      auto otro = recolector.tiempos.find(par + "/orvesta" + resto);
      if (otro == recolector.tiempos.end() || tiempo <= 0) continue;
      const double ratio = otro->second / tiempo;
      const bool bien = ratio <= maximo;
      fallos += !bien;
      std::printf("%-32s %10.3f %8.2f %s\n", (par + resto).c_str(), ratio, maximo,
                  bien ? "" : "(por encima)");
    }
  }
  if (propia) std::filesystem::remove_all(carpeta);
  return compruebaMetas && fallos ? 1 : 0;
}
