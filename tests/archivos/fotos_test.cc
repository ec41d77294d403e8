/*
 * Drives the photo orders guardaFoto, foto and borraFoto through a Despacho, then looks at the
 * disk to see what they really did. The fixture registers the orders on a data folder inside a
 * temporary one, and its helpers send one order and return the answer. Two kinds of failure are
 * kept apart: a bad identifier is a rechazo, while bad data or a failed write is a normal value
 * with "ok" false and an error text. After a refusal the tests usually check that older photos,
 * link targets and folder contents are unchanged.
 */
#include "bridge/foto_ordenes.h"

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/formats/base64.h"
#include "tests/archivos/comun.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
namespace fs = std::filesystem;
using prueba::pide;
using prueba::rechazo;
using prueba::valor;

// A photo that is found comes back behind this prefix whatever its bytes are, so even a stored PNG
// is read as image/jpeg.
const std::string kPrefijo = "data:image/jpeg;base64,";

// A fixed seed gives the same bytes on each run. Each 32-bit draw is cut to its low byte, so zeros
// and bytes above 127 can turn up as they do in real images.
std::string alAzar(std::size_t n, unsigned semilla) {
  std::mt19937 azar(semilla);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(azar());
  return s;
}

std::string en64(std::string_view bytes) {
  std::string s;
  base64::codifica(bytes, s);
  return s;
}

// tmp is declared before d, so it exists when the constructor body passes datos() on, and it
// outlives the dispatcher. The constructor creates no folder itself, which lets tests check that a
// refused order leaves the disk empty.
class Fotos : public ::testing::Test {
 protected:
  Fotos() { ponOrdenesDeFotos(d, datos()); }
  fs::path datos() const { return tmp.ruta() / "Orvesta"; }
  fs::path fotos() const { return datos() / "fotos"; }
  // The id and the data are taken as Json, not strings, so that tests can send numbers, nulls and
  // arrays through the same path.
  Resultado guarda(const Json& id, const Json& data) {
    return pide(d, {{"que", "guardaFoto"}, {"id", id}, {"data", data}});
  }
  Resultado lee(const Json& id) { return pide(d, {{"que", "foto"}, {"id", id}}); }
  Resultado borra(const Json& id) { return pide(d, {{"que", "borraFoto"}, {"id", id}}); }

  prueba::CarpetaTemporal tmp;
  Despacho d;
};

const Resultado kBien = valor({{"ok", true}});
const Resultado kNoValida = valor({{"ok", false}, {"error", "imagen no válida"}});

// A letter or digit outside ASCII is refused like a slash or a dot. The explicit length in the
// "a\0b" case keeps the zero byte inside the string; without it the id would be the valid "a".
TEST_F(Fotos, IdentificadorQueNoEsSoloLetrasYCifrasASCII) {
  const Json ids[] = {"a-b",
                      "a_b",
                      "..",
                      "a/b",
                      "../x",
                      "a b",
                      "\xc3\xa9",      // é
                      "e\xcc\x81",     // e + acute
                      "\xd9\xa1",      // Arabic-Indic 1
                      "\xef\xbc\x91",  // fullwidth 1
                      "",
                      "a.jpg",
                      "a\n",
                      std::string("a\0b", 3),
                      7,
                      nullptr,
                      Json::array()};
  for (const Json& id : ids) {
    // The data is valid base64, so the refusal can come only from the identifier.
    EXPECT_EQ(guarda(id, en64("hola")), rechazo("foto sin nombre")) << id;
    EXPECT_EQ(lee(id), rechazo("foto sin nombre")) << id;
    EXPECT_EQ(borra(id), rechazo("foto sin nombre")) << id;
  }
  EXPECT_EQ(pide(d, {{"que", "foto"}}), rechazo("foto sin nombre"));
  // Not even the data folder may appear: the identifier has to be refused before anything is
  // created.
  EXPECT_FALSE(fs::exists(datos()));
  EXPECT_EQ(prueba::nombres(tmp.ruta()), std::vector<std::string>{});
}

