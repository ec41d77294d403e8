#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace orvesta {

// What encarga returns: the job's result, and a wait for the job when it is dropped, so that
// nothing the job refers to can go away while it runs.
template <class T>
class Encargo {
 public:
  explicit Encargo(std::future<T> futuro) : futuro_(std::move(futuro)) {}
  Encargo(Encargo&&) noexcept = default;
  Encargo& operator=(Encargo&&) = delete;
  ~Encargo() {
    if (futuro_.valid()) futuro_.wait();
  }
  // The result, or the exception the job threw.
  T toma() { return futuro_.get(); }

 private:
  std::future<T> futuro_;
};

// One thread of its own that runs the jobs given to it, one after another in the order given.
// Destroying it waits for the jobs already given.
class Obrero {
 public:
  Obrero();
  ~Obrero();
  Obrero(const Obrero&) = delete;
  Obrero& operator=(const Obrero&) = delete;

  template <class F>
  Encargo<std::invoke_result_t<F>> encarga(F trabajo) {
    auto tarea =
        std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(trabajo));
    Encargo<std::invoke_result_t<F>> encargo(tarea->get_future());
    deja([tarea] { (*tarea)(); });
    return encargo;
  }

  // A job that nobody waits for.
  void deja(std::function<void()> trabajo);

  // Runs `trabajo` here, then comes back to the main loop (the default main context) with its
  // result for `alAcabar`. A completion still queued when the worker goes is dropped, never run.
  // `trabajo` must not throw: it has nobody to throw to.
  template <class F, class G>
  void encargaYVuelve(F trabajo, G alAcabar) {
    std::weak_ptr<int> testigo = testigo_;
    deja([trabajo = std::move(trabajo), alAcabar = std::move(alAcabar), testigo]() mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        trabajo();
        alPrincipal([alAcabar = std::move(alAcabar), testigo]() mutable {
          if (!testigo.expired()) alAcabar();
        });
      } else {
        alPrincipal([alAcabar = std::move(alAcabar), testigo, r = trabajo()]() mutable {
          if (!testigo.expired()) alAcabar(std::move(r));
        });
      }
    });
  }

  // Runs `f` on the main loop, queued behind what is already due there.
  static void alPrincipal(std::function<void()> f);

 private:
  void trabaja();

  std::mutex cerrojo_;
  std::condition_variable hay_;
  std::deque<std::function<void()>> cola_;
  bool fin_ = false;
  // Alive while the worker is; checked on the main loop only.
  std::shared_ptr<int> testigo_ = std::make_shared<int>(0);
  std::thread hilo_;
};

}  // namespace orvesta
