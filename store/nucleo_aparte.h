#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <glib.h>

#include "platform/glib/obrero.h"
#include "store/resumen.h"

namespace orvesta {

// The logic core away from the main loop. The day summary and the toggle run on a thread of
// their own, so a core that takes long, or never returns until its time limit, holds no window,
// panel or reply: whoever asks for the summary waits a frame at most. Used on the main loop.
class NucleoAparte {
 public:
  // What runs on the core's thread. Each part left empty is the real one: the data file read
  // afresh and the logic core called (orvesta::resumen, Datos::alterna).
  struct Calculo {
    std::function<std::optional<Resumen>()> resumen;
    std::function<void(std::string_view tipo, std::string_view id)> alterna;
  };

  // About one frame of the screen: longer than the core takes on a document of megabytes.
  static constexpr std::chrono::milliseconds kUnFotograma{20};

  explicit NucleoAparte(Calculo calculo = {}, std::chrono::milliseconds espera = kUnFotograma);
  ~NucleoAparte();
  NucleoAparte(const NucleoAparte&) = delete;
  NucleoAparte& operator=(const NucleoAparte&) = delete;

  // The day summary now: fresh from the data file when the core answers within the wait;
  // otherwise the core's last answer (none when that call failed), and the fresh one is handed
  // to `alLlegar` when it comes.
  std::optional<Resumen> resumen();

  // Told on the main loop of an answer that came after its askers had been served the last one.
  std::function<void(const std::optional<Resumen>&)> alLlegar;

  // Toggles an item ("tarea" or "crono") in the data file on the core's thread. Whatever fails
  // leaves the data as they were; the watcher tells of what changed.
  void alterna(std::string tipo, std::string id);

 private:
  void ronda();
  void entrega();

  Calculo calculo_;
  const std::chrono::milliseconds espera_;

  // Requests are numbered; an answer covers every request made before its round began.
  std::mutex cerrojo_;
  std::condition_variable hecha_;
  std::uint64_t pedidas_ = 0;    // requests so far
  std::uint64_t cubiertas_ = 0;  // requests the last answer covers
  std::uint64_t servida_ = 0;    // the newest request that was served an older answer, or 0
  bool rondaEnCola_ = false;
  std::optional<Resumen> respuesta_;

  // Made ready from the core's thread when an answer is news; dispatched on the main loop. Only
  // this source crosses threads: the answer itself goes under the lock above.
  struct QuitaFuente {
    void operator()(GSource* f) const;
  };
  std::unique_ptr<GSource, QuitaFuente> aviso_;
  Obrero obrero_;  // last: its jobs finish before the rest goes
};

}  // namespace orvesta
