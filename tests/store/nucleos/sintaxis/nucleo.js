// Does not even parse, so N never exists.
var N = { eco: function (a) { return a; }
