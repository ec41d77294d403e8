// A logic core that can be made to never return.
var N = {
  eco: function (x) { return "vivo " + x; },
  bucle: function () { for (;;) {} },
  // A script cannot catch its way out of being stopped.
  atrapa: function () {
    for (;;) {
      try { for (;;) {} } catch (e) {}
    }
  },
  resumen: function () { for (;;) {} },
  alterna: function () { for (;;) {} },
  paraApple: function () { for (;;) {} },
};
