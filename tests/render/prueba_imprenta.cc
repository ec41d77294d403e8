#include "tests/render/prueba_imprenta.h"

#include <glib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace orvesta::prueba {
namespace fs = std::filesystem;

std::filesystem::path ImprentaTest::averias_;

std::string documento(const std::string& estilo, const std::string& cuerpo) {
  return "<!doctype html><html><head><meta charset=utf-8><style>" + estilo +
         "</style></head><body>" + cuerpo + "</body></html>";
}

void giraDurante(std::chrono::milliseconds tanto) {
  const auto hasta = Reloj::now() + tanto;
  while (Reloj::now() < hasta) g_main_context_iteration(nullptr, FALSE);
}

namespace {

// The parent and the start time of a process, from /proc/<pid>/stat; nothing once it is gone.
struct Estado {
  char estado = 0;
  pid_t padre = 0;
  unsigned long long inicio = 0;
  std::string nombre;
};

std::optional<Estado> estadoDe(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linea;
  if (!std::getline(f, linea)) return std::nullopt;
  // The name sits between parentheses and may hold anything, spaces and parentheses too.
  const size_t abre = linea.find('('), cierra = linea.rfind(')');
  if (abre == std::string::npos || cierra == std::string::npos) return std::nullopt;
  Estado e;
  e.nombre = linea.substr(abre + 1, cierra - abre - 1);
  std::istringstream resto(linea.substr(cierra + 2));
  std::string campo;
  resto >> e.estado >> e.padre;
  for (int i = 0; i < 17 && resto >> campo; ++i) {
  }  // fields 5 to 21
  resto >> e.inicio;
  return e;
}

}  // namespace

bool Proceso::vivo() const {
  const auto e = estadoDe(pid);
  return e && e->inicio == inicio && e->estado != 'Z' && e->estado != 'X';
}

std::vector<Proceso> descendientes() {
  std::vector<std::pair<pid_t, Estado>> todos;
  std::error_code ec;
  for (const auto& entrada : fs::directory_iterator("/proc", ec)) {
    const std::string n = entrada.path().filename();
    if (n.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(n);
    if (auto e = estadoDe(pid)) todos.emplace_back(pid, *e);
  }
  std::vector<pid_t> nuestros = {::getpid()};
  std::vector<Proceso> salida;
  for (size_t i = 0; i < nuestros.size(); ++i)
    for (const auto& [pid, e] : todos)
      if (e.padre == nuestros[i] && e.estado != 'Z') {
        nuestros.push_back(pid);
        salida.push_back({pid, e.inicio, e.nombre});
      }
  return salida;
}

std::vector<Proceso> ayudantes() {
  std::vector<Proceso> salida;
  for (auto& p : descendientes())
    if (std::string("orvesta-imprenta").starts_with(p.nombre)) salida.push_back(p);
  return salida;
}

void ImprentaTest::SetUpTestSuite() {
  ASSERT_TRUE(g_getenv("DISPLAY") || g_getenv("WAYLAND_DISPLAY")) << "no display";
  // WebKit's sandbox cannot start as root (CI runs as root).
  if (::geteuid() == 0) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  // Every process the renderer starts from here on loads the faults; without their files they
  // change nothing. A helper that WebKit aborts leaves no core behind.
  std::unique_ptr<gchar, decltype(&g_free)> carpeta(
      g_dir_make_tmp("orvesta-averias-XXXXXX", nullptr), &g_free);
  ASSERT_TRUE(carpeta);
  averias_ = carpeta.get();
  ::setenv("ORVESTA_AVERIAS", averias_.c_str(), 1);
  std::string precarga = ::getenv("LD_PRELOAD") ? ::getenv("LD_PRELOAD") : "";
  if (precarga.find(ORVESTA_AVERIA) == std::string::npos) {
    precarga += (precarga.empty() ? "" : ":") + std::string(ORVESTA_AVERIA);
    ::setenv("LD_PRELOAD", precarga.c_str(), 1);
  }
  const rlimit sinVolcado{0, 0};
  ::setrlimit(RLIMIT_CORE, &sinVolcado);
  // What the drawing leaves behind when its helper ends comes back to this process, where
  // descendientes() still finds it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void ImprentaTest::TearDownTestSuite() {
  sinAyudanteEnReposo();
  std::error_code ec;
  fs::remove_all(averias_, ec);
  averias_.clear();
}

void ImprentaTest::TearDown() {
  // A test that failed leaves nothing running for the next; nor does one that passed, whose
  // helper would otherwise rest into the next test.
  sinAyudanteEnReposo();
  sinAverias();
}

void ImprentaTest::sinAverias() {
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(averias_, ec)) fs::remove(f.path(), ec);
}

void ImprentaTest::sinAyudanteEnReposo() {
  const auto todos = descendientes();
  for (const auto& p : todos) ::kill(p.pid, SIGKILL);
  EXPECT_TRUE(gira(
      [&] {
        for (const auto& p : todos)
          if (p.vivo()) return false;
        return true;
      },
      std::chrono::seconds(10)));
  // The renderer learns of its helper's end on the main loop.
  giraDurante(std::chrono::milliseconds(300));
}

void ImprentaTest::averia(const std::string& cual) { std::ofstream(averias_ / cual).flush(); }

bool ImprentaTest::sigue(const std::string& cual) {
  std::error_code ec;
  return fs::exists(averias_ / cual, ec);
}

ImprentaTest::Resultado ImprentaTest::dibuja(const std::string& html, const fs::path& tipografia) {
  auto r = std::make_shared<Resultado>();
  Imprenta imprenta(
      html,
      [r](std::optional<std::string> pdf) {
        ++r->llamadas;
        r->pdf = std::move(pdf);
      },
      tipografia);
  EXPECT_TRUE(gira([&] { return r->llamadas > 0; })) << "fin never came";
  // A second call would come from the same main loop: let it run a little.
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  return *r;
}

Pdf ImprentaTest::pdfDe(const Resultado& r) {
  EXPECT_EQ(r.llamadas, 1);
  EXPECT_TRUE(r.pdf.has_value()) << "no PDF";
  if (!r.pdf) return {};
  auto pdf = lee(*r.pdf);
  EXPECT_TRUE(pdf.has_value()) << "not a PDF";
  return pdf.value_or(Pdf{});
}

}  // namespace orvesta::prueba
