#pragma once

#include <filesystem>
#include <string>

#include "platform/files/archivo.h"
#include "store/datos.h"
#include "store/documento.h"

namespace orvesta {

// The data file as it stood when it was read.
struct Actual {
  enum class Que {
    nada,      // no data file
    legible,   // a regular file, read
    otra,      // a FIFO, a folder: not a file to read
    ilegible,  // a regular file that could not be read
    enlace,    // a link to nothing usable: a missing target, another user's file, a folder...
  } que = Que::nada;
  std::filesystem::path ruta = Datos::archivo();  // where the bytes are: behind a link, its target
  bool porEnlace = false;  // ruta is the target of a link at the data file's place
  Documento documento;     // the bytes read, and their "rev" when they are a valid document
  archivo::Identidad identidad;
  std::string error;  // what the page is told, when ilegible or enlace
};

// Reads the data file, never through a link other than one to a file of the user's. A file that
// holds exactly `conocido`'s bytes is compared in place, never copied, and its "rev" is
// `conocido`'s. Changes nothing.
Actual mira(const Documento& conocido);

}  // namespace orvesta
