#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Whole-file reads and durable atomic writes. Every failure throws std::system_error
// carrying the errno of the step that failed.
namespace orvesta::archivo {

std::string leeTodo(const std::filesystem::path& ruta);

// Replaces `destino` with `bytes` so that a crash or a power cut at any moment leaves either
// the old or the new file whole: the bytes go to an unnamed file in the same folder, which is
// flushed, named and renamed over the target; then the folder itself is flushed.
// A failure leaves the target untouched and no temporary file behind.
void escribeAtomico(const std::filesystem::path& destino, std::string_view bytes);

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
