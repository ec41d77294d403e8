#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvesta {

// What a file panel shows. Empty texts leave the platform's own.
struct PedidoPanel {
  std::string titulo;                           // the panel's message to the user
  std::string aceptar;                          // the accept button's label
  std::string nombre;                           // the proposed file name (save panels)
  std::optional<std::filesystem::path> inicio;  // the folder the panel starts in
  std::string tipo;  // the one content type that may be chosen ("application/json"), or any
  bool creaCarpetas = false;  // new folders may be made from the panel
};

// The open and save panels, modal to the main window (free-standing when it is hidden). Each
// panel answers `fin` exactly once on the main loop: the chosen path, or nothing when the user
// cancelled, the panel could not be shown or the program quit while it was open.
class Paneles {
 public:
  using Fin = std::function<void(std::optional<std::filesystem::path>)>;

  virtual ~Paneles() = default;
  virtual void carpeta(const PedidoPanel& pedido, Fin fin) = 0;  // choose a folder
  virtual void abre(const PedidoPanel& pedido, Fin fin) = 0;     // choose a file to read
  virtual void guarda(const PedidoPanel& pedido, Fin fin) = 0;   // choose where to write
};

}  // namespace orvesta
