// A logic core that never returns from any call.
var N = {
  resumen: function () { for (;;) {} },
  alterna: function () { for (;;) {} },
  paraApple: function () { for (;;) {} },
};
