#include "platform/settings/ajuste_gsettings.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/settings/ajustes.h"

namespace orvesta {
namespace {

// The real schema from the build, on GSettings' in-memory backend.
TEST(AjusteGSettings, GuardaYLeeLaClave) {
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  Objeto<GSettings> a = ajustes();
  ASSERT_TRUE(a) << "schema com.kavrel.Orvesta not found";
  AjusteGSettings carpeta(std::move(a), "carpeta-base");
  EXPECT_EQ(carpeta.lee(), "");
  carpeta.pon("/home/ana/Proyectos ñ");
  EXPECT_EQ(carpeta.lee(), "/home/ana/Proyectos ñ");
  // Another reader of the same settings sees it.
  AjusteGSettings otra(ajustes(), "carpeta-base");
  EXPECT_EQ(otra.lee(), "/home/ana/Proyectos ñ");
  // A path that is not UTF-8 cannot be a GSettings string: the old value stays.
  carpeta.pon("/home/ana/\xff");
  EXPECT_EQ(otra.lee(), "/home/ana/Proyectos ñ");
}

TEST(AjusteGSettings, SinAjustesNoGuardaNada) {
  AjusteGSettings nada(nullptr, "carpeta-base");
  nada.pon("/x");
  EXPECT_EQ(nada.lee(), "");
}

}  // namespace
}  // namespace orvesta
