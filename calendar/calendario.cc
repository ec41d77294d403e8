#include "calendar/calendario.h"

#include <glib.h>

#include <system_error>
#include <unordered_map>

#include "calendar/dias.h"
#include "calendar/direccion.h"
#include "calendar/espejo.h"
#include "calendar/ical.h"
#include "platform/formats/json.h"
#include "store/datos.h"
#include "store/nucleo.h"
#include "store/registro.h"

namespace orvesta {
namespace {

constexpr char kAjuste[] = "calendario";
constexpr char kAjusteId[] = "calendario-id";
constexpr char kTitulo[] = "Orvesta";
constexpr char kTituloViejo[] = "Tovel";
// The window of our copies, in whole local days around today's start.
constexpr int kMiosAntes = 7;
constexpr int kMiosDespues = 200;

void anota(const std::string& error) { registro::escribe("Orvesta calendario: " + error); }

bool contieneICloud(const std::string& titulo) {
  Propio<> bajo(g_utf8_strdown(titulo.c_str(), -1));
  return std::string_view(bajo.get()).find("icloud") != std::string_view::npos;
}

struct Ventana {
  fecha::Instante desde, hasta;
};

Ventana ventanaDeMios() {
  const auto hoy = dias::inicio(std::chrono::system_clock::now());
  return {dias::suma(hoy, -kMiosAntes), dias::suma(hoy, kMiosDespues)};
}

// What the store's window query would find, so that a copy made now is found by the next run.
bool enVentana(const Ventana& v, fecha::Instante inicio, fecha::Instante fin) {
  return inicio < v.hasta && (fin > v.desde || inicio >= v.desde);
}

bool igual(const Cita& c, const std::string& t, fecha::Instante inicio, fecha::Instante fin,
           const std::string& lugar, const std::optional<std::string>& regla) {
  return c.titulo && *c.titulo == t && c.inicio && *c.inicio == inicio && c.fin && *c.fin == fin &&
         c.lugar.value_or("") == lugar && c.regla == regla;
}

}  // namespace

Calendario::Calendario(std::unique_ptr<Tienda> almacen, Objeto<GSettings> d)
    : almacen_(std::move(almacen)), d_(std::move(d)) {}

Calendario::~Calendario() = default;

bool Calendario::ajuste() const {
  std::lock_guard<std::mutex> l(cerrojo_);
  return d_ ? g_settings_get_boolean(d_.get(), kAjuste) : calendario_;
}

void Calendario::ponAjuste(bool si) {
  std::lock_guard<std::mutex> l(cerrojo_);
  if (d_)
    g_settings_set_boolean(d_.get(), kAjuste, si);
  else
    calendario_ = si;
}

std::string Calendario::id() const {
  std::lock_guard<std::mutex> l(cerrojo_);
  if (!d_) return calendarioId_;
  Propio<> v(g_settings_get_string(d_.get(), kAjusteId));
  return v.get();
}

void Calendario::ponId(const std::string& id) {
  std::lock_guard<std::mutex> l(cerrojo_);
  if (d_)
    g_settings_set_string(d_.get(), kAjusteId, id.c_str());
  else
    calendarioId_ = id;
}

bool Calendario::activo() const { return ajuste() && almacen_->accesoConocido(); }

void Calendario::arranca() {
  std::weak_ptr<int> vivo = vivo_;
  almacen_->alCambiar([this, vivo] {
    if (!vivo.expired()) lee();
  });
  if (!ajuste()) return;
  // Access withdrawn since it was granted: the mirror becomes empty.
  cola_.encargaYVuelve([this] { return almacen_->acceso(); },
                       [this](bool hay) {
                         if (!hay) alCambiar("[]");
                       });
}

void Calendario::conecta(bool si, std::function<void(std::optional<std::string>)> respuesta) {
  if (!si) {
    ponAjuste(false);
    cola_.encargaYVuelve([this] { quitaCopias(); },
                         [this, respuesta = std::move(respuesta)] {
                           alCambiar("[]");
                           respuesta(std::nullopt);
                         });
    return;
  }
  cola_.encargaYVuelve([this] { return almacen_->acceso(); },
                       [this, respuesta = std::move(respuesta)](bool concedido) {
                         ponAjuste(concedido);
                         if (!concedido) {
                           respuesta(kSinPermiso);
                           return;
                         }
                         cola_.deja([this] { almacen_->reinicia(); });
                         lee();
                         copia();
                         respuesta(std::nullopt);
                       });
}

void Calendario::quitaCopias() {
  if (!almacen_->acceso()) return;
  const auto c = mio(false);
  if (!c) return;
  const auto mios = losMios(*c);
  if (!mios) return;
  for (const Cita& e : *mios) almacen_->quita(e);  // a failed removal changes nothing
  almacen_->confirma();
}

void Calendario::lee() {
  if (!ajuste()) return;
  cola_.encargaYVuelve(
      [this]() -> std::optional<std::string> {
        if (!almacen_->acceso()) return std::nullopt;
        const auto hoy = dias::inicio(std::chrono::system_clock::now());
        const auto desde = dias::suma(hoy, -espejo::kAntes);
        const auto hasta = dias::suma(hoy, espejo::kDespues);
        const auto citas = almacen_->citas(desde, hasta, nullptr);
        if (!citas) return std::nullopt;  // the previous mirror stays
        return espejo::texto(*citas, desde);
      },
      [this](std::optional<std::string> texto) {
        if (texto) alCambiar(*texto);
      });
}

void Calendario::copia() {
  if (!ajuste()) return;
  // The file is read and the logic core asked on the bridge's thread: a core that takes long
  // holds no window. Each run reads the file as it is when its turn comes.
  cola_.deja([this] {
    std::string datos;
    try {
      datos = Datos::lee();
    } catch (const std::system_error&) {
      return;
    }
    const auto respuesta = Datos::paraApple(datos, std::chrono::system_clock::now());
    if (!respuesta) return;
    const auto lista = decodifica(*respuesta);
    if (lista && almacen_->acceso()) alinea(*lista);
  });
}

std::optional<std::vector<Calendario::Suyo>> Calendario::decodifica(std::string_view texto) {
  const auto json = leeJson(texto);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<Suyo> lista;
  lista.reserve(json->size());
  for (const Json& e : *json) {
    if (!e.is_object()) return std::nullopt;
    Suyo s;
    for (auto [clave, campo] : {std::pair{"id", &s.id},
                                {"t", &s.t},
                                {"fecha", &s.fecha},
                                {"ini", &s.ini},
                                {"fin", &s.fin},
                                {"lugar", &s.lugar}}) {
      const auto v = e.find(clave);
      if (v == e.end() || !v->is_string()) return std::nullopt;
      *campo = v->get<std::string>();
    }
    if (const auto r = e.find("repite"); r != e.end() && r->is_string())
      s.repite = r->get<std::string>();
    lista.push_back(std::move(s));
  }
  return lista;
}

std::optional<Coleccion> Calendario::mio(bool crear) {
  const std::string guardado = id();
  if (!guardado.empty()) {
    if (auto c = almacen_->coleccion(guardado)) {
      if (c->titulo == kTituloViejo && !almacen_->renombra(c->id, kTitulo)) c->titulo = kTitulo;
      return c;
    }
  }
  if (!crear) return std::nullopt;

  const std::vector<Cuenta> cuentas = almacen_->cuentas();
  std::optional<std::string> cuenta;
  for (const Cuenta& c : cuentas)
    if (c.clase == Cuenta::Clase::caldav && contieneICloud(c.titulo)) {
      cuenta = c.id;
      break;
    }
  if (!cuenta) cuenta = almacen_->cuentaPorOmision();
  if (!cuenta)
    for (const Cuenta& c : cuentas)
      if (c.clase == Cuenta::Clase::local) {
        cuenta = c.id;
        break;
      }
  if (!cuenta) return std::nullopt;

  auto hecho = almacen_->crea(kTitulo, *cuenta, kColor);
  if (auto* error = std::get_if<std::string>(&hecho)) {
    anota(*error);
    return std::nullopt;
  }
  Coleccion c = std::get<Coleccion>(std::move(hecho));
  ponId(c.id);
  return c;
}

std::optional<std::vector<Cita>> Calendario::losMios(const Coleccion& c) {
  const Ventana v = ventanaDeMios();
  auto citas = almacen_->citas(v.desde, v.hasta, &c.id);
  if (!citas) return std::nullopt;
  std::vector<Cita> mios;
  for (Cita& e : *citas)
    if (direccion::esCopia(e.url)) mios.push_back(std::move(e));
  return mios;
}

void Calendario::alinea(const std::vector<Suyo>& lista) {
  const auto c = mio(!lista.empty());
  if (!c) return;

  // Without the copies there is nothing to match: every item would be copied once more.
  auto mios = losMios(*c);
  if (!mios) return;
  std::unordered_map<std::string, Cita> indice;
  int cambios = 0;
  for (Cita& e : *mios) {
    const std::string url = *e.url;
    if (indice.contains(url)) {
      almacen_->quita(e);  // a duplicate; a failed removal still counts
      ++cambios;
    } else {
      indice.emplace(url, std::move(e));
    }
  }

  const Ventana v = ventanaDeMios();
  for (const Suyo& s : lista) {
    const auto inicio = dias::lee(s.fecha + " " + s.ini);
    const auto fin = dias::lee(s.fecha + " " + s.fin);
    if (!inicio || !fin) continue;
    // A repeating item is one event with its rule, found again by its occurrences.
    std::optional<std::string> regla;
    if (!s.repite.empty()) {
      regla = ical::regla(s.repite);
      if (!regla) continue;
    }
    // Outside the window its copy could never be found again: each run would add another.
    if (!regla && !enVentana(v, *inicio, *fin)) continue;
    const auto url = direccion::deSuyo(s.id);
    if (!url) continue;
    Cita e;
    if (auto hay = indice.extract(*url)) {
      if (igual(hay.mapped(), s.t, *inicio, *fin, s.lugar, regla)) continue;
      e = std::move(hay.mapped());
    } else {
      e.coleccion = c->id;
      e.url = *url;
    }
    e.titulo = s.t;
    e.inicio = *inicio;
    e.fin = *fin;
    e.lugar = s.lugar.empty() ? std::nullopt : std::optional(s.lugar);
    e.todoDia = false;
    e.regla = regla;
    if (auto error = almacen_->guarda(e))
      anota(*error);
    else
      ++cambios;
  }

  for (const auto& [url, e] : indice) {
    almacen_->quita(e);
    ++cambios;
  }

  if (cambios == 0) return;
  if (auto error = almacen_->confirma()) {
    anota(*error);
    almacen_->reinicia();
  }
}

}  // namespace orvesta
