#pragma once

#include <gio/gio.h>

#include <utility>

namespace orvesta {

// A watch on who owns a name on the bus (g_bus_watch_name_on_connection), ended when the
// handle goes: no callback of it runs after that.
class Seguimiento {
 public:
  Seguimiento() = default;
  explicit Seguimiento(guint id) : id_(id) {}
  Seguimiento(Seguimiento&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Seguimiento& operator=(Seguimiento&& o) noexcept {
    if (this != &o) {
      quita();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~Seguimiento() { quita(); }
  explicit operator bool() const { return id_ != 0; }
  void quita() {
    if (id_) g_bus_unwatch_name(std::exchange(id_, 0));
  }

 private:
  guint id_ = 0;
};

}  // namespace orvesta
