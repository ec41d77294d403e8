// Stores from the page while another program keeps replacing the data file, as a sync tool does:
// no revision of the other program is ever stored over unseen.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/custodia.h"
#include "store/datos.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The other program's revisions, far from the page's: the page counts up one at a time from
// whatever it was last given, and stores far fewer times than the gap.
constexpr std::int64_t kFuera = 1000000000;
constexpr std::int64_t kHueco = 1000;

// About 20 kB, so that writing takes a while, as for a real document.
std::string documento(std::int64_t rev, const char* de) {
  return R"({"rev":)" + std::to_string(rev) + R"(,"de":")" + de + R"(","relleno":")" +
         std::string(20000, 'r') + "\"}";
}

// The other program: puts revision after revision in place with a rename. It exchanges its
// file with the data file rather than renaming over it, which is the same replacement for
// everybody else and tells it which file its rename replaced.
struct Fuera {
  struct Puesta {
    std::int64_t rev;
    enum class Salio { nada, fuera, pagina } salio;
    std::int64_t revSalio;  // the "rev" of the file it replaced
  };
  std::vector<Puesta> puestas;

  void corre(const std::atomic<bool>& fin) {
    const fs::path datos = Datos::archivo();
    const fs::path temporal = Datos::carpeta() / ".fuera.tmp";
    for (std::int64_t k = 0; !fin; ++k) {
      Puesta p{kFuera + k * kHueco, Puesta::Salio::nada, 0};
      prueba::escribeArchivo(temporal, documento(p.rev, "fuera"));
      if (::renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, datos.c_str(), RENAME_EXCHANGE) == 0) {
        const std::string salio = prueba::leeArchivo(temporal);
        const bool deFuera = salio.find(R"("de":"fuera")") != std::string::npos;
        p.salio = deFuera ? Puesta::Salio::fuera : Puesta::Salio::pagina;
        p.revSalio = *orvesta::rev(salio);
        fs::remove(temporal);
      } else {
        ASSERT_EQ(errno, ENOENT);
        fs::rename(temporal, datos);
      }
      puestas.push_back(p);
      // In bursts, as a sync tool writes: a slow machine's stores get through between them.
      std::this_thread::sleep_for(k % 20 == 19 ? 25ms : 1ms + 1ms * (k % 3));
    }
  }
};

TEST(Tormenta, NingunaRevisionDeFueraSePisaSinVerla) {
  prueba::vaciaCarpetaDeDatos();
  Datos::escribe(documento(1, "pagina"));
  Custodia custodia;
  std::atomic<bool> fin{false};
  Fuera fuera;
  std::thread otro([&] { fuera.corre(fin); });

  // The page: stores on the last document it was given, every few milliseconds, 400 times and
  // until the storm has met the stores both ways, within a bounded time.
  std::set<std::int64_t> aceptadas;  // the bases of the stores that went through
  std::set<std::int64_t> guardadas;  // and the revisions they stored
  std::int64_t base = 1;
  int rechazos = 0;
  const auto hasta = std::chrono::steady_clock::now() + 8s;
  for (int i = 0; std::chrono::steady_clock::now() < hasta; ++i) {
    if (i >= 400 && rechazos > 0 && !aceptadas.empty()) break;
    Json r = custodia.guarda(documento(base + 1, "pagina"), base);
    if (r["ok"] == true) {
      guardadas.insert(base + 1);
      aceptadas.insert(base++);
    } else if (r.contains("json")) {
      ++rechazos;
      base = *rev(r["json"].get<std::string>());
    } else {
      ADD_FAILURE() << r;
    }
    std::this_thread::sleep_for(2ms + 1ms * (i % 3));
  }
  fin = true;
  otro.join();

  const std::int64_t final = *rev(Datos::lee());
  // The outside revisions that the other program's own renames replaced. A page file that it
  // found in place without that store going through was only there for a moment, over the
  // previous outside revision, while the store looked at what it had taken out: in the order
  // of the renames, the other program's replaced that previous revision.
  std::set<std::int64_t> reemplazadasPorEl;
  for (std::size_t i = 0; i < fuera.puestas.size(); ++i) {
    const Fuera::Puesta& p = fuera.puestas[i];
    if (p.salio == Fuera::Puesta::Salio::fuera) reemplazadasPorEl.insert(p.revSalio);
    if (p.salio == Fuera::Puesta::Salio::pagina && !guardadas.count(p.revSalio) && i > 0)
      reemplazadasPorEl.insert(fuera.puestas[i - 1].rev);
  }
  int perdidas = 0;
  for (const Fuera::Puesta& p : fuera.puestas) {
    // Replaced by its own next revision, still in place, or stored over by a page that had it.
    if (reemplazadasPorEl.count(p.rev) || p.rev == final || aceptadas.count(p.rev)) continue;
    ++perdidas;
    ADD_FAILURE() << "outside revision " << p.rev << " stored over unseen";
  }
  EXPECT_EQ(perdidas, 0) << "outside revisions stored over unseen, of " << fuera.puestas.size();
  // The storm did meet the stores both ways.
  EXPECT_GT(rechazos, 0);
  EXPECT_GT(aceptadas.size(), 0u);
  for (const auto& e : fs::directory_iterator(Datos::carpeta()))
    EXPECT_FALSE(archivo::esTemporal(e.path().filename().string())) << e.path();
}

}  // namespace
}  // namespace orvesta
