// The page's side of the bridge. WebKitGTK's own script message reply says nothing about the
// frame that posted, so the bridge is defined here instead: in the main frame's page world,
// window.webkit.messageHandlers.tovel.postMessage(body) serialises the body and sends it to the
// host, whose reply settles the returned promise. In every other frame the same call is
// refused without sending anything.
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>

#include <string>

#include "bridge/extension/acceso.h"
#include "bridge/extension/protocolo.h"

namespace {

WebKitWebExtension* extension = nullptr;
std::string carpetaWeb;  // empty: no folder was given, every file may be read

// Builds the handler object. `enviar(texto, fin)` is the native sender; it stays inside the
// closure, out of the page's reach. What the page may replace later (JSON, Promise, Error)
// is taken now, before any page script runs.
constexpr char kDefine[] = R"js(
(function (enviar, enviarAparte, principal, desde) {
  'use strict';
  const P = Promise, E = Error, aTexto = JSON.stringify, leer = JSON.parse;
  const claves = Object.keys, copia = Object.assign, nuevo = Object.create, esLista = Array.isArray;
  // A text with a lone half of a surrogate pair has no UTF-8 form: that half becomes U+FFFD,
  // as on any way into UTF-8, instead of the whole message being lost.
  const bien = String.prototype.toWellFormed;
  const sana = bien ? Function.prototype.call.bind(bien) : null;
  const sanea = sana ? function (k, v) { return typeof v === 'string' ? sana(v) : v; } : undefined;
  const entera = String.prototype.isWellFormed ?
      Function.prototype.call.bind(String.prototype.isWellFormed) : null;
  // Long texts of the body's own members travel beside the JSON, unescaped, as
  // [member, text, member, text, ...]; in the JSON those members are null. A text with a lone
  // surrogate half stays in the JSON, where it is made whole as above.
  function separa(cuerpo, aparte) {
    if (!entera || cuerpo === null || typeof cuerpo !== 'object' || esLista(cuerpo) ||
        typeof cuerpo.toJSON === 'function')
      return cuerpo;
    const ks = claves(cuerpo);
    let resto = null;
    for (let i = 0; i < ks.length; i++) {
      const v = cuerpo[ks[i]];
      if (typeof v !== 'string' || v.length < desde || !entera(v)) continue;
      if (!resto) resto = copia(nuevo(null), cuerpo);  // no __proto__ setter on the way
      resto[ks[i]] = null;
      aparte[aparte.length] = ks[i];
      aparte[aparte.length] = v;
    }
    return resto || cuerpo;
  }
  function postMessage(cuerpo) {
    return new P(function (resuelve, rechaza) {
      if (!principal) return rechaza(new E('solo la ventana'));
      const aparte = [];
      let texto;
      try { texto = aTexto(separa(cuerpo, aparte), sanea); } catch (e) { texto = undefined; }
      const fin = function (bien, t, aparte) {
        if (!bien) return rechaza(new E(t));
        if (t === '') return resuelve(undefined);
        let v;
        try { v = leer(t); } catch (e) { return rechaza(new E('respuesta rara')); }
        // Long texts travel beside the JSON, unescaped: [member, text, member, text, ...].
        for (let i = 0; i + 1 < aparte.length; i += 2) v[aparte[i]] = aparte[i + 1];
        resuelve(v);
      };
      // What JSON cannot carry goes as an empty text, which the host answers as malformed.
      if (typeof texto !== 'string') return enviar('', fin);
      if (aparte.length) return enviarAparte(texto, aparte, fin);
      enviar(texto, fin);
    });
  }
  const tovel = Object.freeze({ postMessage: postMessage });
  const webkit = Object.freeze({ messageHandlers: Object.freeze({ tovel: tovel }) });
  Object.defineProperty(window, 'webkit',
                        { value: webkit, configurable: false, enumerable: false, writable: false });
})
)js";

struct Envio {
  JSCValue* fin;
};

