#include "app/escritorio_gio.h"

#include <gio/gio.h>

#include "platform/gobjeto.h"

namespace orvesta {

bool EscritorioGio::abre(const std::string& uri) {
  return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

bool EscritorioGio::abreCarpeta(const std::filesystem::path& carpeta) {
  Propio<> uri(g_filename_to_uri(carpeta.c_str(), nullptr, nullptr));
  return uri && abre(uri.get());
}

void EscritorioGio::muestra(const std::filesystem::path& archivo) {
  abreCarpeta(archivo.parent_path());
}

bool EscritorioGio::abrePara(const std::string& tipo) {
  Objeto<GAppInfo> app = toma(g_app_info_get_default_for_type(tipo.c_str(), FALSE));
  return app && g_app_info_launch(app.get(), nullptr, nullptr, nullptr);
}

}  // namespace orvesta
