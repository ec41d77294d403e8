#pragma once

#include <cstdint>

// What goes between the host and the renderer's helper, on the helper's standard input and
// output. To the helper, one document after another: its length (a Largo, in this machine's
// order) and its bytes; the end of its input ends the helper. From the helper, one answer for
// each: kPdf, the PDF's length (a Largo) and its bytes; or kNada when it could not draw.
namespace orvesta::trama {

using Largo = std::uint64_t;
constexpr unsigned char kNada = 0;
constexpr unsigned char kPdf = 1;

}  // namespace orvesta::trama
