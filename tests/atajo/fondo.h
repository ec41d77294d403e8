#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gobjeto.h"
#include "tests/atajo/bus.h"

// A desktop's backend for the global-shortcuts portal: the portal service (xdg-desktop-portal)
// relays to it. It binds whatever is asked and reports a press when the test says so.
namespace orvesta::prueba {

inline constexpr char kNombre[] = "org.freedesktop.impl.portal.desktop.orvestaprueba";
inline constexpr char kRutaFondo[] = "/org/freedesktop/portal/desktop";

inline constexpr char kXmlFondo[] = R"xml(<node>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

class Fondo {
 public:
  explicit Fondo(Objeto<GDBusConnection> bus) : bus_(std::move(bus)) {
    nodo_ = g_dbus_node_info_new_for_xml(kXmlFondo, nullptr);
    registros_.push_back(g_dbus_connection_register_object(
        bus_.get(), kRutaFondo, nodo_->interfaces[0], &kTabla, this, nullptr, nullptr));
    listo_ = bus_ && tomaNombre(bus_.get(), kNombre);
  }
  ~Fondo() {
    for (guint r : registros_) g_dbus_connection_unregister_object(bus_.get(), r);
    g_dbus_node_info_unref(nodo_);
  }

  void pulsa(const char* id) {
    g_dbus_connection_emit_signal(
        bus_.get(), nullptr, kRutaFondo, "org.freedesktop.impl.portal.GlobalShortcuts", "Activated",
        g_variant_new("(ost@a{sv})", sesion.c_str(), id, guint64{1234},
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr);
  }

  bool listo() const { return listo_; }

  guint32 respuestaAlLigar = 0;
  std::string sesion;
  std::vector<std::string> ids, teclas;
  int cerradas = 0;
  std::function<void()> alLigar;  // after each BindShortcuts

 private:
  static const GDBusInterfaceVTable kTabla;

  static void metodo(GDBusConnection*, const char*, const char*, const char*, const char* nombre,
                     GVariant* parametros, GDBusMethodInvocation* llamada, gpointer yo) {
    auto* f = static_cast<Fondo*>(yo);
    const auto vacio = [] { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); };
    if (g_str_equal(nombre, "Close")) {
      ++f->cerradas;
      g_dbus_method_invocation_return_value(llamada, nullptr);
    } else if (g_str_equal(nombre, "CreateSession")) {
      const char* sesion = nullptr;
      g_variant_get_child(parametros, 1, "&o", &sesion);
      f->sesion = sesion;
      f->registros_.push_back(g_dbus_connection_register_object(
          f->bus_.get(), sesion, f->nodo_->interfaces[1], &kTabla, f, nullptr, nullptr));
      // The portal service passes on the shortcuts a session already has: none yet.
      GVariantBuilder r;
      g_variant_builder_init(&r, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&r, "{sv}", "shortcuts",
                            g_variant_new_array(G_VARIANT_TYPE("(sa{sv})"), nullptr, 0));
      g_dbus_method_invocation_return_value(llamada, g_variant_new("(ua{sv})", 0u, &r));
    } else if (g_str_equal(nombre, "BindShortcuts")) {
      Variante atajos(g_variant_get_child_value(parametros, 2));
      GVariantIter it;
      g_variant_iter_init(&it, atajos.get());
      const char* id = nullptr;
      GVariant* datos = nullptr;
      GVariantBuilder ligados;
      g_variant_builder_init(&ligados, G_VARIANT_TYPE("a(sa{sv})"));
      while (g_variant_iter_next(&it, "(&s@a{sv})", &id, &datos)) {
        const char* tecla = "";
        g_variant_lookup(datos, "preferred_trigger", "&s", &tecla);
        f->ids.emplace_back(id);
        f->teclas.emplace_back(tecla);
        // What a desktop reports back: the description and the key it settled on.
        const char* descripcion = "";
        g_variant_lookup(datos, "description", "&s", &descripcion);
        GVariantBuilder ligado;
        g_variant_builder_init(&ligado, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&ligado, "{sv}", "description", g_variant_new_string(descripcion));
        g_variant_builder_add(&ligado, "{sv}", "trigger_description",
                              g_variant_new_string("Ctrl+Alt+N"));
        g_variant_builder_add(&ligados, "(sa{sv})", id, &ligado);
        g_variant_unref(datos);
      }
      GVariantBuilder r;
      g_variant_builder_init(&r, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&r, "{sv}", "shortcuts", g_variant_builder_end(&ligados));
      g_dbus_method_invocation_return_value(llamada,
                                            g_variant_new("(ua{sv})", f->respuestaAlLigar, &r));
      if (f->alLigar) f->alLigar();
    } else {
      g_dbus_method_invocation_return_value(llamada, g_variant_new("(u@a{sv})", 0u, vacio()));
    }
  }

  Objeto<GDBusConnection> bus_;
  GDBusNodeInfo* nodo_ = nullptr;
  std::vector<guint> registros_;
  bool listo_ = false;
};

inline const GDBusInterfaceVTable Fondo::kTabla = {&Fondo::metodo, nullptr, nullptr, {}};

// The portal file that makes the service use this backend on the desktop "orvestaprueba".
inline constexpr char kArchivoPortal[] =
    "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.orvestaprueba\n"
    "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=orvestaprueba\n";

}  // namespace orvesta::prueba
