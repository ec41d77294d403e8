#pragma once

#include <gio/gio.h>

#include <memory>
#include <utility>

// Owning handles for the GLib types the tray holds.
namespace orvesta::glib {

struct SueltaObjeto {
  void operator()(gpointer o) const { g_object_unref(o); }
};
struct SueltaVariante {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct SueltaError {
  void operator()(GError* e) const { g_error_free(e); }
};
struct SueltaNodo {
  void operator()(GDBusNodeInfo* n) const { g_dbus_node_info_unref(n); }
};

template <class T>
using Objeto = std::unique_ptr<T, SueltaObjeto>;
using Variante = std::unique_ptr<GVariant, SueltaVariante>;
using Error = std::unique_ptr<GError, SueltaError>;
using Nodo = std::unique_ptr<GDBusNodeInfo, SueltaNodo>;

// A GLib main-loop source, removed when the handle goes.
class Fuente {
 public:
  Fuente() = default;
  explicit Fuente(guint id) : id_(id) {}
  Fuente(Fuente&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Fuente& operator=(Fuente&& o) noexcept {
    if (this != &o) {
      quita();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~Fuente() { quita(); }
  explicit operator bool() const { return id_ != 0; }
  // For a source whose callback just returned G_SOURCE_REMOVE.
  void olvida() { id_ = 0; }
  void quita() {
    if (id_) g_source_remove(std::exchange(id_, 0));
  }

 private:
  guint id_ = 0;
};

}  // namespace orvesta::glib
