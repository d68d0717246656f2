-- Signatures with embedded images: firma_html holds up to 5,000,000 characters, more than
-- TEXT (64 KB) takes. Widening keeps every stored signature; running it again changes nothing.
ALTER TABLE ge_config_envio MODIFY COLUMN firma_html LONGTEXT NULL;
