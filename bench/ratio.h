#pragma once

#include <string>

// Benchmarks come in pairs named "<par>/base" and "<par>/orvesta", run in the same process;
// the main prints orvesta's time over the base's for every pair that has a goal.
namespace orvesta::bench {

// Registers the goal of a pair: orvesta's time may be at most `maximo` times the base's.
bool meta(const std::string& par, double maximo);

// True when the run was asked to be short (--rapido): benchmarks use smaller inputs.
bool rapido();

}  // namespace orvesta::bench