JSCValue* texto(JSCContext* ctx, GVariant* bytes) {
  GBytes* b = g_variant_get_data_as_bytes(bytes);
  JSCValue* t = jsc_value_new_string_from_bytes(ctx, b);
  g_bytes_unref(b);
  return t;
}

// Settles the promise: fin(bien, texto, aparte). `cuerpo` is the reply's "(bayaay)", or none.
void termina(Envio* envio, GVariant* cuerpo) {
  JSCContext* ctx = jsc_value_get_context(envio->fin);
  JSCValue* bien = nullptr;
  JSCValue* t = nullptr;
  JSCValue* aparte = jsc_value_new_array(ctx, G_TYPE_NONE);
  if (cuerpo) {
    GVariant* b = g_variant_get_child_value(cuerpo, 0);
    GVariant* datos = g_variant_get_child_value(cuerpo, 1);
    GVariant* lista = g_variant_get_child_value(cuerpo, 2);
    bien = jsc_value_new_boolean(ctx, g_variant_get_boolean(b));
    t = texto(ctx, datos);
    const gsize n = g_variant_n_children(lista);
    for (gsize i = 0; i < n; ++i) {
      GVariant* hijo = g_variant_get_child_value(lista, i);
      JSCValue* h = texto(ctx, hijo);
      jsc_value_object_set_property_at_index(aparte, static_cast<guint>(i), h);
      g_object_unref(h);
      g_variant_unref(hijo);
    }
    g_variant_unref(lista);
    g_variant_unref(datos);
    g_variant_unref(b);
  } else {
    bien = jsc_value_new_boolean(ctx, FALSE);
    t = jsc_value_new_string(ctx, orvesta::tovel::kSinRespuesta);
  }
  JSCValue* r = jsc_value_function_call(envio->fin, JSC_TYPE_VALUE, bien, JSC_TYPE_VALUE, t,
                                        JSC_TYPE_VALUE, aparte, G_TYPE_NONE);
  if (r) g_object_unref(r);
  g_object_unref(aparte);
  g_object_unref(t);
  g_object_unref(bien);
  g_object_unref(envio->fin);
  delete envio;
}

void respondido(GObject* fuente, GAsyncResult* resultado, gpointer datos) {
  auto* envio = static_cast<Envio*>(datos);
  GError* error = nullptr;
  WebKitUserMessage* respuesta =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(fuente), resultado, &error);
  g_clear_error(&error);
  // No answer at all (the host went away) or a strange one: the promise still settles.
  GVariant* p = respuesta ? webkit_user_message_get_parameters(respuesta) : nullptr;
  const bool valida = p && g_variant_is_of_type(p, G_VARIANT_TYPE(orvesta::tovel::kTipoRespuesta));
  termina(envio, valida ? p : nullptr);
  if (respuesta) g_object_unref(respuesta);
}

// The native sender, called by postMessage in the main frame only.
void enviar(const char* texto, JSCValue* fin, gpointer datos) {
  const auto id = *static_cast<guint64*>(datos);
  if (!jsc_value_is_function(fin)) return;
  WebKitWebPage* pagina = webkit_web_extension_get_page(extension, id);
  auto* envio = new Envio{JSC_VALUE(g_object_ref(fin))};
  if (!pagina) return termina(envio, nullptr);
  GVariant* cuerpo =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, texto, texto ? strlen(texto) : 0, 1);
  WebKitUserMessage* mensaje = webkit_user_message_new(orvesta::tovel::kNombre, cuerpo);
  webkit_web_page_send_message_to_view(pagina, mensaje, nullptr, respondido, envio);
}

// A JavaScript text as UTF-8 bytes, held by a GVariant without another copy.
GVariant* bytes(JSCValue* texto) {
  GBytes* b = jsc_value_to_string_as_bytes(texto);
  GVariant* v = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, b, TRUE);
  g_bytes_unref(b);
  return v;
}

