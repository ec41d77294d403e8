#pragma once

namespace orvesta {

// The main window, as the commands see it.
class Ventana {
 public:
  virtual ~Ventana() = default;
  // Shows the window and brings it forward.
  virtual void presenta() = 0;
  virtual bool visible() const = 0;
  // Maximised becomes unmaximised and back.
  virtual void alternaMaximizada() = 0;
  // Whether the primary mouse button is down now.
  virtual bool botonPrincipal() const = 0;
  // Begins a move of the window from the last recorded press of the primary button, while that
  // button is still down. False, and nothing moves, when there is no press or it is up.
  virtual bool mueveDesdePulsacion() = 0;
};

}  // namespace orvesta
