-- Indexes for the traceability of the batch record: the weighings of a receipt, the
-- receipts of a supplier lot, the orders made from an order, the mother dough of a date and
-- workshop, the delivery notes from a date on and their lines of an article. Safe to run again.

CREATE INDEX IF NOT EXISTS idx_consumidos_entrada ON ob_lotes_consumidos (lote_consumido_id, elaboracion_id);
CREATE INDEX IF NOT EXISTS idx_entradas_lote ON ge_entradas_materias_primas (lote);
CREATE INDEX IF NOT EXISTS idx_elaboraciones_origen ON ob_elaboraciones (elaboracion_origen_id);
CREATE INDEX IF NOT EXISTS idx_elaboraciones_dia_obrador ON ob_elaboraciones (fecha, id_obrador, id_receta);
CREATE INDEX IF NOT EXISTS idx_albaranes_lineas_articulo ON ge_albaranes_lineas (id_articulo, albaran_id);
CREATE INDEX IF NOT EXISTS idx_albaranes_fecha ON ge_albaranes (fecha);
