#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvesta {

// Turns one self-contained HTML document into a PDF of exactly one page: 595.5 points wide (the
// document laid out 794 CSS pixels wide, at 0.75 points per pixel) and 0.75 × its height tall,
// never less than A4. Every "FUENTE" in the HTML becomes the data address of the organizer's
// typeface first.
//
// The document runs none of its own scripts, loads nothing but data: addresses and follows no
// navigation: it holds the user's texts, not the program's.
//
// The drawing runs in a helper program of its own (render/ayudante), which holds WebKit: a web
// process that dies at any moment, or anything else WebKit aborts on, ends the helper and never
// the host. The document goes to it on a pipe. A helper that has drawn a document waits a while
// for the next one (render/taller.h).
//
// Work starts at construction and ends with `fin`, called exactly once on the main loop: the PDF
// bytes, or nothing when the document could not be laid out or printed whole on one page, when
// the helper could not start, died or gave no PDF, or when kPlazoSegundos went by first. A
// renderer destroyed before then ends its helper and never calls `fin`. Everything runs on the
// main loop and nothing waits for the helper.
class Imprenta {
 public:
  using Fin = std::function<void(std::optional<std::string> pdf)>;

  // The typeface from the resources ("web/urbanist.woff2").
  Imprenta(std::string_view html, Fin fin);
  // The typeface from `tipografia`; one that cannot be read leaves the address without data.
  Imprenta(std::string_view html, Fin fin, const std::filesystem::path& tipografia);
  ~Imprenta();
  Imprenta(const Imprenta&) = delete;
  Imprenta& operator=(const Imprenta&) = delete;

  // How long a document may take from the start to its PDF before it counts as failed.
  static constexpr int kPlazoSegundos = 30;
  // The tallest document drawn, in CSS pixels. Its page, 0.75 points a pixel, must stay within
  // the coordinates of the PDF's last step (hoja::kAltoMaximo), and so must the engine's own
  // page: 2 pixels taller, at 0.8 points a pixel rounded up to a whole point.
  static constexpr int kAltoMaximo = 11184801;

 private:
  struct Obra;
  std::unique_ptr<Obra> obra_;
};

// The HTML with every "FUENTE" replaced by a woff2 data address holding `tipografia` in Base64.
std::string conTipografia(std::string_view html, std::string_view tipografia);

}  // namespace orvesta
