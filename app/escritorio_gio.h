#pragma once

#include "platform/escritorio.h"

namespace orvesta {

// The desktop's default handlers through GIO, enough for the commands on the user's files.
class EscritorioGio : public Escritorio {
 public:
  bool abre(const std::string& uri) override;
  bool abreCarpeta(const std::filesystem::path& carpeta) override;
  void muestra(const std::filesystem::path& archivo) override;
  bool abrePara(const std::string& tipo) override;
};

}  // namespace orvesta
