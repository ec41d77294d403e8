// Defines N, then fails at the top level: the host keeps the context and N works.
var N = { eco: function (a) { return "vivo " + a; } };
throw new Error("fallo al cargar");
