#include "store/registro.h"

#include <glib.h>

namespace orvesta::registro {

void escribe(const std::string& linea) {
  g_log_structured("Orvesta", G_LOG_LEVEL_MESSAGE, "MESSAGE", "%s", linea.c_str());
}

}  // namespace orvesta::registro