TEST_F(Fotos, GuardaYDevuelveLosMismosBytes) {
  // Under a mask of 022 the usual modes would come out as 0755 for a folder and 0644 for a file,
  // so the 0700 and 0600 expected below have to be asked for by the code that creates them.
  const prueba::Mascara mascara(022);
  const std::string png = "\x89PNG\r\n\x1a\n" + alAzar(100, 1);
  // The text lengths choose the padding: "hola" has 4 bytes and encodes with two signs, "hola!"
  // has 5 and encodes with one. In the comma case the empty pieces at the end are skipped, so the
  // piece used is the last one that is not empty.
  struct Caso {
    const char* que;
    std::string data;
    std::string bytes;
  } casos[] = {
      {"bare base64", en64("hola"), "hola"},
      {"data URL", kPrefijo + en64("hola!"), "hola!"},
      {"PNG under a JPEG name", "data:image/png;base64," + en64(png), png},
      {"the last piece between commas", "a,b,,c," + en64("xy") + ",,", "xy"},
      {"one padding sign", en64("ab"), "ab"},
  };
  // The cases share one identifier, so from the second on each store also has to replace the photo
  // before it.
  for (const auto& c : casos) {
    EXPECT_EQ(guarda("Foto1", c.data), kBien) << c.que;
    EXPECT_EQ(prueba::leeArchivo(fotos() / "Foto1.jpg"), c.bytes) << c.que;
    EXPECT_EQ(lee("Foto1"), valor({{"data", kPrefijo + en64(c.bytes)}})) << c.que;
  }
  // Made on the first store; the data folder, made with it, stays private, and so do photos.
  struct stat st {};
  ASSERT_EQ(::stat(datos().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(prueba::permisos(fotos() / "Foto1.jpg"), 0600u);
}

// A good photo is stored first, and after each bad one it must still read "antes": data is checked
// before the old file is touched. With the prefix alone, the last piece that is not empty is
// "data:image/jpeg;base64", whose colon and semicolon are outside the alphabet. In "QR==" the R is
// 17, or 010001, so four bits 0001 are left over where strict base64 wants zeros.
TEST_F(Fotos, Base64QueNoEsElEstandar) {
  ASSERT_EQ(guarda("x", en64("antes")), kBien);
  const Json malos[] = {
      "",
      ",,,",
      kPrefijo,  // a data URL ending in a comma
      "data:image/jpeg;base64",
      "QUJD RA==",
      "QUJD\nRA==",
      "QUJDRA==\n",
      " QUJD",
      "QUJ",    // no padding
      "QUI",    // no padding
      "QUJDR",  // a lone character
      "QQ=",    // short padding
      "Q===",   // too much padding
      "====",   // padding only
      "QR==",   // bits after the last byte
      "QUI=QUJD",
      "=QUJ",
      "QU=D",
      "QUJD-_8=",  // the URL alphabet
      "QUJ\xc3\xa9",
      std::string("QUJ\0", 4),
      Json(),
      42,
  };
  for (const Json& data : malos) {
    EXPECT_EQ(guarda("x", data), kNoValida) << data;
    EXPECT_EQ(prueba::leeArchivo(fotos() / "x.jpg"), "antes") << data;
  }
  EXPECT_EQ(pide(d, {{"que", "guardaFoto"}, {"id", "x"}}), kNoValida);
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{"x.jpg"});
}

TEST_F(Fotos, VeinteMegasIdaYVuelta) {
  // 20u << 20 is 20,971,520 bytes, which become 27,962,028 characters of base64 before the prefix
  // is added.
  const std::string bytes = alAzar(20u << 20, 7);
  const std::string url = kPrefijo + en64(bytes);
  ASSERT_EQ(guarda("grande", url), kBien);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes of them, on
  // a failure.
  EXPECT_TRUE(prueba::leeArchivo(fotos() / "grande.jpg") == bytes);
  const Resultado r = lee("grande");
  ASSERT_TRUE(r.valor);
  EXPECT_TRUE((*r.valor)["data"] == url);
}

TEST_F(Fotos, LaSegundaVezQuedaLaSegunda) {
  ASSERT_EQ(guarda("a1", en64("primera")), kBien);
  ASSERT_EQ(guarda("a1", kPrefijo + en64("segunda")), kBien);
  EXPECT_EQ(lee("a1"), valor({{"data", kPrefijo + en64("segunda")}}));
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{"a1.jpg"});  // no temporaries
}

