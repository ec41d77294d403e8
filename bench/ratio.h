#pragma once

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

// Each goal compares Orvesta's operation with a baseline measured in the same run.
namespace orvesta::bench {

// Registers the goal of a comparison: Orvesta's time may be at most `maximo` times the base's.
bool meta(const std::string& nombre, double maximo);

// True when the run was asked to be short (--rapido): benchmarks use smaller inputs.
bool rapido();

// The body of a benchmark named after its goal: runs `base` and `orvesta` in turns, so both meet
// the same machine (disk flushes here vary tenfold from one moment to the next), and reports the
// median time of each and their ratio as counters.
void compara(benchmark::State& estado, const std::function<void()>& base,
             const std::function<void()>& orvesta);

// The same with an untimed step before each pair, for work that neither side should pay for.
void compara(benchmark::State& estado, const std::function<void()>& prepara,
             const std::function<void()>& base, const std::function<void()>& orvesta);

}  // namespace orvesta::bench
