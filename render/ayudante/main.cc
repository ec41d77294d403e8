// The renderer's helper: WebKit, and whatever it may abort on, kept out of the host's process.
// It reads one document on its standard input up to its end and writes the PDF on its standard
// output, then ends with 0; with anything else it could not draw. It takes nothing from its
// command line.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "render/ayudante/dibujo.h"

namespace {

std::optional<std::string> leeEntrada() {
  std::string documento;
  char trozo[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return documento;
    documento.append(trozo, static_cast<size_t>(n));
  }
}

bool escribeSalida(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ::close(STDOUT_FILENO) == 0;
}

}  // namespace

int main() {
  const std::optional<std::string> documento = leeEntrada();
  if (!documento || !gtk_init_check(nullptr, nullptr)) return 1;
  std::optional<std::string> pdf;
  bool hecho = false;
  {
    orvesta::Dibujo dibujo(*documento, [&](std::optional<std::string> r) {
      pdf = std::move(r);
      hecho = true;
    });
    while (!hecho) g_main_context_iteration(nullptr, TRUE);
  }
  return pdf && escribeSalida(*pdf) ? 0 : 1;
}
