#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"

namespace orvesta::bench {
namespace {

std::map<std::string, double>& metas() {
  static std::map<std::string, double> m;
  return m;
}

bool esRapido = false;

// Keeps each benchmark's real time per iteration while the console reporter prints as usual.
class Recolector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> tiempos;
};

}  // namespace

bool meta(const std::string& par, double maximo) {
  metas()[par] = maximo;
  return true;
}

bool rapido() { return esRapido; }

}  // namespace orvesta::bench

int main(int argc, char** argv) {
  using namespace orvesta::bench;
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
  return compruebaMetas && fallos ? 1 : 0;
}
