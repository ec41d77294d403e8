#pragma once

#include <gio/gio.h>
#include <glib-object.h>

#include <memory>
#include <utility>

// Owners for GLib handles, so an early return never leaks a reference.
namespace orvesta {

struct QuitaReferencia {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct LiberaMemoria {
  void operator()(gpointer p) const { g_free(p); }
};
struct QuitaVariante {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct QuitaBytes {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct LiberaError {
  void operator()(GError* e) const { g_error_free(e); }
};
struct QuitaNodo {
  void operator()(GDBusNodeInfo* n) const { g_dbus_node_info_unref(n); }
};
struct QuitaContexto {
  void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
struct QuitaLista {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};

// Holds one full reference to a GObject.
template <typename T>
using Objeto = std::unique_ptr<T, QuitaReferencia>;

// Memory to be released with g_free (strings handed out by GLib, GTK and WebKit).
template <typename T = char>
using Propio = std::unique_ptr<T, LiberaMemoria>;

using Variante = std::unique_ptr<GVariant, QuitaVariante>;
using Bytes = std::unique_ptr<GBytes, QuitaBytes>;
using Error = std::unique_ptr<GError, LiberaError>;
using Nodo = std::unique_ptr<GDBusNodeInfo, QuitaNodo>;
using Contexto = std::unique_ptr<GMainContext, QuitaContexto>;
// A list of GObjects that holds a reference to each ("transfer full").
using Lista = std::unique_ptr<GList, QuitaLista>;

// Takes over a reference the caller already owns ("transfer full").
template <typename T>
Objeto<T> toma(T* p) {
  return Objeto<T>(p);
}

// Adds a reference of our own ("transfer none"); a floating reference is sunk.
template <typename T>
Objeto<T> comparte(T* p) {
  if (p) g_object_ref_sink(p);
  return Objeto<T>(p);
}

// Sinks a floating GVariant, or takes a full one.
inline Variante variante(GVariant* v) { return Variante(v ? g_variant_ref_sink(v) : nullptr); }

// Collects a GError out-parameter: `Error e; f(..., fuera(e));`.
class fuera {
 public:
  explicit fuera(Error& e) : e_(e) {}
  ~fuera() { e_.reset(p_); }
  operator GError**() { return &p_; }

 private:
  Error& e_;
  GError* p_ = nullptr;
};

// A handle GLib gives as a number (a main-loop source, a watch on a bus name), let go of with
// `Suelta` when the owner goes.
template <class Suelta>
class Numero {
 public:
  Numero() = default;
  explicit Numero(guint id) : id_(id) {}
  Numero(Numero&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Numero& operator=(Numero&& o) noexcept {
    if (this != &o) {
      quita();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~Numero() { quita(); }
  explicit operator bool() const { return id_ != 0; }
  // For a handle GLib has let go of itself (a source whose callback returned G_SOURCE_REMOVE).
  void olvida() { id_ = 0; }
  void quita() {
    if (id_) Suelta{}(std::exchange(id_, 0));
  }

 private:
  guint id_ = 0;
};

// A type, not a function pointer, so that owners built on it keep the default visibility when
// inline functions are hidden.
struct QuitaFuente {
  void operator()(guint id) const { g_source_remove(id); }
};
// A GLib main-loop source, removed when the handle goes.
using Fuente = Numero<QuitaFuente>;

}  // namespace orvesta
