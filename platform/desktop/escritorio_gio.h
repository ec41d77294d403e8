#pragma once

#include <filesystem>
#include <string>

#include "platform/desktop/escritorio.h"
#include "platform/glib/llamada.h"

namespace orvesta {

// The desktop's default handlers through GIO (the OpenURI portal inside a sandbox). Revealing
// asks the file manager over the session bus (org.freedesktop.FileManager1.ShowItems), looked
// up anew each time, and opens the holding folder when none answers.
class EscritorioGio final : public Escritorio {
 public:
  bool abre(const std::string& uri) override;
  bool abreCarpeta(const std::filesystem::path& carpeta) override;
  void muestra(const std::filesystem::path& archivo, std::function<void()> sinMostrar) override;
  bool abrePara(const std::string& tipo) override;

 private:
  Llamada llamada_;
};

}  // namespace orvesta
