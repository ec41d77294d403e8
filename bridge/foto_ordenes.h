#pragma once

#include <filesystem>
#include <string_view>

#include "bridge/despacho.h"

namespace orvesta {

// A photo identifier: one or more ASCII letters and digits, so it can only name a file inside
// the photos folder.
bool esIdDeFoto(std::string_view id);

// "foto", "guardaFoto" and "borraFoto": the photos' bytes, kept as "<id>.jpg" in the "fotos"
// folder of the data folder `datos` and handed back as data URLs.
void ponOrdenesDeFotos(Despacho& despacho, const std::filesystem::path& datos);

}  // namespace orvesta
