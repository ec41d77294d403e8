// The renderer's helper: WebKit, and whatever it may abort on, kept out of the host's process.
// It draws the documents that come on its standard input, one at a time, and answers each on
// its standard output (render/ayudante/trama.h) until its input ends. It takes nothing from its
// command line.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/files/archivo.h"
#include "render/ayudante/dibujo.h"
#include "render/ayudante/trama.h"

namespace {
using orvesta::trama::Largo;

// Exactly `n` bytes; false at the end of the input or on a failure.
bool lee(void* destino, size_t n) {
  auto* p = static_cast<char*>(destino);
  while (n > 0) {
    const ssize_t leidos = ::read(STDIN_FILENO, p, n);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos <= 0) return false;
    p += leidos;
    n -= static_cast<size_t>(leidos);
  }
  return true;
}

bool escribe(const void* origen, size_t n) {
  try {
    orvesta::archivo::escribeTodo(STDOUT_FILENO, {static_cast<const char*>(origen), n}, "stdout");
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

std::optional<std::string> dibuja(const std::string& documento) {
  std::optional<std::string> pdf;
  bool hecho = false;
  orvesta::Dibujo dibujo(documento, [&](std::optional<std::string> r) {
    pdf = std::move(r);
    hecho = true;
  });
  while (!hecho) g_main_context_iteration(nullptr, TRUE);
  return pdf;
}

bool responde(const std::optional<std::string>& pdf) {
  const unsigned char que = pdf ? orvesta::trama::kPdf : orvesta::trama::kNada;
  if (!escribe(&que, 1)) return false;
  if (!pdf) return true;
  const Largo largo = pdf->size();
  return escribe(&largo, sizeof largo) && escribe(pdf->data(), pdf->size());
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  for (;;) {
    Largo largo = 0;
    if (!lee(&largo, sizeof largo)) return 0;  // the host is done with this helper
    std::string documento(largo, '\0');
    if (!lee(documento.data(), documento.size()) || !responde(dibuja(documento))) return 1;
  }
}
