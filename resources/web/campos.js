'use strict';
// Date and time fields of the page's own: one Tab stop each, empty when they hold nothing, and
// written as Spanish writes them ("25/12/2026", "9:30"). A date has a month's calendar to pick
// from (Alt+↓, or its button).
(function (O) {
  const { h, F } = O;
  const dos = (n) => String(n).padStart(2, '0');

  // "25/12/2026", "25-12-26", "25.12" (the next such day from `hoy`), "2026-12-25", "hoy",
  // "mañana": the day as the document keeps it ("2026-12-25"); '' for an empty text; null when
  // it is no day.
  O.leeFecha = function (texto, hoy = F.dia(Date.now())) {
    const t = String(texto || '').trim().toLowerCase();
    if (!t) return '';
    if (t === 'hoy') return hoy;
    if (t === 'mañana') return F.sumaDias(hoy, 1);
    if (F.esFecha(t)) return existe(+t.slice(0, 4), +t.slice(5, 7), +t.slice(8, 10));
    const m = /^(\d{1,2})\s*[/.-]\s*(\d{1,2})(?:\s*[/.-]\s*(\d{2}|\d{4}))?$/.exec(t);
    if (!m) return null;
    const dia = +m[1], mes = +m[2];
    if (m[3]) return existe(m[3].length === 2 ? 2000 + +m[3] : +m[3], mes, dia);
    // This year's, or the first year on that has it (29/2 waits for a leap year).
    for (let año = +hoy.slice(0, 4), hasta = año + 8; año <= hasta; año++) {
      const f = existe(año, mes, dia);
      if (f !== null && f >= hoy) return f;
    }
    return null;
  };
  function existe(año, mes, dia) {
    const d = new Date(año, mes - 1, dia, 12);
    if (año < 1000 || d.getFullYear() !== año || d.getMonth() !== mes - 1 || d.getDate() !== dia) return null;
    return año + '-' + dos(mes) + '-' + dos(dia);
  }
  // The same day `n` months on, or the month's last day when it has fewer.
  function sumaMeses(f, n) {
    const m = +f.slice(0, 4) * 12 + (+f.slice(5, 7) - 1) + n;
    const año = Math.floor(m / 12), mes = (m % 12) + 1;
    const ultimo = new Date(año, mes, 0).getDate();
    return año + '-' + dos(mes) + '-' + dos(Math.min(+f.slice(8, 10), ultimo));
  }
  O.escribeFecha = (f) => (F.esFecha(f) ? +f.slice(8, 10) + '/' + +f.slice(5, 7) + '/' + f.slice(0, 4) : '');

  // "9:30", "9.30", "930", "0930", "9", "9h": the time as the document keeps it ("09:30"); ''
  // for an empty text; null when it is no time of day.
  O.leeHora = function (texto) {
    const t = String(texto || '').trim().toLowerCase().replace(/\s*h$/, '');
    if (!t) return '';
    const m = /^(\d{1,2})(?:[:.]?(\d{2}))?$/.exec(t);
    if (!m) return null;
    const hh = +m[1], mm = m[2] === undefined ? 0 : +m[2];
    return hh < 24 && mm < 60 ? dos(hh) + ':' + dos(mm) : null;
  };
  O.escribeHora = (hm) => (F.esHora(hm) ? +hm.slice(0, 2) + ':' + hm.slice(3) : '');

  // A field that reads what is typed with `lee` and shows it written with `escribe`. Its
  // `valor` is what it holds now (null while the text is no value); `alCambiar` hears each new
  // value once the user leaves the field or presses Enter, after the focus has moved on, so
  // that the redraw it brings finds the focus where the user took it. With a `clave`, what is
  // typed is a draft as a text field's is, so that a redraw meanwhile keeps it; a field that
  // hands its value on forgets the draft then, one read when its form is sent keeps it till then.
  function campo(lee, escribe, error, props) {
    const { valor = '', alCambiar, className = '', clave, ...resto } = props;
    let hecho = valor;
    const el = h('input', Object.assign({ type: 'text', autocomplete: 'off', spellcheck: false,
      className: ('campo-dia ' + className).trim(), value: escribe(valor) }, clave ? { dataset: { campo: clave } } : {}, resto));
    if (clave) {
      if (O.borradores.has(clave)) el.value = O.borradores.get(clave);
      el.addEventListener('input', () => O.borradores.set(clave, el.value));
    }
    Object.defineProperty(el, 'valor', { get: () => lee(el.value) });
    el.pon = (v) => { el.value = escribe(v); confirma(); };
    function confirma() {
      const v = lee(el.value);
      if (v === null) {
        O.aviso(error);
        el.value = escribe(hecho);
        if (clave) O.borradores.set(clave, el.value);
        return;
      }
      el.value = escribe(v);
      if (clave) { if (alCambiar) O.olvida(clave); else O.borradores.set(clave, el.value); }
      if (v === hecho) return;
      hecho = v;
      if (alCambiar) setTimeout(() => alCambiar(v), 0);
    }
    el.addEventListener('change', confirma);
    el.addEventListener('keydown', (e) => {
      // Outside a form Enter only confirms; in one it also sends the form, which reads `valor`.
      if (e.key === 'Enter' && !el.form) confirma();
    });
    return el;
  }

  O.campoHora = (props) => campo(O.leeHora, O.escribeHora,
    'Esa hora no se entiende: escríbela como 9:30 o 21:05.', Object.assign({ placeholder: 'Hora' }, props));

  // `props.etiqueta` names the field ("Fecha de Comprar pan"); the picker's button is named
  // after it. The field is what the caller keeps; the box around it is `.caja`.
  O.campoFecha = function (props) {
    const { etiqueta, ...resto } = props;
    const el = campo(O.leeFecha, O.escribeFecha,
      'Esa fecha no se entiende: escríbela como 25/12/2026.',
      Object.assign({ placeholder: 'Fecha', 'aria-label': etiqueta, 'aria-haspopup': 'dialog',
                      'aria-keyshortcuts': 'Alt+ArrowDown' }, resto));
    const boton = h('button.icono.abre-calendario', { type: 'button', tabIndex: -1,
      'aria-label': 'Elegir en el calendario: ' + etiqueta, title: 'Elegir en el calendario',
      onclick: () => calendario(el) }, '▾');
    el.addEventListener('keydown', (e) => {
      if (e.altKey && e.key === 'ArrowDown') { e.preventDefault(); calendario(el); }
    });
    el.caja = h('span.caja-fecha', el, boton);
    return el;
  };

  // --- The month's calendar ---------------------------------------------------------------

  const MES = new Intl.DateTimeFormat('es-ES', { month: 'long', year: 'numeric' });
  const DIA = new Intl.DateTimeFormat('es-ES', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
  const SEMANA = [['L', 'lunes'], ['M', 'martes'], ['X', 'miércoles'], ['J', 'jueves'],
    ['V', 'viernes'], ['S', 'sábado'], ['D', 'domingo']];
  let abierto = null; // { panel, campo, cierra }

  function calendario(campo) {
    if (abierto) abierto.cierra(false);
    const hoy = F.dia(Date.now());
    let activo = F.esFecha(campo.valor) ? campo.valor : hoy;
    const titulo = h('span.mes', { 'aria-live': 'polite' });
    const rejilla = h('div.dias', { role: 'grid', 'aria-label': 'Días' });
    const panel = h('div.calendario', { role: 'dialog', 'aria-label': 'Calendario: ' + campo.getAttribute('aria-label') },
      h('div.cabeza',
        h('button.icono', { type: 'button', 'aria-label': 'Mes anterior', onclick: () => mueve(sumaMeses(activo, -1)) }, '‹'),
        titulo,
        h('button.icono', { type: 'button', 'aria-label': 'Mes siguiente', onclick: () => mueve(sumaMeses(activo, 1)) }, '›')),
      rejilla,
      h('div.fila',
        h('button.mini', { type: 'button', onclick: () => elige(hoy) }, 'Hoy'),
        h('button.mini', { type: 'button', onclick: () => elige('') }, 'Sin fecha')));

    function pinta(enfoca) {
      titulo.textContent = MES.format(new Date(F.instante(activo, '12:00')));
      const primero = activo.slice(0, 8) + '01';
      const desde = F.lunes(primero);
      const filas = [h('div.semana-cal', { role: 'row' }, SEMANA.map(([l, n]) => h('span', { role: 'columnheader', title: n, 'aria-label': n }, l)))];
      for (let s = 0; s < 6; s++) {
        const celdas = [];
        for (let d = 0; d < 7; d++) {
          const f = F.sumaDias(desde, s * 7 + d);
          celdas.push(h('span', { role: 'gridcell' }, h('button', {
            type: 'button', tabIndex: f === activo ? 0 : -1, dataset: { fecha: f },
            className: [f.slice(0, 7) === activo.slice(0, 7) ? '' : 'fuera', f === hoy ? 'hoy' : ''].join(' ').trim(),
            'aria-label': DIA.format(new Date(F.instante(f, '12:00'))),
            'aria-pressed': String(f === campo.valor), 'aria-current': f === hoy ? 'date' : null,
            onclick: () => elige(f),
          }, String(+f.slice(8, 10)))));
        }
        filas.push(h('div.semana-cal', { role: 'row' }, celdas));
        if (F.sumaDias(desde, s * 7 + 7).slice(0, 7) > activo.slice(0, 7)) break;
      }
      rejilla.replaceChildren(...filas);
      if (enfoca) rejilla.querySelector('[data-fecha="' + activo + '"]').focus();
    }
    function mueve(f) { activo = f; pinta(true); }
    function elige(f) { campo.pon(f); cierra(true); }
    function cierra(devuelveFoco) {
      document.removeEventListener('mousedown', fuera, true);
      panel.remove();
      if (abierto && abierto.panel === panel) abierto = null;
      if (devuelveFoco && campo.isConnected) campo.focus();
    }
    function fuera(e) { if (!panel.contains(e.target) && !campo.caja.contains(e.target)) cierra(false); }

    rejilla.addEventListener('keydown', (e) => {
      const pasos = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };
      if (Object.hasOwn(pasos, e.key)) mueve(F.sumaDias(activo, pasos[e.key]));
      else if (e.key === 'PageUp') mueve(sumaMeses(activo, -1));
      else if (e.key === 'PageDown') mueve(sumaMeses(activo, 1));
      else if (e.key === 'Home') mueve(F.lunes(activo));
      else if (e.key === 'End') mueve(F.sumaDias(F.lunes(activo), 6));
      else return;
      e.preventDefault();
    });
    panel.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); cierra(true); }
    });
    // Leaving it with Tab closes it: the way on is the field's own.
    panel.addEventListener('focusout', (e) => {
      if (e.relatedTarget && !panel.contains(e.relatedTarget)) cierra(false);
    });
    document.addEventListener('mousedown', fuera, true);
    campo.caja.append(panel);
    abierto = { panel, campo, cierra };
    pinta(false);
    // Below the field, or above it when the window ends first and there is room there.
    const r = panel.getBoundingClientRect();
    if (r.bottom > innerHeight && campo.caja.getBoundingClientRect().top > r.height + 12) panel.classList.add('arriba');
    pinta(true);
  }
})(window.O);
