#pragma once

#include <webkit2/webkit2.h>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace orvesta {

// One named string argument of a page function.
using Argumento = std::pair<const char*, std::string_view>;

// Calls a page function such as "externo(j)" in the main frame and the page's world, the
// arguments handed over as named values (never pasted into the script). Its result and any
// exception are ignored.
void llamaPagina(WebKitWebView* web, const char* cuerpo, std::initializer_list<Argumento> args);

// The named arguments as the page receives them: a floating dictionary of strings, every one
// valid UTF-8 (odd bytes as U+FFFD).
GVariant* argumentosPagina(std::initializer_list<Argumento> args);

}  // namespace orvesta
