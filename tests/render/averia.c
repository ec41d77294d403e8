// Faults the renderer's tests lay on its helper and on WebKit's own processes. Every process the
// tests start loads this library (LD_PRELOAD) with $ORVESTA_AVERIAS naming a folder; each fault
// is a file there:
//   mata-<program>    the next <program> to start is killed at once, before it does anything
//   cuelga-<program>  the next <program> to start hangs before it does anything
//   basura-<program>  the next <program> to start takes one document as the helper does and
//                     answers it, in the helper's form, with a few bytes that are no PDF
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
#include <stdint.h>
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

static int leeTodo(void* destino, size_t n) {
  char* p = destino;
  while (n > 0) {
    const ssize_t leidos = read(STDIN_FILENO, p, n);
    if (leidos <= 0) return 0;
    p += leidos;
    n -= (size_t)leidos;
  }
  return 1;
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
    // render/ayudante/trama.h: a length and the document in; a mark, a length and the PDF out.
    uint64_t largo = 0;
    if (!leeTodo(&largo, sizeof largo)) _exit(1);
    for (char trozo[4096]; largo > 0;) {
      const size_t n = largo < sizeof trozo ? (size_t)largo : sizeof trozo;
      if (!leeTodo(trozo, n)) _exit(1);
      largo -= n;
    }
    static const char kBasura[] = "%PDF-1.5 nada";
    const unsigned char pdf = 1;
    const uint64_t suyo = sizeof kBasura - 1;
    if (write(STDOUT_FILENO, &pdf, 1) != 1 || write(STDOUT_FILENO, &suyo, sizeof suyo) < 0 ||
        write(STDOUT_FILENO, kBasura, suyo) < 0)
      _exit(1);
    for (;;) pause();  // as a helper at rest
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
