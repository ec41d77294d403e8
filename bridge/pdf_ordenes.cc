#include "bridge/pdf_ordenes.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>

#include "bridge/campos.h"
#include "platform/files/archivo.h"
#include "platform/files/nombre.h"
#include "store/fallo.h"

namespace orvesta {
namespace {

constexpr char kDocumentos[] = "/05 Documentos";

// The drawings in flight, one per message; a drawing's end empties only its own place.
struct Encargos {
  std::map<int, std::shared_ptr<void>> vivos;
  int siguiente = 0;
};

}  // namespace

void ponOrdenDePdf(Despacho& despacho, Dibuja dibuja, Paneles& paneles, Escritorio& escritorio,
                   Avisa avisa) {
  auto encargos = std::make_shared<Encargos>();
  despacho.pon("pdf", [encargos, dibuja = std::move(dibuja), &paneles, &escritorio, avisa](
                          const Json& cuerpo, Respuesta r) {
    const std::string html = campos::texto(cuerpo, "html");
    PedidoPanel pedido;
    pedido.nombre = limpio(campos::texto(cuerpo, "nombre", "Presupuesto")) + ".pdf";
    pedido.tipo = "application/pdf";
    if (const std::string ruta = campos::texto(cuerpo, "ruta"); !ruta.empty()) {
      const std::string documentos = ruta + kDocumentos;
      if (esCarpeta(documentos)) pedido.inicio = std::filesystem::path(documentos);
    }

    const int id = encargos->siguiente++;
    auto respuesta = std::make_shared<Respuesta>(std::move(r));
    auto acabado = std::make_shared<bool>(false);
    std::weak_ptr<Encargos> suyos = encargos;
    auto dibujo = dibuja(html, [suyos, id, acabado, respuesta, pedido, &paneles, &escritorio,
                                avisa](std::optional<std::string> pdf) {
      *acabado = true;
      if (auto e = suyos.lock()) e->vivos.erase(id);  // the drawing goes; keep nothing of it
      if (!pdf) {
        std::move(*respuesta).responde(fallo("no se ha podido dibujar"));
        return;
      }
      auto bytes = std::make_shared<std::string>(std::move(*pdf));
      paneles.guarda(pedido, [respuesta, bytes, &escritorio,
                              avisa](std::optional<std::filesystem::path> eleccion) {
        if (!eleccion) {
          std::move(*respuesta).responde({{"ok", false}});
          return;
        }
        // The user chose the file in the panel, which asked before replacing it. Written
        // whole beside it and then put in its place, so a full disk leaves it as it was.
        try {
          archivo::escribeAtomico(*eleccion, *bytes);
        } catch (const std::system_error& e) {
          std::move(*respuesta).responde(fallo(e));
          return;
        }
        std::move(*respuesta).responde({{"ok", true}});
        escritorio.muestra(*eleccion, [avisa] {
          if (avisa)
            avisa("El PDF está guardado, pero el escritorio no tiene un programa para enseñarlo.");
        });
      });
    });
    if (!*acabado) encargos->vivos[id] = std::move(dibujo);
  });
}

}  // namespace orvesta
