#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace orvesta {

// The desktop-wide hot key Ctrl+Alt+N. On X11 it is grabbed on the root window; on Wayland
// the desktop's global-shortcuts portal binds it, when the desktop has one. Where no route
// exists, or the desktop refuses, the key simply does nothing: there is no error to show.
class Atajo {
 public:
  // Called on the main loop at each press, with the press's time (0 when unknown).
  using AlPulsar = std::function<void(guint32 tiempo)>;

  enum class Via { ninguna, x11, portal };

  // Registers on the default display. GTK must be initialised.
  static std::unique_ptr<Atajo> registra(AlPulsar alPulsar);

  // The portal route alone, on a given session bus.
  static std::unique_ptr<Atajo> porPortal(GDBusConnection* bus, AlPulsar alPulsar);

  Atajo(const Atajo&) = delete;
  Atajo& operator=(const Atajo&) = delete;
  virtual ~Atajo() = default;

  // The route taken. For the portal it is known only once the desktop has answered.
  virtual Via via() const = 0;

 protected:
  Atajo() = default;
};

// The shortcut as the portal is asked for it, and its identifier there.
inline constexpr char kAtajoPortal[] = "CTRL+ALT+n";
inline constexpr char kAtajoId[] = "apunta";

}  // namespace orvesta
