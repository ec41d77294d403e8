// The order of a durable write's system calls, watched with strace in a child program: the
// bytes are written and flushed before the rename, and the folder is flushed after it.
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

struct Llamada {
  std::string nombre;
  std::optional<int> fd;  // the first argument, when it is a descriptor
  std::string ruta;       // what strace -y says it names
  std::string argumentos;
  long resultado;
};

// One line of a strace -f -y log: "[pid] name(arguments) = result", or nothing for the rest.
std::optional<Llamada> analiza(const std::string& l) {
  std::size_t i = 0;
  while (i < l.size() && std::isdigit(static_cast<unsigned char>(l[i]))) ++i;
  while (i < l.size() && l[i] == ' ') ++i;
  const std::size_t abre = l.find('(', i);
  const std::size_t igual = l.rfind(" = ");
  if (abre == std::string::npos || igual == std::string::npos || igual < abre) return std::nullopt;
  const std::size_t cierra = l.find_last_not_of(' ', igual);
  if (cierra == std::string::npos || l[cierra] != ')' || cierra < abre) return std::nullopt;
  Llamada c{l.substr(i, abre - i), std::nullopt, "", l.substr(abre + 1, cierra - abre - 1),
            std::strtol(l.c_str() + igual + 3, nullptr, 10)};
  for (char ch : c.nombre)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return std::nullopt;
  // A descriptor first, as strace -y writes it: 3</the/path>.
  std::size_t d = 0;
  while (d < c.argumentos.size() && std::isdigit(static_cast<unsigned char>(c.argumentos[d]))) ++d;
  if (d > 0 && d < c.argumentos.size() && c.argumentos[d] == '<') {
    const std::size_t fin = c.argumentos.find('>', d);
    if (fin != std::string::npos) {
      c.fd = std::stoi(c.argumentos.substr(0, d));
      c.ruta = c.argumentos.substr(d + 1, fin - d - 1);
    }
  }
  return c;
}

// The calls of a strace -f -y log, in order.
std::vector<Llamada> lee(const fs::path& registro) {
  std::vector<Llamada> llamadas;
  std::ifstream f(registro);
  for (std::string l; std::getline(f, l);)
    if (auto c = analiza(l)) llamadas.push_back(std::move(*c));
  return llamadas;
}

bool hayStrace() { return ::system("strace -V >/dev/null 2>&1") == 0; }

TEST(EscrituraDuradera, EscribeSincronizaRenombraYSincronizaLaCarpeta) {
  if (!hayStrace()) GTEST_SKIP() << "strace is not installed (scripts/paquetes.txt has it)";
  prueba::CarpetaTemporal t;
  const fs::path carpeta = fs::canonical(t.ruta());
  const fs::path registro = carpeta / "strace.log";
  const std::string texto = "durable-0123456789";
  // Through a link, the same write happens beside the link's target, in its own folder.
  const fs::path otra = carpeta / "otra";
  fs::create_directory(otra);
  enum class Como { simple, sobre, enlace };
  for (Como como : {Como::simple, Como::sobre, Como::enlace}) {
    const bool sobre = como == Como::sobre, porEnlace = como == Como::enlace;
    SCOPED_TRACE(sobre ? "over the file looked at" : porEnlace ? "through a link" : "plain");
    const fs::path enlace = carpeta / "enlace.json";
    const fs::path destino = porEnlace ? otra / "datos.json" : carpeta / "datos.json";
    const fs::path suya = porEnlace ? otra : carpeta;  // the folder the rename happens in
    prueba::escribeArchivo(destino, "antes");
    if (porEnlace) fs::create_symlink(destino, enlace);
    // LeakSanitizer, in a sanitized build, cannot work under ptrace.
    const std::string orden =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
        "strace -f -qq -y -o '" +
        registro.string() +
        "' -e trace=write,pwrite64,writev,fsync,fdatasync,rename,renameat,"
        "renameat2,sync_file_range '" ORVESTA_ESCRITURA_DURADERA "' '" +
        (porEnlace ? enlace : destino).string() + "' '" + texto + "'" + (sobre ? " sobre" : "");
    ASSERT_EQ(::system(orden.c_str()), 0) << orden;
    ASSERT_EQ(prueba::leeArchivo(destino), texto);
    if (porEnlace) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(enlace)));
    }

    const std::vector<Llamada> llamadas = lee(registro);
    auto busca = [&](std::size_t desde, auto&& cumple) {
      for (std::size_t i = desde; i < llamadas.size(); ++i)
        if (cumple(llamadas[i])) return i;
      return llamadas.size();
    };
    const std::size_t escrito = busca(0, [&](const Llamada& c) {
      return c.nombre.starts_with("write") && c.argumentos.find(texto) != std::string::npos;
    });
    ASSERT_LT(escrito, llamadas.size()) << "no write of the bytes";
    const int fd = *llamadas[escrito].fd;
    const std::size_t sincronizado = busca(escrito, [&](const Llamada& c) {
      return (c.nombre == "fsync" || c.nombre == "fdatasync") && c.fd == fd && c.resultado == 0;
    });
    ASSERT_LT(sincronizado, llamadas.size()) << "the file's bytes are never flushed";
    const std::size_t renombrado = busca(sincronizado, [&](const Llamada& c) {
      return c.nombre.starts_with("rename") && c.resultado == 0 && c.ruta == suya.string() &&
             c.argumentos.find("\"datos.json\"") != std::string::npos;
    });
    ASSERT_LT(renombrado, llamadas.size()) << "no rename after the flush of the bytes";
    const std::size_t carpetaSincronizada = busca(renombrado, [&](const Llamada& c) {
      return c.nombre == "fsync" && c.ruta == suya.string() && c.resultado == 0;
    });
    EXPECT_LT(carpetaSincronizada, llamadas.size())
        << "the folder is never flushed after the rename";
    // Nothing more is written to the file once it has been flushed.
    EXPECT_EQ(busca(sincronizado,
                    [&](const Llamada& c) { return c.nombre.starts_with("write") && c.fd == fd; }),
              llamadas.size());
    fs::remove(registro);
  }
}

}  // namespace
}  // namespace orvesta