// The sender of a body with long texts set aside: enviarAparte(texto, aparte, fin), `aparte`
// being [member, text, ...].
void enviarAparte(JSCValue* texto, JSCValue* aparte, JSCValue* fin, gpointer datos) {
  const auto id = *static_cast<guint64*>(datos);
  if (!jsc_value_is_function(fin) || !jsc_value_is_string(texto) || !jsc_value_is_array(aparte))
    return;
  WebKitWebPage* pagina = webkit_web_extension_get_page(extension, id);
  auto* envio = new Envio{JSC_VALUE(g_object_ref(fin))};
  if (!pagina) return termina(envio, nullptr);
  GVariantBuilder lista;
  g_variant_builder_init(&lista, G_VARIANT_TYPE("aay"));
  for (guint i = 0;; ++i) {
    JSCValue* t = jsc_value_object_get_property_at_index(aparte, i);
    const bool hay = jsc_value_is_string(t);
    if (hay) g_variant_builder_add_value(&lista, bytes(t));
    g_object_unref(t);
    if (!hay) break;
  }
  GVariant* cuerpo = g_variant_new("(@ay@aay)", bytes(texto), g_variant_builder_end(&lista));
  WebKitUserMessage* mensaje = webkit_user_message_new(orvesta::tovel::kNombre, cuerpo);
  webkit_web_page_send_message_to_view(pagina, mensaje, nullptr, respondido, envio);
}

void limpia(JSCContext* ctx) {
  if (JSCException* e = jsc_context_get_exception(ctx)) {
    g_warning("tovel: %s", jsc_exception_get_message(e));
    jsc_context_clear_exception(ctx);
  }
}

void ventanaLimpia(WebKitScriptWorld* mundo, WebKitWebPage* pagina, WebKitFrame* marco, gpointer) {
  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(marco, mundo);
  if (!ctx) return;
  const bool principal = webkit_frame_is_main_frame(marco);
  JSCValue* define = jsc_context_evaluate(ctx, kDefine, -1);
  const guint64 id = webkit_web_page_get_id(pagina);
  const auto suelta = [](gpointer p) { delete static_cast<guint64*>(p); };
  JSCValue* envia = jsc_value_new_function(ctx, "enviar", G_CALLBACK(enviar), new guint64(id),
                                           suelta, G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
  JSCValue* enviaAparte =
      jsc_value_new_function(ctx, "enviarAparte", G_CALLBACK(enviarAparte), new guint64(id), suelta,
                             G_TYPE_NONE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  JSCValue* esPrincipal = jsc_value_new_boolean(ctx, principal);
  JSCValue* desde = jsc_value_new_number(ctx, double(orvesta::tovel::kAparteDesde));
  if (define && jsc_value_is_function(define)) {
    JSCValue* r =
        jsc_value_function_call(define, JSC_TYPE_VALUE, envia, JSC_TYPE_VALUE, enviaAparte,
                                JSC_TYPE_VALUE, esPrincipal, JSC_TYPE_VALUE, desde, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }
  limpia(ctx);
  g_object_unref(desde);
  g_object_unref(esPrincipal);
  g_object_unref(enviaAparte);
  g_object_unref(envia);
  if (define) g_object_unref(define);
  g_object_unref(ctx);
}

// The page reads local files from its own folder only; a file anywhere else is not loaded,
// whether as a page, a frame, a script or an image.
gboolean antesDePedir(WebKitWebPage*, WebKitURIRequest* peticion, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(peticion);
  return uri && !orvesta::tovel::puedeLeer(uri, carpetaWeb);
}

void paginaCreada(WebKitWebExtension*, WebKitWebPage* pagina, gpointer) {
  g_signal_connect(pagina, "send-request", G_CALLBACK(antesDePedir), nullptr);
}

}  // namespace

// `datos`: the page's folder, as bytes ("ay"), given by the host.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* ext, const GVariant* datos) {
  extension = ext;
  auto* v = const_cast<GVariant*>(datos);
  if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_BYTESTRING))
    carpetaWeb = orvesta::tovel::carpetaCanonica(g_variant_get_bytestring(v));
  g_signal_connect(ext, "page-created", G_CALLBACK(paginaCreada), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(ventanaLimpia), nullptr);
}
