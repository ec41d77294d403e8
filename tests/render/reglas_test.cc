// The PDF is the page as the screen lays it out: no page breaks, forced or not, and none of the
// rules meant for paper; the rules meant for the screen hold.
#include <string>

#include <gtest/gtest.h>

#include "tests/render/prueba_imprenta.h"

namespace orvesta {
namespace {
using prueba::ImprentaTest;

// Three lines, the second one marked, far apart: a forced break or a rule for paper shows in the
// page's height, in where the lines sit or in which of them are there.
std::string conEstilo(const std::string& estilo, const std::string& cabeza = "",
                      const std::string& segunda = "<p class=b>Dos</p>") {
  return "<!doctype html><html><head><meta charset=utf-8><style>"
         "body{margin:0} p{margin:0;font-size:20px;line-height:40px} .alto{height:1500px}" +
         estilo + "</style>" + cabeza + "</head><body><p>Uno</p>" + segunda +
         "<div class=alto></div><p>Tres</p></body></html>";
}

std::string hojaDeDatos(const std::string& css, const std::string& media = "") {
  return "<link rel=stylesheet" + (media.empty() ? "" : " media=" + media) +
         " href='data:text/css," + css + "'>";
}

TEST_F(ImprentaTest, LaPaginaEsLaDeLaPantallaSinLasReglasDelPapel) {
  const std::string grande = "p{font-size:80px;line-height:200px} .alto{height:4000px}";
  struct Caso {
    const char* nombre;
    std::string html;
    std::string pantalla;  // the same document as the screen shows it
  } casos[] = {
      {"page-break-after: always", conEstilo("p{page-break-after:always}"), conEstilo("")},
      {"page-break-before and inside",
       conEstilo(".b{page-break-before:always;page-break-inside:avoid}"), conEstilo("")},
      {"break-before, after and inside",
       conEstilo(".b{break-before:page;break-after:right} p{break-inside:avoid-page}"),
       conEstilo("")},
      {"a break in a style attribute", conEstilo("", "", "<p style='break-after:page'>Dos</p>"),
       conEstilo("", "", "<p>Dos</p>")},
      {"a break that insists", conEstilo(".b{break-before:page!important}"), conEstilo("")},
      {"a break before a pseudo-element",
       conEstilo(".b::before{content:'';display:block;break-before:page}"),
       conEstilo(".b::before{content:'';display:block}")},
      {"@media print", conEstilo("@media print{" + grande + " .b{display:none}}"), conEstilo("")},
      {"@media print among other queries",
       conEstilo("@media print, (max-width:10px){" + grande + "}"), conEstilo("")},
      {"@media print inside @supports",
       conEstilo("@supports (display:block){@media print{" + grande + "}}"), conEstilo("")},
      {"@media print nested in a rule",
       conEstilo("p{@media print{font-size:80px;line-height:200px}}"), conEstilo("")},
      {"@page", conEstilo("@page{size:A3 landscape;margin:300px} @page:first{margin-top:500px}"),
       conEstilo("")},
      {"@page inside @media", conEstilo("@media all{@page{margin:300px}}"), conEstilo("")},
      {"<style media=print>", conEstilo("", "<style media=print>" + grande + "</style>"),
       conEstilo("")},
      {"<link media=print>", conEstilo("", hojaDeDatos(grande, "print")), conEstilo("")},
      {"@media print in a linked sheet", conEstilo("", hojaDeDatos("@media print{" + grande + "}")),
       conEstilo("")},
      {"@import for print",
       "<style>@import url('data:text/css," + grande + "') print;</style>" + conEstilo(""),
       conEstilo("")},
      {"@media print in a shadow root",
       conEstilo("", "",
                 "<div><template shadowrootmode=open><style>@media print{" + grande +
                     "}</style><p>Dos</p></template></div>"),
       conEstilo("", "", "<div><template shadowrootmode=open><p>Dos</p></template></div>")},
      {"a break in a shadow root",
       conEstilo("", "",
                 "<div><template shadowrootmode=open><p style='break-before:page'>Dos</p>"
                 "</template></div>"),
       conEstilo("", "", "<div><template shadowrootmode=open><p>Dos</p></template></div>")},
      {"@media screen holds", conEstilo("@media screen{.b{display:none}}"),
       conEstilo(".b{display:none}")},
      {"<style media=screen> holds", conEstilo("", "<style media=screen>.b{display:none}</style>"),
       conEstilo(".b{display:none}")},
      {"@media not print holds", conEstilo("@media not print{.b{display:none}}"),
       conEstilo(".b{display:none}")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto pdf = pdfDe(dibuja(c.html));
    const auto pantalla = pdfDe(dibuja(c.pantalla));
    EXPECT_EQ(pdf.paginas, 1);
    EXPECT_NEAR(pdf.alto, pantalla.alto, 0.01);
    EXPECT_EQ(pdf.texto, pantalla.texto);
    EXPECT_NEAR(pdf.primeraLinea, pantalla.primeraLinea, 0.5);
    EXPECT_NEAR(pdf.ultimaLinea, pantalla.ultimaLinea, 0.5);
  }
}

}  // namespace
}  // namespace orvesta
