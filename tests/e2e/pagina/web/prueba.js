'use strict';
// Test page: reports to the test's listener and runs the scripts it is sent.
(function () {
  const base = 'http://127.0.0.1:' + window.PUERTO;
  // A report is never lost to a busy listener: it is sent again until it arrives.
  const informa = async (o) => {
    const cuerpo = JSON.stringify(o);
    for (let i = 0; ; i++) {
      try { await fetch(base + '/informe', { method: 'POST', body: cuerpo }); return; }
      catch (e) { if (i > 50) throw e; await new Promise((r) => setTimeout(r, 100)); }
    }
  };
  window.informa = informa;
  window.tovel = (c) => window.webkit.messageHandlers.tovel.postMessage(c);
  window.espera = (ms) => new Promise((r) => setTimeout(r, ms));
  // Posts a command without waiting for it (its reply may wait for a panel the test answers):
  // the reply arrives later as a report {tipo: 'respuesta', id, valor} or {..., error}.
  window.encarga = (id, c) => {
    tovel(c).then((valor) => informa({ tipo: 'respuesta', id, valor: valor === undefined ? null : valor }),
                  (e) => informa({ tipo: 'respuesta', id, error: String(e && e.message) }));
    return null;
  };
  // A held load: a script that the listener answers only when the test says so.
  if (window.RETENIDA) {
    const lento = document.createElement('script');
    lento.src = base + '/lento';
    document.head.append(lento);
  }

  // Every page function the host may call is recorded with its arguments.
  const registra = (funcion, nombres) => function (...valores) {
    const args = {};
    nombres.forEach((n, i) => { args[n] = valores[i]; });
    informa({ tipo: 'llamada', funcion, args, ms: performance.now() });
  };
  window.externo = registra('externo', ['j']);
  window.capturar = registra('capturar', ['t']);
  window.chatear = registra('chatear', []);
  window.ir = registra('ir', ['v']);
  window.deApple = registra('deApple', ['a']);

  const Asincrona = Object.getPrototypeOf(async function () {}).constructor;
  async function ordenes() {
    for (;;) {
      let orden = null;
      try { orden = await (await fetch(base + '/orden')).json(); } catch (e) { await espera(200); }
      if (!orden) { await espera(50); continue; }
      let valor;
      try { valor = await new Asincrona(orden.js)(); }
      catch (e) { valor = { error: String(e && e.message !== undefined ? e.message : e) }; }
      informa({ tipo: 'resultado', n: orden.n, valor: valor === undefined ? null : valor });
    }
  }
  window.addEventListener('load', () => {
    informa({ tipo: 'cargada', pagina: location.pathname.split('/').pop(),
              puente: typeof window.webkit, ms: performance.now() });
    ordenes();
  });
})();
