// Faults the renderer's tests lay on its helper and on WebKit's own processes. Every process the
// tests start loads this library (LD_PRELOAD) with $ORVESTA_AVERIAS naming a folder; each fault
// is a file there:
//   mata-<program>    the next <program> to start is killed at once, before it does anything
//   cuelga-<program>  the next <program> to start hangs before it does anything
//   basura-<program>  the next <program> to start reads its input, writes a few bytes that are
//                     no PDF and ends well
//   sin-politica      the web views made meanwhile have no content security policy
//   con-guiones       the web views made meanwhile run the document's own scripts
// A <program> fault is taken by the one process that removes its file first. Without its files
// the library changes nothing.
#include <errno.h>
#include <glib-object.h>
#include <gobject/gvaluecollector.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int hay(const char* falta) {
  const char* carpeta = getenv("ORVESTA_AVERIAS");
  if (!carpeta) return 0;
  char ruta[PATH_MAX];
  snprintf(ruta, sizeof ruta, "%s/%s", carpeta, falta);
  return access(ruta, F_OK) == 0;
}

static int toma(const char* tipo, const char* programa) {
  const char* carpeta = getenv("ORVESTA_AVERIAS");
  if (!carpeta) return 0;
  char ruta[PATH_MAX];
  snprintf(ruta, sizeof ruta, "%s/%s-%s", carpeta, tipo, programa);
  return unlink(ruta) == 0;
}

__attribute__((constructor)) static void alNacer(void) {
  if (!getenv("ORVESTA_AVERIAS")) return;
  char ejecutable[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", ejecutable, sizeof ejecutable - 1);
  if (n <= 0) return;
  ejecutable[n] = '\0';
  const char* programa = strrchr(ejecutable, '/');
  programa = programa ? programa + 1 : ejecutable;
  if (toma("mata", programa)) raise(SIGKILL);
  if (toma("cuelga", programa))
    for (;;) pause();
  if (toma("basura", programa)) {
    char trozo[4096];
    while (read(STDIN_FILENO, trozo, sizeof trozo) > 0) {
    }
    static const char kBasura[] = "%PDF-1.5 nada";
    if (write(STDOUT_FILENO, kBasura, sizeof kBasura - 1) < 0) _exit(1);
    _exit(0);
  }
}

// A web view made as asked, but for the guard a fault takes away. Anything else goes through
// untouched.
gpointer g_object_new(GType tipo, const gchar* primera, ...) {
  va_list va;
  va_start(va, primera);
  const int sinPolitica = hay("sin-politica"), conGuiones = hay("con-guiones");
  if (!primera || !(sinPolitica || conGuiones) || strcmp(g_type_name(tipo), "WebKitWebView")) {
    GObject* o = g_object_new_valist(tipo, primera, va);
    va_end(va);
    return o;
  }
  GObjectClass* clase = g_type_class_ref(tipo);
  const char* nombres[64];
  GValue valores[64];
  memset(valores, 0, sizeof valores);
  guint n = 0;
  for (const char* nombre = primera; nombre && n < 64; nombre = va_arg(va, const char*)) {
    GParamSpec* p = g_object_class_find_property(clase, nombre);
    if (!p) abort();
    gchar* error = NULL;
    G_VALUE_COLLECT_INIT(&valores[n], G_PARAM_SPEC_VALUE_TYPE(p), va, 0, &error);
    if (error) abort();
    if (sinPolitica && !strcmp(nombre, "default-content-security-policy")) {
      g_value_unset(&valores[n]);
      continue;
    }
    if (conGuiones && !strcmp(nombre, "settings"))
      g_object_set(g_value_get_object(&valores[n]), "enable-javascript-markup", TRUE, NULL);
    nombres[n++] = nombre;
  }
  va_end(va);
  GObject* o = g_object_new_with_properties(tipo, n, nombres, valores);
  for (guint i = 0; i < n; ++i) g_value_unset(&valores[i]);
  g_type_class_unref(clase);
  return o;
}
