#pragma once

#include <webkit2/webkit2.h>

#include "bridge/despacho.h"

namespace orvesta {

// The host's side of the "tovel" bridge: takes the messages the page's process sends for the
// main frame (only that frame sends; see bridge/extension), hands them to the dispatcher and
// sends its one answer back as the reply. A body that is not JSON reaches the dispatcher as
// null and is answered as malformed.
class Puente {
 public:
  Puente(WebKitWebView* web, const Despacho& despacho);
  Puente(const Puente&) = delete;
  Puente& operator=(const Puente&) = delete;
  ~Puente();

 private:
  static gboolean recibido(WebKitWebView* web, WebKitUserMessage* mensaje, gpointer yo);
  WebKitWebView* web_;
  const Despacho& despacho_;
  gulong senal_ = 0;
};

// The folder holding the web-process module of the bridge: installed beside the program,
// else in the build tree.
const char* carpetaExtension();

}  // namespace orvesta
