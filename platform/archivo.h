#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Whole-file reads and durable atomic writes. Every failure throws std::system_error
// carrying the errno of the step that failed.
namespace orvesta::archivo {

// Which file a path named at one moment: two equal identities are the same bytes, since any
// change to a file moves its change time.
struct Identidad {
  dev_t dispositivo = 0;
  ino_t nodo = 0;
  off_t tamano = 0;
  std::int64_t modificado = 0, cambiado = 0;  // nanoseconds
  bool operator==(const Identidad&) const = default;
};

std::string leeTodo(const std::filesystem::path& ruta);
// The same, with the identity of the file that was read.
std::string leeTodo(const std::filesystem::path& ruta, Identidad& identidad);
// The identity of what is at `ruta` now, or nothing when it cannot be looked at.
std::optional<Identidad> identidad(const std::filesystem::path& ruta);

// A replacement of `destino` with `bytes` so that a crash or a power cut at any moment leaves
// either the old or the new file whole. Building it writes the bytes to an unnamed file in the
// same folder and flushes them; confirma() names that file, renames it over the target and
// flushes the folder. Destroyed unconfirmed, or after a failure, it leaves the target untouched
// and no temporary file behind.
//
// With Hora::atrasada the new file's modification time is put two seconds in the past. The
// kernel stamps every later write with the present, and its clock moves in ticks of several
// milliseconds: an unchanged modification time then proves that nobody has written to the file
// since, however soon after the replacement it is looked at.
enum class Hora { escritura, atrasada };

class Reemplazo {
 public:
  Reemplazo(const std::filesystem::path& destino, std::string_view bytes,
            Hora hora = Hora::escritura);
  ~Reemplazo();
  Reemplazo(const Reemplazo&) = delete;
  Reemplazo& operator=(const Reemplazo&) = delete;

  // Returns the identity of the new file.
  Identidad confirma();

 private:
  void suelta();  // closes everything, removing a named temporary file
  std::filesystem::path destino_;
  int carpeta_ = -1, fd_ = -1;
  std::string temporal_;
  bool nombrado_ = false;
};

// Holds open the file that `ruta` names now, if any. Replacing a file frees its blocks and its
// cached pages there and then, which for a large file costs a good part of writing the new
// one; while the old file is held that cost waits until it is let go.
class Retenido {
 public:
  explicit Retenido(const std::filesystem::path& ruta);
  ~Retenido();
  Retenido(const Retenido&) = delete;
  Retenido& operator=(const Retenido&) = delete;

 private:
  int fd_;
};

// Reemplazo(destino, bytes, hora).confirma().
Identidad escribeAtomico(const std::filesystem::path& destino, std::string_view bytes,
                         Hora hora = Hora::escritura);

// Renames `origen` to `destino` unless something is already there, in which case it returns
// false and nothing moves. Throws on any other failure. Where the rename itself cannot refuse to
// replace (NFS, eCryptfs, older ZFS), a hard link and an unlink do the same; without hard links
// either, a look comes first.
bool renombraSinPisar(const std::filesystem::path& origen, const std::filesystem::path& destino);

// mkdir -p: creates every missing folder of `ruta`, each created one with exactly `modo`, or
// with the default permissions (0777 less the umask) when no mode is given.
// An existing folder is a success and keeps its permissions.
void creaCarpetas(const std::filesystem::path& ruta, std::optional<mode_t> modo = std::nullopt);

// A write killed between naming its temporary file and renaming it can leave that file behind.
// Removes such leftovers (hidden names ending in ".tmp" made by escribeAtomico) from `carpeta`.
void limpiaTemporales(const std::filesystem::path& carpeta);

// True when the name is one that escribeAtomico gives its temporary files.
bool esTemporal(std::string_view nombre);

// What the page is told about a failed file operation.
std::string descripcion(const std::system_error& error);

}  // namespace orvesta::archivo
