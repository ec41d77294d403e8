// The calendar tests' logic core: the items to copy are the data's "agenda", as given.
var N = {
  paraApple: function (datos, ahora) {
    var d = JSON.parse(datos);
    if (typeof ahora !== "number") throw new Error("sin hora");
    return d.agenda === undefined ? undefined : JSON.stringify(d.agenda);
  }
};
