'use strict';
// Documents shared by the logic core's tests: each one a situation a day can be in.
const N = require('../../resources/nucleo.js');

const { instante, sumaDias } = N.fechas;
const HOY = '2024-05-06'; // a Monday
const AHORA = instante(HOY, '09:00') + 30000; // 09:00:30
const ayer = sumaDias(HOY, -1);
const manana = sumaDias(HOY, 1);

function semanaCompleta() {
  const eventos = [];
  for (let i = -3; i < 4; i++) {
    const fecha = sumaDias(HOY, i);
    eventos.push({ id: 'e' + (i + 3) + 'a', t: 'Rodaje ' + fecha, fecha, ini: '10:00', fin: '12:30',
                   tipo: 'rodaje', lugar: 'Plató 2', aviso: 15 });
    eventos.push({ id: 'e' + (i + 3) + 'b', t: 'Gimnasio', fecha, ini: '19:00', fin: '20:00',
                   tipo: 'gym', lugar: '' });
  }
  eventos.push({ id: 'todo', t: 'Vacaciones de Ana', fecha: HOY, todoDia: true, tipo: 'personal' });
  return {
    rev: 41,
    eventos,
    tareas: [
      { id: 't1', t: 'Enviar el presupuesto', fecha: HOY, hora: '11:00', hecha: false },
      { id: 't2', t: 'Llamar al banco', hecha: false },
      { id: 't3', t: 'Comprar cuerdas', fecha: ayer, hecha: false },
      { id: 't4', t: 'Revisar mezcla', hecha: true, hechaEn: AHORA - 3600000 },
      { id: 't5', t: 'Algo de mañana', fecha: manana, hecha: false },
      { id: 't6', t: 'Hecha la semana pasada', hecha: true, hechaEn: AHORA - 7 * 86400000 },
    ],
    habitos: [
      { id: 'h1', t: 'Leer', icono: 'libro', hechos: [ayer, sumaDias(HOY, -2), HOY] },
      { id: 'h2', t: 'Meditar', icono: 'luna', hechos: [] },
    ],
    gym: { rutina: 'Pierna', plan: [true, false, true, false, true, false, false], objetivo: 3,
           hechos: [HOY, sumaDias(HOY, -7), sumaDias(HOY, -5), sumaDias(HOY, -3)] },
    dinero: { meta: 3000, cobros: [
      { id: 'd1', t: 'Boda García', importe: 1200, cobrado: false },
      { id: 'd2', t: 'Anuncio', importe: 450.5, cobrado: true, cobradoEl: '2024-05-02' },
      { id: 'd3', t: 'Abril', importe: 900, cobrado: true, cobradoEl: '2024-04-28' },
    ] },
    proyectos: [{ id: 'p1', nombre: 'Casa nueva', ruta: '', entregas: [
      { id: 'en1', t: 'Primer montaje', fecha: sumaDias(HOY, 3), avance: 0.4 },
      { id: 'en2', t: 'Entregado', fecha: ayer, avance: 1 },
      { id: 'en3', t: 'Tarde', fecha: ayer, avance: 0.9 },
    ] }],
    doradas: ['Primero lo importante', 'Una cosa cada vez'],
    cronos: [
      { id: 'c1', t: 'Edición', ini: instante(HOY, '07:00'), fin: instante(HOY, '08:15') },
      { id: 'c2', t: 'Correo', ini: instante(HOY, '08:30'), fin: null },
    ],
    ocultas: ['apple1'],
  };
}

const APPLE = [
  { fecha: HOY, fin: '09:30', id: 'apple0', ini: '09:15', lugar: 'Sala', t: 'Llamada', todoDia: false },
  { fecha: HOY, fin: '14:00', id: 'apple1', ini: '13:00', lugar: '', t: 'Oculta', todoDia: false },
  { fecha: manana, fin: '10:00', id: 'apple2', ini: '09:00', lugar: '', t: 'Mañana', todoDia: false },
];

// Name, document, now, calendar mirror.
const CASOS = [
  ['vacío', {}, AHORA, []],
  ['solo la revisión', { rev: 0 }, AHORA, []],
  ['una semana completa', semanaCompleta(), AHORA, APPLE],
  ['un crono que cruza la medianoche',
   { rev: 3, cronos: [{ id: 'c9', t: 'Render', ini: instante(ayer, '23:30'), fin: null }] },
   instante(HOY, '00:30'), []],
  ['una tarea que venció ayer',
   { rev: 2, tareas: [{ id: 'x', t: 'Pagar el alquiler', fecha: ayer, hecha: false }] }, AHORA, []],
  ['hábitos con y sin racha', { rev: 5, habitos: [
    { id: 'a', t: 'Correr', icono: 'corazon', hechos: [ayer, sumaDias(HOY, -2)] },
    { id: 'b', t: 'Agua', icono: 'gota', hechos: [sumaDias(HOY, -3)] },
    { id: 'c', t: 'Nada', hechos: 'no es una lista' },
  ] }, AHORA, []],
  ['campos de tipos raros', { rev: 1, tareas: [{ id: 7, t: null, hecha: 'sí', hora: 9 }, null, 3],
    eventos: [{ id: 'r', t: 5, fecha: HOY, ini: '25:00', fin: 'x' }], gym: [], dinero: 'mucho',
    habitos: {}, cronos: [{ ini: 'ayer' }], proyectos: [{ entregas: [{ fecha: 'mañana' }] }] },
   AHORA, [null, 1, { fecha: HOY }]],
];

module.exports = { N, HOY, AHORA, APPLE, CASOS, semanaCompleta, ayer, manana };
