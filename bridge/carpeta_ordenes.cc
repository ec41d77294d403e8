#include "bridge/carpeta_ordenes.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "bridge/campos.h"
#include "platform/files/archivo.h"
#include "platform/files/nombre.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kSubcarpetas = {"01 Bruto", "02 Audio", "03 Proyecto",
                                                          "04 Export", "05 Documentos"};

void abre(Escritorio& escritorio, const fs::path& carpeta, const Avisa& avisa) {
  if (!escritorio.abreCarpeta(carpeta) && avisa)
    avisa("La carpeta está lista, pero el escritorio no tiene un programa para abrirla.");
}

// The project folder inside `base`, made with its sub-folders (those already there are kept)
// and opened: {"ruta"}, or {"error"} at the first sub-folder that cannot be made.
Json creaProyecto(const fs::path& base, const std::string& nombre, Escritorio& escritorio,
                  const Avisa& avisa) {
  std::string carpeta = limpio(nombre);
  if (carpeta.empty()) carpeta = "Proyecto";
  // limpio leaves no slash and no "." or ".." of its own: one folder, inside base.
  const fs::path proyecto = base / carpeta;
  // The project's folder first: a link there must lead to a folder of the user's, as a link in
  // a sub-folder's place must.
  try {
    archivo::creaCarpetas(proyecto);
    for (std::string_view sub : kSubcarpetas) archivo::creaCarpetas(proyecto / sub);
  } catch (const std::system_error& e) {
    return {{"error", archivo::descripcion(e)}};
  }
  abre(escritorio, proyecto, avisa);
  return {{"ruta", proyecto.string()}};
}

}  // namespace

void ponOrdenesDeCarpeta(Despacho& despacho, Paneles& paneles, Escritorio& escritorio,
                         Ajuste& carpetaBase, Avisa avisa) {
  despacho.pon("carpeta", [&paneles, &escritorio, &carpetaBase, avisa](const Json& cuerpo,
                                                                       Respuesta respuesta) {
    const std::string ruta = campos::texto(cuerpo, "ruta");
    const std::string nombre = campos::texto(cuerpo, "nombre");
    if (esCarpeta(ruta)) {
      abre(escritorio, ruta, avisa);
      return std::move(respuesta).responde({{"ruta", ruta}});
    }
    const std::string base = carpetaBase.lee();
    if (!base.empty() && esCarpeta(base))
      return std::move(respuesta).responde(creaProyecto(base, nombre, escritorio, avisa));

    PedidoPanel pedido;
    pedido.titulo = "Elige dónde guardas tus proyectos. Solo se pregunta una vez.";
    pedido.aceptar = "Guardar aquí";
    pedido.creaCarpetas = true;
    auto r = std::make_shared<Respuesta>(std::move(respuesta));
    paneles.carpeta(pedido, [r, nombre, &escritorio, &carpetaBase,
                             avisa](std::optional<std::filesystem::path> elegida) {
      if (!elegida) return std::move(*r).responde(Json::object());
      carpetaBase.pon(elegida->string());
      std::move(*r).responde(creaProyecto(*elegida, nombre, escritorio, avisa));
    });
  });
}

}  // namespace orvesta
