// Runs a fuzz target over files, as libFuzzer would run them: every file in each folder given,
// or the files given themselves. A crash or a sanitizer report fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo);

namespace {

int corre(const std::filesystem::path& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "no se puede leer %s\n", archivo.c_str());
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int fallos = 0, casos = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path dado(argv[i]);
    std::error_code ec;
    if (fs::is_directory(dado, ec)) {
      std::vector<fs::path> archivos;
      for (const auto& e : fs::directory_iterator(dado))
        if (e.is_regular_file()) archivos.push_back(e.path());
      for (const auto& a : archivos) fallos += corre(a), ++casos;
    } else if (fs::exists(dado, ec)) {
      fallos += corre(dado), ++casos;
    }
  }
  // Also the empty input, which every target must take.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("%d casos\n", casos + 1);
  return fallos == 0 ? 0 : 1;
}
