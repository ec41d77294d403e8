#include "app/puente.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/extension/protocolo.h"
#include "platform/glib/gobjeto.h"

namespace orvesta {
namespace {

// Bytes that keep `dueno` alive for as long as GLib holds them.
template <class Dueno>
GVariant* bytesDe(Dueno* dueno, const std::string& texto) {
  GBytes* bytes = g_bytes_new_with_free_func(
      texto.data(), texto.size(), [](gpointer p) { delete static_cast<Dueno*>(p); }, dueno);
  GVariant* v = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return v;
}

GVariant* bytesVariante(std::string texto) {
  auto* dueno = new std::string(std::move(texto));
  return bytesDe(dueno, *dueno);
}

// A lent text goes out as it is kept: the reply holds a share of it, not a copy.
GVariant* bytesVariante(const TextoCompartido& texto) {
  auto* dueno = new TextoCompartido(texto);
  return bytesDe(dueno, **dueno);
}

std::string_view vista(GVariant* bytes) {
  gsize largo = 0;
  const auto* datos = static_cast<const char*>(g_variant_get_fixed_array(bytes, &largo, 1));
  return datos ? std::string_view(datos, largo) : std::string_view();
}

// A message's body: its JSON with the texts that travelled aside put back in their members.
// Null when any part is not what the page's side sends.
Json cuerpo(GVariant* p) {
  if (p && g_variant_is_of_type(p, G_VARIANT_TYPE_BYTESTRING))
    return leeJson(vista(p)).value_or(nullptr);
  if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE(tovel::kTipoMensaje))) return nullptr;
  Variante json(g_variant_get_child_value(p, 0)), aparte(g_variant_get_child_value(p, 1));
  std::optional<Json> c = leeJson(vista(json.get()));
  const gsize n = g_variant_n_children(aparte.get());
  if (!c || n % 2 || (n && !c->is_object())) return nullptr;
  for (gsize i = 0; i < n; i += 2) {
    Variante nombre(g_variant_get_child_value(aparte.get(), i));
    Variante texto(g_variant_get_child_value(aparte.get(), i + 1));
    const std::string_view k = vista(nombre.get()), t = vista(texto.get());
    if (!esUtf8(k) || !esUtf8(t)) return nullptr;
    auto it = c->find(k);
    if (it == c->end() || !it->is_null()) return nullptr;
    *it = conHolgura(t);  // a data document among them is checked in place
  }
  return std::move(*c);
}

void contesta(WebKitUserMessage* mensaje, Resultado resultado) {
  const bool bien = !resultado.error;
  std::string texto;
  GVariantBuilder aparte;
  g_variant_builder_init(&aparte, G_VARIANT_TYPE("aay"));
  if (resultado.error) {
    texto = std::move(*resultado.error);
  } else if (resultado.valor) {
    Json& valor = *resultado.valor;
    if (valor.is_object()) {
      for (auto it = valor.begin(); it != valor.end(); ++it) {
        if (!it->is_string()) continue;
        auto& t = it->get_ref<std::string&>();
        if (t.size() < tovel::kAparteDesde || !esUtf8(t)) continue;
        g_variant_builder_add_value(&aparte, bytesVariante(it.key()));
        g_variant_builder_add_value(&aparte, bytesVariante(std::move(t)));
        *it = nullptr;
      }
      for (auto& [nombre, prestado] : resultado.aparte) {
        if (prestado->size() < tovel::kAparteDesde || !esUtf8(*prestado)) {
          valor[nombre] = *prestado;
          continue;
        }
        g_variant_builder_add_value(&aparte, bytesVariante(nombre));
        g_variant_builder_add_value(&aparte, bytesVariante(prestado));
      }
    }
    texto = valor.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  GVariant* p = g_variant_new("(b@ay@aay)", bien, bytesVariante(std::move(texto)),
                              g_variant_builder_end(&aparte));
  webkit_user_message_send_reply(mensaje, webkit_user_message_new(tovel::kNombre, p));
}

}  // namespace

Puente::Puente(WebKitWebView* web, const Despacho& despacho) : web_(web), despacho_(despacho) {
  senal_ = g_signal_connect(web_, "user-message-received", G_CALLBACK(&Puente::recibido), this);
}

Puente::~Puente() { g_signal_handler_disconnect(web_, senal_); }

gboolean Puente::recibido(WebKitWebView*, WebKitUserMessage* mensaje, gpointer yo) {
  auto* puente = static_cast<Puente*>(yo);
  if (std::string_view(webkit_user_message_get_name(mensaje)) != tovel::kNombre) return FALSE;

  Mensaje m;
  m.principal = true;
  m.cuerpo = cuerpo(webkit_user_message_get_parameters(mensaje));

  // Kept alive until answered; a reply may come long after this returns.
  std::shared_ptr<WebKitUserMessage> guardado(WEBKIT_USER_MESSAGE(g_object_ref(mensaje)),
                                              g_object_unref);
  puente->despacho_.recibe(
      std::move(m), Respuesta([guardado](Resultado r) { contesta(guardado.get(), std::move(r)); }));
  return TRUE;
}

const char* carpetaExtension() {
  static const std::string carpeta = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path programa = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      fs::path instalada = programa.parent_path() / ".." / ORVESTA_EXTENSION_INSTALADA;
      if (fs::is_directory(instalada, ec)) return instalada.lexically_normal().string();
    }
    return std::string(ORVESTA_EXTENSION_BUILD);
  }();
  return carpeta.c_str();
}

}  // namespace orvesta
