#pragma once

#include <optional>
#include <string>
#include <string_view>

// The last step of a document: the first page of the engine's PDF drawn into a new PDF of the
// final size.
namespace orvesta::hoja {

// The tallest page the new PDF can have, in points. Cairo keeps coordinates as 24.8 fixed-point
// numbers: whatever lies further down a page than this is lost, text and drawing alike.
constexpr double kAltoMaximo = 8388607;

// How many pages a PDF has; 0 when it cannot be opened.
int paginas(std::string_view pdf);

// A one-page PDF of `ancho` × `alto` points holding the first page of `pdf` drawn from its top
// left corner at `escala` new points per point of it. Nothing when `pdf` is not a PDF of exactly
// one page, when text of it would fall below the new page's bottom, when either page, drawn at the
// new scale, would be taller than kAltoMaximo, or when the new PDF cannot be made.
std::optional<std::string> redibuja(std::string_view pdf, double ancho, double alto, double escala);

}  // namespace orvesta::hoja
