#include "platform/settings/ajustes.h"

namespace orvesta {
namespace {
constexpr char kEsquema[] = "com.kavrel.Orvesta";
}

Objeto<GSettings> ajustes() {
  GSettingsSchemaSource* sistema = g_settings_schema_source_get_default();
  if (sistema) {
    if (GSettingsSchema* s = g_settings_schema_source_lookup(sistema, kEsquema, TRUE)) {
      g_settings_schema_unref(s);
      return toma(g_settings_new(kEsquema));
    }
  }
  GSettingsSchemaSource* construidos =
      g_settings_schema_source_new_from_directory(ORVESTA_ESQUEMAS_BUILD, sistema, FALSE, nullptr);
  if (!construidos) return nullptr;
  GSettingsSchema* s = g_settings_schema_source_lookup(construidos, kEsquema, FALSE);
  g_settings_schema_source_unref(construidos);
  if (!s) return nullptr;
  GSettings* a = g_settings_new_full(s, nullptr, nullptr);
  g_settings_schema_unref(s);
  return toma(a);
}

}  // namespace orvesta
