'use strict';
// Repeating events and tasks on the page: the rule a form says, how a row names it, and the
// days an item happens on, from the logic core's own expansion.
(function (O) {
  const { h, F } = O;
  const R = N.repite;

  O.CADAS = [['', 'Nunca'], ['dia', 'Cada día'], ['laborables', 'De lunes a viernes'],
    ['semana', 'Cada semana'], ['mes', 'Cada mes'], ['año', 'Cada año']];
  const FRASES = { dia: 'cada día', laborables: 'de lunes a viernes', semana: 'cada semana',
    mes: 'cada mes', año: 'cada año' };
  // Monday 1 … Sunday 7, as the rule counts them.
  const DIAS = ['lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado', 'domingo'];

  // The form's state for an item: { cada, dias, hasta }, empty `cada` for none.
  O.estadoRepite = function (item) {
    const r = R.regla(item || {});
    return r ? { cada: r.cada, dias: r.dias.slice(), hasta: r.hasta } : { cada: '', dias: [], hasta: '' };
  };

  // The rule the state says for an item on `fecha`, or null for none. Weekly with no day
  // ticked takes the item's own weekday; an end before the first day is no end.
  O.reglaDe = function (estado, fecha) {
    if (!estado || !FRASES[estado.cada]) return null;
    const r = { cada: estado.cada };
    if (estado.cada === 'semana') {
      const dias = [...new Set(estado.dias)].filter((n) => n >= 1 && n <= 7).sort();
      r.dias = dias.length || !F.esFecha(fecha) ? dias : [R.diaSemana(fecha)];
    }
    if (F.esFecha(estado.hasta) && !(F.esFecha(fecha) && estado.hasta < fecha)) r.hasta = estado.hasta;
    return r;
  };

  // Puts a rule on an item, or takes it off. A task that starts repeating begins with no day
  // done; one that stops forgets its days and is to do.
  O.ponRegla = function (item, regla, tarea = false) {
    const tenia = !!R.regla(item);
    if (!regla) {
      delete item.repite;
      if (tarea && tenia) { delete item.hechas; item.hecha = false; }
      return;
    }
    item.repite = regla;
    if (tarea && !tenia) { item.hechas = []; item.hecha = false; delete item.hechaEn; }
  };

  // "Se repite cada semana (lunes, miércoles) hasta el 31/12/2026"; '' for a one-off item.
  O.describeRegla = function (item) {
    const r = R.regla(item || {});
    if (!r) return '';
    let s = 'Se repite ' + FRASES[r.cada];
    if (r.cada === 'semana' && r.dias.length) s += ' (' + r.dias.map((n) => DIAS[n - 1]).join(', ') + ')';
    if (r.hasta) s += ' hasta el ' + O.escribeFecha(r.hasta);
    return s;
  };
  O.marcaRegla = (item) => {
    const s = O.describeRegla(item);
    return s ? h('span.repite', { role: 'img', 'aria-label': s, title: s }, '↻') : null;
  };

  // Every occurrence of the items from `desde` to `hasta` (both included), in date order:
  // [{ item, fecha }].
  O.ocurrenciasDe = function (items, desde, hasta) {
    const todas = [];
    for (const item of items) {
      if (!item || typeof item !== 'object') continue;
      for (const fecha of R.ocurrencias(item, desde, hasta)) todas.push({ item, fecha });
    }
    return todas.sort((a, b) => (a.fecha < b.fecha ? -1 : a.fecha > b.fecha ? 1 : 0));
  };

  // The first day from `desde` on that a repeating item happens, within two years; '' if none.
  O.siguienteDia = function (item, desde) {
    const dias = R.ocurrencias(item, desde, F.sumaDias(desde, 731));
    return dias.length ? dias[0] : '';
  };

  // The controls: "Se repite", the days of a weekly rule, "Hasta"; each bound to `estado` and
  // named after `cual`. `cambia` runs after each change, for the rows that store at once.
  O.camposRegla = function (estado, cual, clave, cambia = () => {}) {
    const dias = h('span.fila.dias-regla', { hidden: estado.cada !== 'semana' },
      DIAS.map((n, i) => h('label.fila',
        h('input', { type: 'checkbox', checked: estado.dias.includes(i + 1),
          'aria-label': n.charAt(0).toUpperCase() + n.slice(1) + ': ' + cual,
          onchange: (e) => {
            estado.dias = estado.dias.filter((x) => x !== i + 1);
            if (e.target.checked) estado.dias.push(i + 1);
            cambia();
          } }), n.slice(0, 2))));
    const hasta = O.campoFecha({ valor: estado.hasta, etiqueta: 'Hasta: ' + cual, clave: clave + '-hasta',
      alCambiar: (v) => { estado.hasta = v || ''; cambia(); } });
    hasta.caja.hidden = !estado.cada;
    const cada = h('select', { 'aria-label': 'Se repite: ' + cual, onchange: () => {
      estado.cada = cada.value;
      dias.hidden = estado.cada !== 'semana';
      hasta.caja.hidden = !estado.cada;
      cambia();
    } }, O.CADAS.map(([v, n]) => h('option', { value: v, selected: v === estado.cada }, n)));
    return { cada, dias, hasta, cajas: [cada, dias, hasta.caja] };
  };
})(window.O);
