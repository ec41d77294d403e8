#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/avisa.h"
#include "bridge/despacho.h"
#include "platform/desktop/escritorio.h"
#include "platform/window/paneles.h"

namespace orvesta {

// The renderer as "pdf" sees it. `Dibuja` starts drawing `html` at once and answers `fin` exactly
// once on the main loop, with the PDF bytes or with nothing; the handle it returns keeps the
// drawing alive, and a handle dropped before `fin` stops the drawing unanswered.
using FinDibujo = std::function<void(std::optional<std::string> pdf)>;
using Dibuja = std::function<std::shared_ptr<void>(const std::string& html, FinDibujo fin)>;

// "pdf": the page's HTML drawn into a PDF, saved where the user says and shown in the file
// manager (when nothing can show it, `avisa` is told so). Each message keeps its own drawing
// alive, so messages that overlap each get their own answer.
void ponOrdenDePdf(Despacho& despacho, Dibuja dibuja, Paneles& paneles, Escritorio& escritorio,
                   Avisa avisa = {});

}  // namespace orvesta
