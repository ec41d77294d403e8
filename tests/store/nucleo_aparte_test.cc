#include "store/nucleo_aparte.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orvesta {
namespace {

using namespace std::chrono;

// A logic core on a leash: while held, every summary waits for the test to let it go. Each
// summary says what `valor` was when it was made (in "dorada").
class Correa {
 public:
  NucleoAparte::Calculo calculo() {
    NucleoAparte::Calculo c;
    c.resumen = [this]() -> std::optional<Resumen> {
      std::unique_lock<std::mutex> l(m_);
      ++llamadas_;
      hilo_ = std::this_thread::get_id();
      cambio_.notify_all();
      cambio_.wait(l, [&] { return suelta_; });
      if (falla_) throw std::runtime_error("roto");
      if (valor_ < 0) return std::nullopt;
      Resumen r;
      r.dorada = std::to_string(valor_);
      return r;
    };
    c.alterna = [this](std::string_view tipo, std::string_view id) {
      std::unique_lock<std::mutex> l(m_);
      hilo_ = std::this_thread::get_id();
      cambio_.wait(l, [&] { return suelta_; });
      alternas_.push_back(std::string(tipo) + ":" + std::string(id));
      ++valor_;
      cambio_.notify_all();
      if (falla_) throw std::runtime_error("sin datos");
    };
    return c;
  }
  void sujeta() {
    pon([&] { suelta_ = false; });
  }
  void suelta() {
    pon([&] { suelta_ = true; });
  }
  void valor(int v) {
    pon([&] { valor_ = v; });
  }
  void falla(bool f) {
    pon([&] { falla_ = f; });
  }
  int llamadas() {
    std::lock_guard<std::mutex> l(m_);
    return llamadas_;
  }
  std::thread::id hilo() {
    std::lock_guard<std::mutex> l(m_);
    return hilo_;
  }
  std::vector<std::string> alternas() {
    std::lock_guard<std::mutex> l(m_);
    return alternas_;
  }
  // Waits until the core has been called `n` times.
  bool llamado(int n) {
    std::unique_lock<std::mutex> l(m_);
    return cambio_.wait_for(l, seconds(10), [&] { return llamadas_ >= n; });
  }

 private:
  template <typename F>
  void pon(F f) {
    {
      std::lock_guard<std::mutex> l(m_);
      f();
    }
    cambio_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cambio_;
  bool suelta_ = true, falla_ = false;
  int valor_ = 0, llamadas_ = 0;
  std::thread::id hilo_;
  std::vector<std::string> alternas_;
};

std::string dice(const std::optional<Resumen>& r) { return r ? r->dorada : "<nada>"; }

// Runs the main loop until `hasta` holds or a while passes.
template <typename F>
bool gira(F hasta, milliseconds plazo = seconds(10)) {
  const auto fin = steady_clock::now() + plazo;
  while (!hasta() && steady_clock::now() < fin) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return hasta();
}

class Apartado : public ::testing::Test {
 protected:
  // A wait no busy machine runs past: what a core that answers at once gives.
  std::unique_ptr<NucleoAparte> nucleo(milliseconds espera = seconds(10)) {
    auto n = std::make_unique<NucleoAparte>(correa.calculo(), espera);
    n->alLlegar = [this](const std::optional<Resumen>& r) { llegadas.push_back(dice(r)); };
    return n;
  }
  Correa correa;
  std::vector<std::string> llegadas;
};

TEST_F(Apartado, UnNucleoQueContestaDaCadaVezElResumenDeAhora) {
  auto n = nucleo();
  for (int v : {1, 2, -1, 3}) {
    correa.valor(v);
    EXPECT_EQ(dice(n->resumen()), v < 0 ? "<nada>" : std::to_string(v));
  }
  EXPECT_NE(correa.hilo(), std::this_thread::get_id());
  EXPECT_EQ(correa.llamadas(), 4);
  gira([] { return false; }, milliseconds(100));
  EXPECT_TRUE(llegadas.empty()) << "every asker had its answer";
}

TEST_F(Apartado, MientrasElNucleoTardaSeSirveLoUltimoYLoNuevoLlegaDespues) {
  auto n = nucleo(milliseconds(20));
  correa.valor(1);
  ASSERT_TRUE(gira([&] { return dice(n->resumen()) == "1"; }));
  const int antes = correa.llamadas();
  correa.sujeta();
  correa.valor(2);
  for (int i = 0; i < 3; ++i) {
    const auto inicio = steady_clock::now();
    EXPECT_EQ(dice(n->resumen()), "1") << i;
    EXPECT_LT(steady_clock::now() - inicio, seconds(2)) << i;
  }
  ASSERT_TRUE(correa.llamado(antes + 1));
  correa.suelta();
  // The askers served meanwhile hear of the new one, once.
  ASSERT_TRUE(gira([&] { return !llegadas.empty(); }));
  gira([] { return false; }, milliseconds(200));
  EXPECT_EQ(llegadas, std::vector<std::string>{"2"});
  // The round under way and one more for the requests made while it ran, not one each.
  EXPECT_EQ(correa.llamadas(), antes + 2);
}

TEST_F(Apartado, UnFalloEsNingunResumen) {
  auto n = nucleo();
  correa.valor(4);
  EXPECT_EQ(dice(n->resumen()), "4");
  correa.falla(true);
  EXPECT_EQ(dice(n->resumen()), "<nada>");
  correa.falla(false);
  EXPECT_EQ(dice(n->resumen()), "4");
}

TEST_F(Apartado, AlternarNoEsperaYVaAntesQueElResumenSiguiente) {
  auto n = nucleo();
  correa.valor(10);
  correa.sujeta();
  const auto inicio = steady_clock::now();
  n->alterna("tarea", "t1");
  EXPECT_LT(steady_clock::now() - inicio, seconds(1));
  EXPECT_TRUE(correa.alternas().empty());
  correa.suelta();
  // Asked after the toggle, the summary is made from the toggled data.
  EXPECT_EQ(dice(n->resumen()), "11");
  EXPECT_EQ(correa.alternas(), std::vector<std::string>{"tarea:t1"});
  EXPECT_NE(correa.hilo(), std::this_thread::get_id());
  // A toggle that fails leaves the next call working.
  correa.falla(true);
  n->alterna("crono", "c1");
  correa.falla(false);
  EXPECT_EQ(dice(n->resumen()), "12");
  EXPECT_EQ(correa.alternas(), (std::vector<std::string>{"tarea:t1", "crono:c1"}));
}

TEST_F(Apartado, NadaLlegaTrasIrse) {
  auto n = nucleo(milliseconds(20));
  correa.sujeta();
  n->resumen();
  ASSERT_TRUE(correa.llamado(1));
  std::thread suelta([&] {
    std::this_thread::sleep_for(milliseconds(100));
    correa.suelta();
  });
  n.reset();  // waits for the round under way
  suelta.join();
  gira([] { return false; }, milliseconds(200));
  EXPECT_TRUE(llegadas.empty());
}

}  // namespace
}  // namespace orvesta
