// The calendar tests' logic core: the items to copy are the data's "agenda", as given. Data
// with "bucle" keep it busy for ever.
var N = {
  paraApple: function (datos, ahora) {
    var d = JSON.parse(datos);
    if (typeof ahora !== "number") throw new Error("sin hora");
    if (d.bucle) for (;;) {}
    return d.agenda === undefined ? undefined : JSON.stringify(d.agenda);
  }
};
