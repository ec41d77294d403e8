#pragma once

#include <webkit2/webkit2.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace orvesta {

// One named string argument of a page function.
using Argumento = std::pair<const char*, std::string_view>;

// Calls a page function such as "externo(j)" in the main frame and the page's world. Its result
// and any exception are ignored.
void llamaPagina(WebKitWebView* web, const char* cuerpo, std::initializer_list<Argumento> args);

// The script that llamaPagina runs: each argument a constant of its name, written as a JSON
// string literal (valid UTF-8, odd bytes as U+FFFD), then `cuerpo`.
std::string guionPagina(const char* cuerpo, std::initializer_list<Argumento> args);

}  // namespace orvesta
