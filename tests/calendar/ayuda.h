#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "calendar/tienda.h"

namespace orvesta::prueba {

// Runs the main loop until `hecho` holds or `plazo` passes; whether it held.
bool bombea(const std::function<bool()>& hecho,
            std::chrono::milliseconds plazo = std::chrono::seconds(10));

// A local time "yyyy-MM-dd HH:mm"; fails the test when it does not parse.
fecha::Instante en(const std::string& texto);
// Today's local start plus `dias` days and the time "HH:mm".
fecha::Instante hoyMas(int dias, const std::string& hora);
// "yyyy-MM-dd" of today plus `dias` days.
std::string diaDeHoyMas(int dias);

// Every "Orvesta" log line since the last vaciaRegistro(), in order.
std::vector<std::string> registro();
void vaciaRegistro();

}  // namespace orvesta::prueba
