#pragma once

#include <optional>
#include <string>
#include <string_view>

// The last step of a document: the first page of the engine's PDF drawn into a new PDF of the
// final size.
namespace orvesta::hoja {

// How many pages a PDF has; 0 when it cannot be opened.
int paginas(std::string_view pdf);

// A one-page PDF of `ancho` × `alto` points holding the first page of `pdf`, scaled so that its
// width fills `ancho`. Nothing when `pdf` is not a PDF of exactly one page, when text of it would
// fall below the new page's bottom, or when the new PDF cannot be made.
std::optional<std::string> redibuja(std::string_view pdf, double ancho, double alto);

}  // namespace orvesta::hoja
