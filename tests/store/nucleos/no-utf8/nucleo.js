// Not UTF-8: ÿþ
var N = { eco: function () { return "no debe llegar"; } };
