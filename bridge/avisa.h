#pragma once

#include <functional>
#include <string>

namespace orvesta {

// Tells the user, in the page's notice, what the desktop could not do: the commands that open
// things reply nothing (or have replied already), and a click that opens nothing must not be
// silent.
using Avisa = std::function<void(const std::string& texto)>;

}  // namespace orvesta
