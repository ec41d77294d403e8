#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/fecha.h"

// What is kept of the data file before a store replaces it: one copy a day in the backups
// folder "copias", the 30 newest kept, or a damaged file set aside as "dañado-<stamp>.json" in
// the data folder. The store's commit decides which (store/guardado.h); any other kind of copy
// of the file belongs here too.
namespace orvesta {

std::filesystem::path copias();  // the data folder + "copias"
// Every "*.json" item in the backups folder, sorted by name as plain text: oldest first.
std::vector<std::filesystem::path> listaCopias();

std::string diaDe(fecha::Instante t);  // "yyyy-MM-dd", local time
// The backup of the day of `ahora`: "copias/yyyy-MM-dd.json".
std::filesystem::path copiaDelDia(fecha::Instante ahora);

// Writes `bytes` as the backup `destino`, making the folder, then deletes the oldest backups
// past the 30 newest (a deletion that fails is skipped). Throws when the copy is not written.
void guardaCopia(const std::filesystem::path& destino, std::string_view bytes);

// Moves the data file, whatever it is, to "dañado-<stamp of ahora>.json" beside it, never over
// an earlier one. Behind a link (`leidos`: the bytes read where it leads) those bytes are written
// under that name instead, and the link and its file stay. Throws on failure.
void aparta(fecha::Instante ahora, const std::string* leidos);

// Whether anything is at `ruta`, a dangling link included. Only "no such file" counts as
// nothing: an item we cannot look at may still hold the user's data.
bool hayAlgo(const std::filesystem::path& ruta);

}  // namespace orvesta
