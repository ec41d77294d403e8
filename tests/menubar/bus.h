#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/glib/gobjeto.h"

// Reaching the tray's D-Bus side the way a panel does, on the test's private session bus.
namespace orvesta::prueba {

// Turns the main loop until `listo` holds or `segundos` pass; true when it held.
bool espera(const std::function<bool()>& listo, double segundos = 15);

struct Salida {
  bool ok = false;  // exited with status 0
  std::string salida, errores;
};

// Runs a program to its end while the main loop keeps answering calls to this process.
Salida ejecuta(const std::vector<std::string>& argv);

// `gdbus call` on the session bus; the reply parsed back into a value (null on failure, with
// the error in `error`).
Variante gdbus(const std::string& destino, const std::string& ruta, const std::string& metodo,
               const std::vector<std::string>& argumentos = {}, std::string* error = nullptr);

// A property as a panel reads it, through org.freedesktop.DBus.Properties.Get.
Variante propiedad(const std::string& destino, const std::string& ruta, const std::string& interfaz,
                   const std::string& nombre);

// The text at `i` of a recorded call's arguments (each boxed in a variant); empty if not text.
std::string texto(GVariant* argumentos, gsize i);

// Whether a name has an owner on the bus.
bool hayDueno(const std::string& nombre);

// A python3-dbusmock service for the test: started with a template, stopped at the end.
class Simulacro {
 public:
  Simulacro(const std::string& plantilla, const std::string& nombreBus,
            const std::string& parametros = "");
  ~Simulacro();
  Simulacro(const Simulacro&) = delete;
  Simulacro& operator=(const Simulacro&) = delete;

  // The calls the mock has recorded on `ruta`, as "Method" and the arguments in text form.
  struct Llamada {
    std::string metodo;
    Variante argumentos;
  };
  std::vector<Llamada> llamadas(const std::string& ruta) const;
  void olvidaLlamadas(const std::string& ruta) const;
  bool vivo() const { return static_cast<bool>(proceso_); }

 private:
  std::string nombre_;
  Objeto<GSubprocess> proceso_;
};

}  // namespace orvesta::prueba
