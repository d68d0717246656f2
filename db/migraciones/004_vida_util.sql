-- Shelf life of the articles, printed on the labels of packaged stock.
ALTER TABLE ge_articulos ADD COLUMN IF NOT EXISTS vida_util_dias INT NULL;
ALTER TABLE ge_articulos ADD COLUMN IF NOT EXISTS vida_util_caducidad TINYINT NULL;
