#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

// The baselines the store's and the photos' benchmarks share: what any careful program does
// with a file, and nothing more.
namespace orvesta::bench {

// A plain read of the whole file.
std::string leeDesnudo(const std::filesystem::path& ruta);

// Replacing a file durably: temporary file, fsync, rename, fsync of the folder.
void escrituraDesnuda(const std::filesystem::path& destino, std::string_view bytes);

// The benchmark's size argument, a quarter of it in a short run.
std::size_t tamano(const benchmark::State& estado);

}  // namespace orvesta::bench
