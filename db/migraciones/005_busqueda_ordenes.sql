-- Indexes for the orders search: the orders of the recipes found, each distinct flavour once,
-- the orders of a flavour or batch without reading the shares, and both codes of every batch
-- read from one index. Safe to run again.

CREATE INDEX IF NOT EXISTS idx_elaboraciones_receta ON ob_elaboraciones (id_receta);
CREATE INDEX IF NOT EXISTS idx_reparto_sabor ON ob_elaboraciones_reparto (sabor, elaboracion_id);
CREATE INDEX IF NOT EXISTS idx_reparto_lote_orden ON ob_elaboraciones_reparto (lote_inclusion_id, elaboracion_id);
CREATE INDEX IF NOT EXISTS idx_lotes_codigos ON ge_lotes (codigo_antiguo, codigo);
