-- Traceability benchmark data, made by the server from its sequence tables (same rows every
-- time): 20,000 days' groups of ten orders (mother dough, first paste, eight second kneadings
-- from it) in four workshops = 200,000 orders with their batches, two flavour batches and
-- stock per second kneading, 20,000 receipts (two per supplier lot), five weighings per order
-- = 1,000,000, and 100,000 delivery notes of three lines.
SET FOREIGN_KEY_CHECKS = 0;
INSERT INTO ge_obradores (id, nombre) SELECT seq, CONCAT('Obrador ', seq) FROM seq_1_to_4;
INSERT INTO ge_almacenes (id, descripcion) SELECT seq, CONCAT('Almacén ', seq) FROM seq_1_to_3;
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre) VALUES
  (3, 'Masa Madre', 0, 1), (22, '1er Empaste', 0, 0), (5, 'Masa Base', 1, 0);
INSERT INTO ge_articulos (id, codigo, descripcion) SELECT seq, CONCAT('A', seq), CONCAT('Artículo ', seq) FROM seq_1_to_200;
INSERT INTO ge_materias_primas (id, descripcion) SELECT seq, CONCAT('Materia prima ', seq) FROM seq_1_to_50;
INSERT INTO ge_clientes (id, nombre) SELECT seq, CONCAT('Cliente ', seq) FROM seq_1_to_500;

INSERT INTO ob_elaboraciones (id, tipo, fecha, id_obrador, id_receta, lote_id, numero_masas, elaboracion_origen_id)
SELECT s.seq + 1, IF(s.seq % 10 < 2, 'primer_empaste', 'segundo_empaste'),
       '2012-01-01' + INTERVAL (s.seq DIV 40) DAY, (s.seq DIV 10) % 4 + 1,
       CASE s.seq % 10 WHEN 0 THEN 3 WHEN 1 THEN 22 ELSE 5 END, s.seq + 1, 1,
       IF(s.seq % 10 >= 2, s.seq - s.seq % 10 + 2, NULL)
FROM seq_0_to_199999 s;

INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_obrador, fecha)
SELECT id, id, CONCAT('L', id), id_receta, id_obrador, fecha FROM ob_elaboraciones;
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha)
SELECT 1000000 + e.id * 2 + j.seq, e.id, CONCAT('S', e.id, '-', j.seq), 5, (e.id * 2 + j.seq) % 200 + 1, e.id_obrador, e.fecha
FROM ob_elaboraciones e JOIN seq_0_to_1 j WHERE e.id_receta = 5;
INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id)
SELECT (l.id - 1000000) DIV 2, 'Sabor', 50, 94, l.id FROM ge_lotes l WHERE l.id > 1000000;
INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades)
SELECT l.id % 3 + 1, l.id_articulo, l.id, ELT(l.id % 3 + 1, 'PENDIENTE', 'PRODUCIDO', 'EN PROCESO'), 94
FROM ge_lotes l WHERE l.id > 1000000;

INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, descripcion, lote, fecha)
SELECT s.seq + 1, s.seq % 50 + 1, 'Entrada', CONCAT('P', s.seq DIV 2), '2012-01-01' + INTERVAL (s.seq DIV 4) DAY
FROM seq_0_to_19999 s;
-- Each order weighs receipts of its own day and the two before.
INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad)
SELECT e.seq + 1, GREATEST(CAST(e.seq DIV 40 AS SIGNED) - CAST(k.seq % 3 AS SIGNED), 0) * 4 + (e.seq + k.seq) % 4 + 1, 1.5, 'kg'
FROM seq_0_to_199999 e JOIN seq_0_to_4 k;

INSERT INTO ge_albaranes (id, empresa_id, serie, numero, cliente_id, fecha)
SELECT seq, 1, 'A', seq, seq % 500 + 1, '2012-01-01' + INTERVAL (seq DIV 20) DAY FROM seq_1_to_100000;
INSERT INTO ge_albaranes_lineas (albaran_id, id_articulo, cantidad, precio)
SELECT a.seq, (a.seq * 7 + j.seq * 31) % 200 + 1, 10, 1 FROM seq_1_to_100000 a JOIN seq_0_to_2 j;
SET FOREIGN_KEY_CHECKS = 1;
ANALYZE TABLE ob_elaboraciones, ge_lotes, ob_elaboraciones_reparto, ge_stock_envasado, ge_entradas_materias_primas,
  ob_lotes_consumidos, ge_albaranes, ge_albaranes_lineas;
