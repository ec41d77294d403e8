#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 that writes its answers byte for byte, for answers no server
// library sends on purpose: a body shorter than its length, a chunked body without its end.
namespace orvesta::prueba {

class ServidorCrudo {
 public:
  struct Respuesta {
    std::string bytes;   // status line, headers and body, exactly as sent
    bool cierra = true;  // closes the connection once written; else keeps it open
  };

  // Answers the requests in order, from `guion`; past its end, the last answer again.
  explicit ServidorCrudo(std::vector<Respuesta> guion) : guion_(std::move(guion)) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(escucha_, 16) != 0 ||
        ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
      return;
    puerto_ = ntohs(a.sin_port);
    if (::pipe2(para_, O_CLOEXEC) != 0) return;
    hilo_ = std::thread([this] { atiende(); });
  }

  ~ServidorCrudo() {
    if (hilo_.joinable()) {
      char c = 0;
      (void)!::write(para_[1], &c, 1);
      hilo_.join();
    }
    for (int fd : {escucha_, para_[0], para_[1]})
      if (fd >= 0) ::close(fd);
  }
  ServidorCrudo(const ServidorCrudo&) = delete;
  ServidorCrudo& operator=(const ServidorCrudo&) = delete;

  std::string origen() const { return "http://127.0.0.1:" + std::to_string(puerto_); }
  int pedidos() const { return pedidos_; }

 private:
  // Whether `pendiente` begins with a whole request; if so it is taken off.
  static bool tomaPeticion(std::string& pendiente) {
    const auto fin = pendiente.find("\r\n\r\n");
    if (fin == std::string::npos) return false;
    std::string cabeza = pendiente.substr(0, fin);
    std::transform(cabeza.begin(), cabeza.end(), cabeza.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::size_t cuerpo = 0;
    if (auto p = cabeza.find("\r\ncontent-length:"); p != std::string::npos)
      cuerpo = std::strtoul(cabeza.c_str() + p + 17, nullptr, 10);
    if (pendiente.size() < fin + 4 + cuerpo) return false;
    pendiente.erase(0, fin + 4 + cuerpo);
    return true;
  }

  void atiende() {
    std::map<int, std::string> abiertas;  // connection to what it sent not yet answered
    for (;;) {
      std::vector<pollfd> fds = {{para_[0], POLLIN, 0}, {escucha_, POLLIN, 0}};
      for (const auto& [fd, _] : abiertas) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        const int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) abiertas[fd];
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const int fd = fds[i].fd;
        char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        bool cierra = n <= 0;
        if (n > 0) abiertas[fd].append(buf, std::size_t(n));
        while (!cierra && tomaPeticion(abiertas[fd])) {
          const Respuesta& r = guion_[std::min<std::size_t>(pedidos_, guion_.size() - 1)];
          ++pedidos_;
          for (std::size_t hecho = 0; hecho < r.bytes.size();) {
            const ssize_t w =
                ::send(fd, r.bytes.data() + hecho, r.bytes.size() - hecho, MSG_NOSIGNAL);
            if (w <= 0) break;
            hecho += std::size_t(w);
          }
          cierra = r.cierra;
        }
        if (cierra) {
          ::close(fd);
          abiertas.erase(fd);
        }
      }
    }
    for (const auto& [fd, _] : abiertas) ::close(fd);
  }

  std::vector<Respuesta> guion_;
  int escucha_ = -1;
  int para_[2] = {-1, -1};
  int puerto_ = 0;
  std::atomic<int> pedidos_{0};
  std::thread hilo_;
};

}  // namespace orvesta::prueba
