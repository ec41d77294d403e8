'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pagina } = require('./entorno.js');

const NBSP = '\u00a0';

test('el dinero se escribe como en España', async (t) => {
  const { O } = pagina(null);
  const casos = [
    [1200.5, '1.200,50 €'], [0, '0,00 €'], [30, '30,00 €'], [999.999, '1.000,00 €'],
    [1234567.891, '1.234.567,89 €'], [-45.5, '-45,50 €'], [NaN, '0,00 €'], ['12', '12,00 €'],
  ];
  for (const [n, esperado] of casos) {
    await t.test(String(n), () => assert.equal(O.euros(n), esperado.replace(' €', NBSP + '€')));
  }
});

test('el presupuesto lleva la fecha con su año, los importes en euros y el total en negrita', () => {
  const { O } = pagina(null, ['proyectos']);
  const html = O.presupuestoHtml({ nombre: 'Casa', cliente: 'Marta',
    presupuesto: { lineas: [{ t: 'Rodaje', importe: 1200.5 }, { t: 'Color', importe: 99.5 }] } });
  assert.ok(html.includes('Casa · Marta · ' + O.fechaLarga(Date.now()) + '</p>'));
  assert.match(O.fechaLarga(Date.now()), /^\d{1,2} de [a-z]+ de \d{4}$/);
  assert.equal(O.fechaLarga(new Date(2026, 11, 25, 12).getTime()), '25 de diciembre de 2026');
  assert.ok(html.includes('<td class="n">1.200,50' + NBSP + '€</td>'));
  assert.ok(html.includes('<strong>1.300,00' + NBSP + '€</strong>'));
});

test('una fecha se lee como se escribe en España, y vacía es sin fecha', async (t) => {
  const { O } = pagina(null);
  const hoy = '2026-12-25';
  const casos = [
    ['', ''], ['   ', ''], ['25/12/2026', '2026-12-25'], ['1/2/2027', '2027-02-01'], ['25-12-26', '2026-12-25'],
    ['25.12.2026', '2026-12-25'], ['2026-12-25', '2026-12-25'], ['hoy', hoy], ['Mañana', '2026-12-26'],
    // Without a year: the next such day from today.
    ['25/12', '2026-12-25'], ['3/1', '2027-01-03'], ['29/2', '2028-02-29'],
    ['31/2/2027', null], ['29/2/2027', null], ['2026-02-30', null], ['13/13/2026', null],
    ['ayer', null], ['12:30', null], ['25/12/126', null],
  ];
  for (const [texto, esperado] of casos) {
    await t.test(JSON.stringify(texto), () => assert.equal(O.leeFecha(texto, hoy), esperado));
  }
  assert.equal(O.escribeFecha('2026-01-05'), '5/1/2026');
  assert.equal(O.escribeFecha(''), '');
  assert.equal(O.leeFecha(O.escribeFecha('2027-03-09'), hoy), '2027-03-09');
});

test('una hora se lee como se dice, y vacía es sin hora', async (t) => {
  const { O } = pagina(null);
  const casos = [
    ['', ''], ['9:30', '09:30'], ['09:30', '09:30'], ['9.30', '09:30'], ['930', '09:30'], ['2105', '21:05'],
    ['9', '09:00'], ['9h', '09:00'], ['23:59', '23:59'], ['0:00', '00:00'],
    ['24:00', null], ['9:60', null], ['9:5', null], ['nueve', null], ['12/25', null],
  ];
  for (const [texto, esperado] of casos) {
    await t.test(JSON.stringify(texto), () => assert.equal(O.leeHora(texto), esperado));
  }
  assert.equal(O.escribeHora('09:05'), '9:05');
  assert.equal(O.escribeHora(''), '');
});
