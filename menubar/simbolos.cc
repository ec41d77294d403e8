#include "menubar/simbolos.h"

#include <array>
#include <utility>

namespace orvesta {

namespace {

using Fila = std::pair<std::string_view, std::string_view>;

// Event categories of the page and the symbol each is drawn with.
constexpr std::array<Fila, 20> kSimbolos{{
    {"rodaje", "video"},      {"sesion", "camera"},
    {"edicion", "scissors"},  {"reunion", "bubble.left"},
    {"gym", "dumbbell"},      {"personal", "person"},
    {"apple", "calendar"},    {"micro", "music.mic"},
    {"nota", "music.note"},   {"mezcla", "slider.vertical.3"},
    {"maletin", "briefcase"}, {"reloj", "clock"},
    {"clientes", "person.2"}, {"lapiz", "pencil"},
    {"gota", "drop"},         {"libro", "book"},
    {"luna", "moon"},         {"movil", "iphone"},
    {"corazon", "heart"},     {"estrella", "star"},
}};

// Symbols as icon names of the freedesktop naming scheme, symbolic variants so the menu stays
// monochrome (themes fall back to the full-colour icon when they lack one).
constexpr std::array<Fila, 24> kIconos{{
    {"video", "camera-video-symbolic"},
    {"camera", "camera-photo-symbolic"},
    {"scissors", "edit-cut-symbolic"},
    {"bubble.left", "chat-message-new-symbolic"},
    {"dumbbell", "applications-games-symbolic"},
    {"person", "avatar-default-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"music.mic", "audio-input-microphone-symbolic"},
    {"music.note", "emblem-music-symbolic"},
    {"slider.vertical.3", "multimedia-volume-control-symbolic"},
    {"briefcase", "folder-documents-symbolic"},
    {"clock", "appointment-soon-symbolic"},
    {"person.2", "system-users-symbolic"},
    {"pencil", "document-edit-symbolic"},
    {"drop", "color-select-symbolic"},
    {"book", "accessories-dictionary-symbolic"},
    {"moon", "weather-clear-night-symbolic"},
    {"iphone", "phone-symbolic"},
    {"heart", "emblem-favorite-symbolic"},
    {"star", "starred-symbolic"},
    {"circle", "checkbox-symbolic"},
    {"square.and.pencil", "accessories-text-editor-symbolic"},
    {"stop.circle", "media-playback-stop-symbolic"},
    {"macwindow", "focus-windows-symbolic"},
}};

}  // namespace

std::string_view simbolo(std::string_view tipo) {
  for (const auto& [clave, nombre] : kSimbolos)
    if (clave == tipo) return nombre;
  return "star";
}

std::string_view icono(std::string_view simbolo) {
  for (const auto& [nombre, icono] : kIconos)
    if (nombre == simbolo) return icono;
  return {};
}

}  // namespace orvesta
