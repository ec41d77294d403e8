#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvesta {

// WebKit ends the whole process when a web process it is starting dies before telling its id
// (killed, or crashing as it starts): it aborts from inside its own launcher, where nothing can
// be undone. Then the program starts again in place, the same process with the same id, as
// it was started: the tray, the reminders and the window come back, and the page loads anew.
// The data is on disk; what the page had not stored died with its process anyway. A start
// that keeps failing this way waits longer before each new try (1 s, doubling to 5 minutes).
class Reinicio {
 public:
  // `argv`: the program's arguments as it got them. `oculta`: whether the window is hidden now,
  // so that a window the user had closed stays so.
  Reinicio(int argc, char** argv, std::function<bool()> oculta);
  ~Reinicio();
  Reinicio(const Reinicio&) = delete;
  Reinicio& operator=(const Reinicio&) = delete;

  // In a process started again: the bus name of the one before, `nombre`, may still be held for
  // a moment while the bus lets its connection go. Waits for it (a few seconds at most), so
  // that this one is the program and not a second launch of the one that is gone.
  static void esperaNombre(const char* nombre);

  // The arguments and the wait for the next start, from the earlier starts this way (the
  // variable below) and the instant `ahora`: each death less than a minute after the last
  // start adds one; three in a row start the waiting.
  struct Siguiente {
    std::vector<std::string> argv;
    std::chrono::seconds espera{0};
    std::string cuenta;  // for the variable
  };
  static Siguiente siguiente(const std::vector<std::string>& argv, bool oculta, const char* cuenta,
                             std::chrono::seconds ahora);
  static constexpr const char* kVariable = "ORVESTA_REINICIOS";

 private:
  static void alError(const gchar* dominio, GLogLevelFlags nivel, const gchar* mensaje,
                      gpointer yo);
  [[noreturn]] void reinicia();

  std::vector<std::string> argv_;
  std::function<bool()> oculta_;
  guint manejador_ = 0;
};

}  // namespace orvesta