// A missing photo is not an error: reading gives empty data, and deleting gives the same empty
// object whether or not there was a file. Deleting twice is therefore harmless, and the other
// photo must survive it.
TEST_F(Fotos, LeerYBorrarLoQueNoEsta) {
  const Resultado vacio = valor({{"data", ""}});
  EXPECT_EQ(lee("nunca"), vacio);
  EXPECT_EQ(borra("nunca"), valor(Json::object()));
  ASSERT_EQ(guarda("esta", en64("x")), kBien);
  ASSERT_EQ(guarda("otra", en64("y")), kBien);
  EXPECT_EQ(borra("esta"), valor(Json::object()));
  EXPECT_EQ(lee("esta"), vacio);
  EXPECT_EQ(borra("esta"), valor(Json::object()));
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{"otra.jpg"});
  // A folder in a photo's place is not a photo: read as nothing, and left alone.
  fs::create_directory(fotos() / "carpeta.jpg");
  EXPECT_EQ(lee("carpeta"), vacio);
  EXPECT_EQ(borra("carpeta"), valor(Json::object()));
  EXPECT_TRUE(fs::is_directory(fotos() / "carpeta.jpg"));
}

// A photo that is a link is used only when it leads to a regular file of the user's (out of
// the folder too): read and written there, the link kept. Anything else is no photo: read as
// nothing, refused by name when stored, and left alone. Deleting takes only a file or a link.
TEST_F(Fotos, UnaFotoQueEsUnEnlace) {
  fs::create_directories(fotos());
  const fs::path fuera = tmp.ruta() / "fuera";
  fs::create_directories(fuera);
  prueba::escribeArchivo(fuera / "suya.jpg", "suya");
  prueba::escribeArchivo(fuera / "ajena.jpg", "ajena");
  // The result says whether the file now belongs to someone else. When it does not, the "ajena"
  // reads and stores are skipped below, since the file would still be the user's own.
  const bool hayAjena = prueba::daAOtro(fuera / "ajena.jpg");
  // Opening a pipe for reading normally blocks until a writer comes, so an order that opened it
  // carelessly would hang here instead of failing.
  ASSERT_EQ(::mkfifo((fuera / "tubo").c_str(), 0600), 0);
  fs::create_symlink(fuera / "suya.jpg", fotos() / "suya.jpg");
  fs::create_symlink(fuera / "ajena.jpg", fotos() / "ajena.jpg");
  fs::create_symlink(fuera / "tubo", fotos() / "tubo.jpg");
  // The target does not exist. A store that simply followed this link would create falta.jpg
  // outside the photos folder, which is checked further down.
  fs::create_symlink(fuera / "falta.jpg", fotos() / "rota.jpg");
  ASSERT_EQ(::mkfifo((fotos() / "fifo.jpg").c_str(), 0600), 0);

  EXPECT_EQ(lee("suya"), valor({{"data", kPrefijo + en64("suya")}}));
  EXPECT_EQ(guarda("suya", en64("nueva")), kBien);
  EXPECT_EQ(prueba::leeArchivo(fuera / "suya.jpg"), "nueva");
  // The link must survive the store: renaming a new file over it would leave a regular file here
  // and the old text in fuera.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fotos() / "suya.jpg")));

  for (const char* id : {"ajena", "tubo", "rota", "fifo"}) {
    if (std::string(id) == "ajena" && !hayAjena) continue;
    SCOPED_TRACE(id);
    EXPECT_EQ(lee(id), valor({{"data", ""}}));
    const Resultado r = guarda(id, en64("x"));
    ASSERT_TRUE(r.valor);
    EXPECT_EQ((*r.valor)["ok"], false);
    const std::string error = (*r.valor)["error"];
    // The pipe lying directly in the folder fails with the system's text for EINVAL, while the
    // links fail with a message that contains the path of the photo.
    if (std::string(id) == "fifo")
      EXPECT_EQ(error, "Invalid argument");
    else
      EXPECT_NE(error.find((fotos() / (std::string(id) + ".jpg")).string()), std::string::npos)
          << error;
  }
  EXPECT_EQ(prueba::leeArchivo(fuera / "ajena.jpg"), "ajena");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fuera / "tubo")));
  // symlink_status does not follow links, so this would notice even a broken link left at that
  // path.
  EXPECT_FALSE(fs::exists(fs::symlink_status(fuera / "falta.jpg")));

  // Deleting removes the link itself without regard to where it leads, so the four links go, the
  // targets stay, and the pipe is left in place although the answer is the same empty object.
  for (const char* id : {"suya", "ajena", "tubo", "rota", "fifo"})
    EXPECT_EQ(borra(id), valor(Json::object())) << id;
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{"fifo.jpg"});
  EXPECT_EQ(prueba::nombres(fuera), (std::vector<std::string>{"ajena.jpg", "suya.jpg", "tubo"}));
}

