#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/archivo.h"

// The data folder and its files. Reads and writes throw std::system_error.
namespace orvesta::Datos {

// Resolved once per process, on first use from any thread.
const std::filesystem::path& carpeta();
std::filesystem::path archivo();  // "datos.json"
// Where the data file's bytes are: archivo(), or the file of the user's that a symbolic link
// there leads to (as when it lives in a synced folder). Throws archivo::EnlaceNoValido for a
// link to anything else.
std::filesystem::path archivoReal();
std::filesystem::path apple();  // "calendario.json", the calendar mirror

// Moves an older installation's folder ("Tovel" beside the data folder) into place.
// Reports nothing.
void muda();

// The whole data file, which must be a regular file (read through a symbolic link only as
// archivoReal() says, never waited on) holding valid UTF-8.
std::string lee();

// Creates the folder (0700) if needed, then replaces the data file atomically (behind a link,
// the file the link leads to).
void escribe(std::string_view texto);

// Where the folder is: `tovelDatos` as given when set (the current folder when empty); else
// under the XDG data home (`xdgDataHome` when absolute, else `home` + ".local/share").
std::filesystem::path resuelveCarpeta(const char* tovelDatos, const char* xdgDataHome,
                                      const std::filesystem::path& home);

// The home folder from the user database, else the process's HOME.
std::filesystem::path casa();

// muda() on explicit places, for the launch and for tests.
void muda(const std::filesystem::path& carpeta, bool hayVariable);

}  // namespace orvesta::Datos
