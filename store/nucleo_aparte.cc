#include "store/nucleo_aparte.h"

#include <utility>

#include "store/nucleo.h"

namespace orvesta {

namespace {

// A source that is ready only when its ready time says so, and waits again once dispatched.
GSourceFuncs kAviso = {nullptr,
                       nullptr,
                       [](GSource* fuente, GSourceFunc llamada, gpointer dato) -> gboolean {
                         g_source_set_ready_time(fuente, -1);
                         return llamada(dato);
                       },
                       nullptr,
                       nullptr,
                       nullptr};

}  // namespace

void NucleoAparte::QuitaFuente::operator()(GSource* f) const {
  g_source_destroy(f);
  g_source_unref(f);
}

NucleoAparte::NucleoAparte(Calculo calculo, std::chrono::milliseconds espera)
    : calculo_(std::move(calculo)), espera_(espera) {
  if (!calculo_.resumen) calculo_.resumen = [] { return orvesta::resumen(); };
  if (!calculo_.alterna)
    calculo_.alterna = [](std::string_view tipo, std::string_view id) { Datos::alterna(tipo, id); };
  aviso_.reset(g_source_new(&kAviso, sizeof(GSource)));
  g_source_set_callback(
      aviso_.get(),
      +[](gpointer yo) -> gboolean {
        static_cast<NucleoAparte*>(yo)->entrega();
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
  g_source_attach(aviso_.get(), g_main_context_default());
}

NucleoAparte::~NucleoAparte() = default;

std::optional<Resumen> NucleoAparte::resumen() {
  std::unique_lock<std::mutex> l(cerrojo_);
  const std::uint64_t esta = ++pedidas_;
  // One round at a time waits in the queue: it reads the file when it begins, so it answers
  // every request made until then.
  if (!rondaEnCola_) {
    rondaEnCola_ = true;
    obrero_.deja([this] { ronda(); });
  }
  hecha_.wait_for(l, espera_, [&] { return cubiertas_ >= esta; });
  if (cubiertas_ < esta) servida_ = esta;  // the fresh answer goes to alLlegar
  return respuesta_;
}

void NucleoAparte::ronda() {
  std::uint64_t cubre = 0;
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    rondaEnCola_ = false;
    cubre = pedidas_;
  }
  std::optional<Resumen> r;
  try {
    r = calculo_.resumen();
  } catch (...) {
    // No summary, as when the core fails.
  }
  bool avisa = false;
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    respuesta_ = std::move(r);
    cubiertas_ = cubre;
    // Whoever was served an older answer meanwhile hears of this one.
    avisa = servida_ != 0 && servida_ <= cubre;
    if (avisa) servida_ = 0;
  }
  hecha_.notify_all();
  // Several answers before the main loop turns make one delivery, of the newest.
  if (avisa) g_source_set_ready_time(aviso_.get(), 0);
}

void NucleoAparte::entrega() {
  std::optional<Resumen> r;
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    r = respuesta_;
  }
  if (alLlegar) alLlegar(r);
}

void NucleoAparte::alterna(std::string tipo, std::string id) {
  obrero_.deja([this, tipo = std::move(tipo), id = std::move(id)] {
    try {
      calculo_.alterna(tipo, id);
    } catch (...) {
      // An unreadable or unwritable data file: the click has no effect.
    }
  });
}

}  // namespace orvesta
