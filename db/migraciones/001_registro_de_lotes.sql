-- The batch record: one numbering row that every transaction handing out or checking batch
-- codes updates first (two planners, also on different nodes of a Galera cluster, then
-- conflict on it instead of writing one code twice), and the link from a PENDIENTE stock row
-- to the flavour share that booked it (so that cancelling an order removes only its own stock).
-- Safe to run more than once.

CREATE TABLE IF NOT EXISTS ge_lotes_numeracion (
  id TINYINT NOT NULL PRIMARY KEY,
  usos BIGINT NOT NULL DEFAULT 0,
  updated_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO ge_lotes_numeracion (id, usos) VALUES (1, 0);

ALTER TABLE ge_stock_envasado ADD COLUMN IF NOT EXISTS id_reparto INT NULL AFTER id_lote;
CREATE INDEX IF NOT EXISTS idx_stock_reparto ON ge_stock_envasado (id_reparto);
