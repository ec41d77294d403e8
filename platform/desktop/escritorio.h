#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvesta {

// The desktop's default handlers, as the commands see them.
class Escritorio {
 public:
  virtual ~Escritorio() = default;
  // Opens a URI with its default handler (a browser, a mail program); false when none took it.
  virtual bool abre(const std::string& uri) = 0;
  // Opens a folder in the file manager.
  virtual bool abreCarpeta(const std::filesystem::path& carpeta) = 0;
  // Shows a file selected in the file manager, else opens the folder that holds it. When
  // neither can be done, `sinMostrar` is called (at once, or when the file manager answers).
  virtual void muestra(const std::filesystem::path& archivo,
                       std::function<void()> sinMostrar = {}) = 0;
  // Starts the default application for a content type ("text/calendar"); false when none.
  virtual bool abrePara(const std::string& tipo) = 0;
};

}  // namespace orvesta
