// The baseline of the start-up benchmark: the least a WebKitGTK program does to show a page.
// Prints "cargada" once the page has finished loading.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

static void cambio(WebKitWebView*, WebKitLoadEvent evento, gpointer) {
  if (evento != WEBKIT_LOAD_FINISHED) return;
  std::puts("cargada");
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(ventana), 1400, 880);
  GtkWidget* web = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(ventana), web);
  g_signal_connect(web, "load-changed", G_CALLBACK(cambio), nullptr);
  gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web), uri);
  g_free(uri);
  gtk_widget_show_all(ventana);
  gtk_main();
}
