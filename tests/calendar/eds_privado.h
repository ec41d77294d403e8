#pragma once

#include <sys/types.h>

#include <string>

namespace orvesta::prueba {

// A private Evolution Data Server for this process: a session bus of its own, whose address this
// process takes (so make it before anything reaches the bus), and the source registry then the
// calendar factory, both with a temporary HOME that the bus also uses when it starts them again.
// The user's own calendars are never touched.
class EdsPrivado {
 public:
  EdsPrivado();
  ~EdsPrivado();
  EdsPrivado(const EdsPrivado&) = delete;
  EdsPrivado& operator=(const EdsPrivado&) = delete;

  // Whether it runs; if not, why.
  bool listo() const { return porQue_.empty(); }
  const std::string& porQue() const { return porQue_; }
  const std::string& casa() const { return casa_; }

  // Kills the registry and the factory at once, as a crash would. The bus starts them again
  // when next asked.
  void mata();
  // Starts both again by hand, registry first.
  bool arranca();

 private:
  bool espera(const char* nombre, bool dueno);

  std::string porQue_;
  std::string casa_;
  pid_t bus_ = 0;
};

// The process id that owns `nombre` on the session bus, or 0.
pid_t duenoDe(const char* nombre);

}  // namespace orvesta::prueba