// The photos folder may be a link to a folder of the user's, which then holds the photos; a
// link to anything else takes nothing and gives nothing.
TEST_F(Fotos, UnaCarpetaDeFotosQueEsUnEnlace) {
  fs::create_directories(datos());
  const fs::path suya = tmp.ruta() / "mis fotos", ajena = tmp.ruta() / "ajena";
  fs::create_directories(suya);
  fs::create_directories(ajena);
  prueba::escribeArchivo(ajena / "x.jpg", "ajena");
  const bool hayAjena = prueba::daAOtro(ajena);
  fs::create_symlink(suya, fotos());
  EXPECT_EQ(guarda("x", en64("mía")), kBien);
  EXPECT_EQ(prueba::leeArchivo(suya / "x.jpg"), "mía");
  EXPECT_EQ(lee("x"), valor({{"data", kPrefijo + en64("mía")}}));
  EXPECT_EQ(borra("x"), valor(Json::object()));
  EXPECT_EQ(prueba::nombres(suya), std::vector<std::string>{});

  for (const fs::path& lleva : {ajena, tmp.ruta() / "falta"}) {
    if (lleva == ajena && !hayAjena) continue;
    SCOPED_TRACE(lleva);
    // remove takes away the link and not the folder it leads to. It has to go first because
    // create_symlink fails when the name is taken.
    fs::remove(fotos());
    fs::create_symlink(lleva, fotos());
    const Resultado r = guarda("x", en64("mía"));
    ASSERT_TRUE(r.valor);
    EXPECT_EQ((*r.valor)["ok"], false);
    EXPECT_NE((*r.valor)["error"].get<std::string>().find(fotos().string()), std::string::npos)
        << *r.valor;
    EXPECT_EQ(lee("x"), valor({{"data", ""}}));
    // The empty object does not mean that something was deleted: ajena/x.jpg must still be there
    // after the loop.
    EXPECT_EQ(borra("x"), valor(Json::object()));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fotos())));
  }
  EXPECT_EQ(prueba::leeArchivo(ajena / "x.jpg"), "ajena");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.ruta() / "falta")));
}

TEST_F(Fotos, IdentificadoresLargos) {
  // The longest whose file and temporary file fit in a name; one more is refused unwritten.
  const std::string cabe(239, 'a'), noCabe(240, 'a'), enorme(10000, 'b');
  // With ".jpg" the name takes 239 + 4 = 243 of the 255 bytes Linux allows, leaving 12 for what
  // the temporary name adds. At 240 the final name, 244 bytes, would still fit, but the temporary
  // one would not.
  ASSERT_EQ(guarda(cabe, en64("largo")), kBien);
  EXPECT_EQ(lee(cabe), valor({{"data", kPrefijo + en64("largo")}}));
  const Resultado largo = valor({{"ok", false}, {"error", "File name too long"}});
  for (const std::string& id : {noCabe, enorme}) {
    EXPECT_EQ(guarda(id, en64("largo")), largo);
    EXPECT_EQ(lee(id), valor({{"data", ""}}));
    EXPECT_EQ(borra(id), valor(Json::object()));
    EXPECT_EQ(guarda(id, "no,es,base64!"), kNoValida);  // the data is checked first
  }
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{cabe + ".jpg"});
  EXPECT_EQ(borra(cabe), valor(Json::object()));
  EXPECT_EQ(prueba::nombres(fotos()), std::vector<std::string>{});
}

// A regular file stands where the photos folder should be. The store reports the system's text for
// ENOTDIR and must not replace that file.
TEST_F(Fotos, CarpetaQueNoSePuedeHacer) {
  fs::create_directories(datos());
  prueba::escribeArchivo(fotos(), "un archivo donde iría la carpeta");
  EXPECT_EQ(guarda("x", en64("hola")), valor({{"ok", false}, {"error", "Not a directory"}}));
  EXPECT_EQ(prueba::leeArchivo(fotos()), "un archivo donde iría la carpeta");
}

}  // namespace
}  // namespace orvesta
