#pragma once
// A small batch record with every link a recall follows, on 10/03/2026 in workshop 1:
// mother dough 601 and first paste 602 (made together, no explicit link), second kneadings
// 603 and 604 from 602, four flavour batches with stock in two warehouses, delivery notes
// of their articles. Around it: a mother dough of another workshop the same day (611), the
// flavour code C9020001 again on 02/04/2026 (batch 509, order 620, whose origin 999 is
// gone), and a weighing of receipt 4, which was deleted.

inline const char* const TrazabilidadData = R"SQL(
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Norte'), (2, 'Obrador Sur');
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Almacén Central'), (2, 'Tienda Centro');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre) VALUES
  (3, 'Masa Madre', 0, 1), (22, '1er Empaste', 0, 0), (5, 'Masa Base Panettone', 1, 0);
INSERT INTO ge_materias_primas (id, descripcion) VALUES (1, 'Harina de fuerza'), (2, 'Mantequilla'), (3, 'Huevo líquido');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES
  (101, '101', 'Panettone Clásico 1 kg'), (102, '102', 'Panettone Chocolate 1 kg'),
  (103, '103', 'Panettone Frutas 1 kg'), (104, '104', 'Panettone Pistacho 1 kg'), (105, '105', 'Otro artículo');
INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, descripcion, lote, fecha) VALUES
  (1, 1, 'Harina', 'H-2026-01', '2026-03-01'), (2, 1, 'Harina', 'H-2026-01', '2026-03-05'),
  (3, 2, 'Mantequilla', 'M-77', '2026-03-02'), (4, 3, 'Huevo', 'E-5', '2026-03-02');
DELETE FROM ge_entradas_materias_primas WHERE id = 4;
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha) VALUES
  (501, 900, 'MM0310', 3, NULL, 1, '2026-03-10'), (502, 901, 'E10310', 22, NULL, 1, '2026-03-10'),
  (503, 902, '902', 5, NULL, 1, '2026-03-10'), (504, 903, '903', 5, NULL, 1, '2026-03-10'),
  (505, 902, 'C9020001', 5, 101, 1, '2026-03-10'), (506, 902, 'C9020002', 5, 102, 1, '2026-03-10'),
  (507, 903, 'C9030001', 5, 103, 1, '2026-03-10'), (508, 903, 'C9030002', 5, 104, 1, '2026-03-10'),
  (509, 950, 'C9020001', 5, 101, 1, '2026-04-02'), (510, 951, '951', 5, NULL, 1, '2026-04-02');
INSERT INTO ob_elaboraciones (id, tipo, fecha, id_obrador, id_receta, lote_id, numero_masas, elaboracion_origen_id) VALUES
  (601, 'primer_empaste', '2026-03-10', 1, 3, 501, 1, NULL),
  (602, 'primer_empaste', '2026-03-10', 1, 22, 502, 2, NULL),
  (603, 'segundo_empaste', '2026-03-10', 1, 5, 503, 1, 602),
  (604, 'segundo_empaste', '2026-03-10', 1, 5, 504, 1, 602),
  (611, 'primer_empaste', '2026-03-10', 2, 3, NULL, 1, NULL),
  (612, 'primer_empaste', '2026-03-11', 1, 3, NULL, 1, NULL),
  (620, 'segundo_empaste', '2026-04-02', 1, 5, 510, 1, 999);
INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id) VALUES
  (603, 'Panettone Clásico 1 kg', 60, 113, 505), (603, 'Panettone Chocolate 1 kg', 40, 76, 506),
  (604, 'Panettone Frutas 1 kg', 50, 94, 507), (604, 'Panettone Pistacho 1 kg', 50, 95, 508),
  (620, 'Panettone Clásico 1 kg', 100, 50, 509);
INSERT INTO ge_stock_envasado (id, id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) VALUES
  (801, 1, 101, 505, 'PENDIENTE', 113), (802, 1, 102, 506, 'PRODUCIDO', 76),
  (803, 2, 103, 507, 'PRODUCIDO', 94), (804, 2, 104, 508, 'PENDIENTE', 95), (805, 1, 101, 509, 'PENDIENTE', 50);
INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES
  (601, 1, 5, 'kg'), (602, 1, 20, 'kg'), (602, 3, 4, 'kg'), (603, 2, 2, 'kg'), (603, 4, 1.5, 'kg'),
  (604, 3, 1, 'kg'), (620, 3, 2, 'kg'), (611, 2, 3, 'kg');
INSERT INTO ge_clientes (id, nombre) VALUES (1, 'Cafetería Sol'), (2, 'Hotel Luna');
INSERT INTO ge_albaranes (id, empresa_id, serie, numero, cliente_id, fecha) VALUES
  (701, 1, 'A', 1, 1, '2026-03-12'), (702, 1, 'A', 2, 2, '2026-03-15'), (703, 1, 'A', 3, 2, '2026-03-01');
INSERT INTO ge_albaranes_lineas (albaran_id, id_articulo, cantidad) VALUES
  (701, 101, 10), (701, 105, 3), (702, 103, 20), (703, 101, 7);
)SQL";
