-- Schema of the company database as far as the planning application uses it, for
-- development, tests and the demo. Loads into the current database.
-- Columns beyond the ones the application writes are nullable or have defaults, so rows
-- written with the application's own columns always insert.

SET FOREIGN_KEY_CHECKS = 0;

CREATE TABLE ge_empresas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(150) NOT NULL DEFAULT '',
  cif_nif VARCHAR(20) NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  UNIQUE KEY empresas_cif_nif_key (cif_nif)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_articulos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  codigo VARCHAR(30) NULL,
  descripcion VARCHAR(200) NOT NULL DEFAULT '',
  precio DECIMAL(12,4) NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  -- Shelf life in days from the production date; NULL: the label prints no date.
  vida_util_dias INT NULL,
  -- 1: the date is a use-by date ("Fecha de caducidad"); else a best-before date.
  vida_util_caducidad TINYINT NULL,
  UNIQUE KEY uk_articulos_codigo (codigo),
  KEY idx_articulos_descripcion (descripcion)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_materias_primas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(200) NOT NULL DEFAULT '',
  activo TINYINT NOT NULL DEFAULT 1
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_obradores (
  id INT AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(150) NOT NULL DEFAULT '',
  activo TINYINT NOT NULL DEFAULT 1
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_almacenes (
  id INT AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(150) NOT NULL DEFAULT '',
  activo TINYINT NOT NULL DEFAULT 1
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_recetas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  descripcion VARCHAR(200) NOT NULL DEFAULT '',
  es_masa_base TINYINT NOT NULL DEFAULT 0,
  es_masa_madre TINYINT NOT NULL DEFAULT 0,
  prefijo_lote VARCHAR(10) NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  KEY idx_recetas_activo (activo, descripcion)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_recetas_productos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  receta_id INT NOT NULL,
  articulo_id INT NOT NULL,
  unidades_base DECIMAL(12,3) NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  KEY idx_recetas_productos_receta (receta_id, activo),
  KEY idx_recetas_productos_articulo (articulo_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_recetas_procesos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  receta_id INT NOT NULL,
  descripcion VARCHAR(200) NULL,
  orden INT NULL,
  KEY idx_recetas_procesos_receta (receta_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_procesos_ingredientes (
  id INT AUTO_INCREMENT PRIMARY KEY,
  proceso_id INT NOT NULL,
  id_materia_prima INT NOT NULL,
  cantidad_base DECIMAL(12,3) NOT NULL DEFAULT 0,
  unidad VARCHAR(20) NULL,
  KEY idx_procesos_ingredientes_proceso (proceso_id),
  KEY idx_procesos_ingredientes_mp (id_materia_prima)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- codigo is the integer correlative; the flavour batches of one mass share it, so it is not
-- unique. codigo_antiguo is the printed code.
CREATE TABLE ge_lotes (
  id INT AUTO_INCREMENT PRIMARY KEY,
  codigo INT NOT NULL DEFAULT 0,
  codigo_antiguo VARCHAR(40) NULL,
  id_receta INT NULL,
  id_articulo INT NULL,
  id_obrador INT NULL,
  fecha DATE NULL,
  observaciones TEXT NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  id_user_creator INT NULL,
  id_user_update INT NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  deleted_at DATETIME NULL,
  KEY idx_lotes_codigo (codigo),
  KEY idx_lotes_codigo_antiguo (codigo_antiguo),
  KEY idx_lotes_fecha_receta (fecha, id_receta, activo),
  -- The orders search compares both codes of every batch: read from this index alone.
  KEY idx_lotes_codigos (codigo_antiguo, codigo),
  CONSTRAINT fk_lotes_articulos FOREIGN KEY (id_articulo) REFERENCES ge_articulos (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row that every transaction handing out or checking batch codes updates first: it
-- serialises numbering on one server and makes two cluster nodes conflict at commit.
CREATE TABLE ge_lotes_numeracion (
  id TINYINT NOT NULL PRIMARY KEY,
  usos BIGINT NOT NULL DEFAULT 0,
  updated_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO ge_lotes_numeracion (id, usos) VALUES (1, 0);

CREATE TABLE ob_elaboraciones (
  id INT AUTO_INCREMENT PRIMARY KEY,
  tipo VARCHAR(30) NULL,
  fecha DATE NULL,
  id_obrador INT NULL,
  id_receta INT NULL,
  lote_id INT NULL,
  multiplicador DECIMAL(12,4) NULL DEFAULT 1,
  numero_masas DECIMAL(12,2) NULL DEFAULT 1,
  elaboracion_origen_id INT NULL,
  reparto_modo VARCHAR(20) NULL,
  observaciones TEXT NULL,
  hora_inicio TIME NULL,
  hora_fin TIME NULL,
  temp_obrador DECIMAL(6,2) NULL,
  temp_masa_final DECIMAL(6,2) NULL,
  tiempo_real_minutos INT NULL,
  ok_visual TINYINT NULL DEFAULT 0,
  id_user_creator INT NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  KEY idx_elaboraciones_fecha (fecha, id),
  KEY idx_elaboraciones_obrador (id_obrador),
  KEY idx_elaboraciones_lote (lote_id),
  -- Traceability: the orders made from an order, the mother dough of a date and workshop.
  KEY idx_elaboraciones_origen (elaboracion_origen_id),
  KEY idx_elaboraciones_dia_obrador (fecha, id_obrador, id_receta),
  -- The orders search: the orders of the recipes found.
  KEY idx_elaboraciones_receta (id_receta)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_elaboraciones_reparto (
  id INT AUTO_INCREMENT PRIMARY KEY,
  elaboracion_id INT NOT NULL,
  sabor VARCHAR(200) NULL,
  porcentaje DECIMAL(7,3) NULL,
  cantidad DECIMAL(12,3) NULL,
  lote_inclusion_id INT NULL,
  id_user_creator INT NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  KEY idx_reparto_elaboracion (elaboracion_id),
  KEY idx_reparto_lote (lote_inclusion_id),
  -- The orders search: each distinct flavour once, and the orders of a flavour or batch found
  -- without reading the shares.
  KEY idx_reparto_sabor (sabor, elaboracion_id),
  KEY idx_reparto_lote_orden (lote_inclusion_id, elaboracion_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_entradas_materias_primas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  id_materia_prima INT NULL,
  descripcion VARCHAR(200) NULL,
  lote VARCHAR(60) NULL,
  fecha DATE NULL,
  KEY idx_entradas_mp (id_materia_prima),
  KEY idx_entradas_lote (lote)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ob_lotes_consumidos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  elaboracion_id INT NOT NULL,
  lote_consumido_id INT NULL,
  cantidad DECIMAL(12,3) NULL,
  unidad VARCHAR(20) NULL,
  KEY idx_consumidos_elaboracion (elaboracion_id),
  KEY idx_consumidos_entrada (lote_consumido_id, elaboracion_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_stock_envasado (
  id INT AUTO_INCREMENT PRIMARY KEY,
  id_almacen INT NULL,
  id_articulo INT NULL,
  id_lote INT NULL,
  id_reparto INT NULL,
  id_formato_presentacion INT NULL DEFAULT 1,
  estado_fabricacion VARCHAR(20) NOT NULL DEFAULT 'PENDIENTE',
  cantidad_unidades DECIMAL(12,3) NOT NULL DEFAULT 0,
  cantidad_producida DECIMAL(12,3) NULL DEFAULT 0,
  cantidad_reservada DECIMAL(12,3) NULL DEFAULT 0,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  id_user_creator INT NULL,
  KEY idx_stock_lote (id_lote),
  -- The flavour share that booked the row (NULL for stock of batch generation and older rows).
  KEY idx_stock_reparto (id_reparto),
  KEY idx_stock_articulo (id_articulo, estado_fabricacion, id_almacen),
  -- The deficit calculation sums a warehouse's stock per article from this index alone.
  KEY idx_stock_articulo_almacen (id_articulo, id_almacen, cantidad_unidades, cantidad_reservada)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_clientes_grupos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(150) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_clientes (
  id INT AUTO_INCREMENT PRIMARY KEY,
  nombre VARCHAR(200) NOT NULL DEFAULT '',
  cif_nif VARCHAR(20) NULL,
  clientesgrupo_id INT NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  UNIQUE KEY clientes_cif_nif_key (cif_nif)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_clientes_precios (
  id INT AUTO_INCREMENT PRIMARY KEY,
  id_cliente INT NOT NULL,
  id_articulo INT NOT NULL,
  precio DECIMAL(12,4) NOT NULL DEFAULT 0,
  valido_desde DATE NULL,
  valido_hasta DATE NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  KEY idx_clientes_precios (id_cliente, id_articulo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_clientes_grupos_precios (
  id INT AUTO_INCREMENT PRIMARY KEY,
  id_cliente_grupo INT NOT NULL,
  id_articulo INT NOT NULL,
  precio DECIMAL(12,4) NOT NULL DEFAULT 0,
  und_min DECIMAL(12,3) NULL,
  und_max DECIMAL(12,3) NULL,
  valido_desde DATE NULL,
  valido_hasta DATE NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  KEY idx_grupos_precios (id_cliente_grupo, id_articulo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_pedidos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  cliente_id INT NULL,
  fecha DATE NULL,
  fecha_entrega DATE NULL,
  estado VARCHAR(20) NOT NULL DEFAULT 'PENDIENTE',
  KEY idx_pedidos_estado (estado),
  KEY idx_pedidos_fecha (fecha)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_pedidos_lineas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  id_pedido INT NOT NULL,
  id_articulo INT NOT NULL,
  cantidad DECIMAL(12,3) NOT NULL DEFAULT 0,
  KEY idx_pedidos_lineas_pedido (id_pedido),
  -- Pending units per article: the lines of an article with their order and quantity.
  KEY idx_pedidos_lineas_articulo (id_articulo, id_pedido, cantidad)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_series (
  id INT AUTO_INCREMENT PRIMARY KEY,
  empresa_id INT NOT NULL,
  serie VARCHAR(10) NOT NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  por_defecto TINYINT NOT NULL DEFAULT 0,
  fecha_inicio DATE NULL,
  fecha_fin DATE NULL,
  sig_numero_albaran INT NOT NULL DEFAULT 1,
  sig_numero_factura INT NOT NULL DEFAULT 1,
  sig_numero_presupuesto INT NOT NULL DEFAULT 1,
  KEY idx_series_empresa (empresa_id, activo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Numbered documents of the wider application.
CREATE TABLE ge_albaranes (
  id INT AUTO_INCREMENT PRIMARY KEY,
  empresa_id INT NOT NULL,
  serie VARCHAR(10) NOT NULL DEFAULT '',
  numero INT NOT NULL,
  cliente_id INT NULL,
  fecha DATE NULL,
  UNIQUE KEY albaranes_empresa_id_serie_numero_key (empresa_id, serie, numero),
  -- Traceability: the delivery notes from a batch date on.
  KEY idx_albaranes_fecha (fecha),
  CONSTRAINT fk_albaranes_clientes FOREIGN KEY (cliente_id) REFERENCES ge_clientes (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_albaranes_lineas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  albaran_id INT NOT NULL,
  id_articulo INT NULL,
  cantidad DECIMAL(12,3) NULL,
  precio DECIMAL(12,4) NULL,
  -- Traceability: the possible recipients of an article.
  KEY idx_albaranes_lineas_articulo (id_articulo, albaran_id),
  CONSTRAINT fk_lineas_albaranes FOREIGN KEY (albaran_id) REFERENCES ge_albaranes (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_facturas (
  id INT AUTO_INCREMENT PRIMARY KEY,
  empresa_id INT NOT NULL,
  serie VARCHAR(10) NOT NULL DEFAULT '',
  numero INT NOT NULL,
  cliente_id INT NULL,
  fecha DATE NULL,
  KEY idx_facturas_empresa (empresa_id, numero)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_presupuestos (
  id INT AUTO_INCREMENT PRIMARY KEY,
  empresa_id INT NOT NULL,
  serie VARCHAR(10) NOT NULL DEFAULT '',
  numero INT NOT NULL,
  cliente_id INT NULL,
  fecha DATE NULL,
  KEY idx_presupuestos_empresa (empresa_id, numero)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_config_envio (
  id INT AUTO_INCREMENT PRIMARY KEY,
  empresa_id INT NULL,
  nombre_perfil VARCHAR(100) NOT NULL DEFAULT '',
  smtp_host VARCHAR(200) NULL,
  smtp_puerto INT NULL DEFAULT 587,
  smtp_ssl TINYINT NULL DEFAULT 1,
  smtp_usuario VARCHAR(200) NULL,
  smtp_password VARCHAR(200) NULL,
  smtp_nombre VARCHAR(200) NULL,
  smtp_probado TINYINT NULL DEFAULT 0,
  wa_modo TINYINT NULL DEFAULT 0,
  wa_telefono VARCHAR(30) NULL,
  wa_apikey VARCHAR(100) NULL,
  tpl_email_asunto VARCHAR(300) NULL,
  tpl_email_cuerpo TEXT NULL,
  tpl_wa_mensaje TEXT NULL,
  firma_html LONGTEXT NULL,
  activo TINYINT NOT NULL DEFAULT 1,
  id_user_creator INT NULL,
  id_user_update INT NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE ge_formatosimpresion (
  id INT AUTO_INCREMENT PRIMARY KEY,
  ide INT NULL,
  tipo_documento VARCHAR(50) NULL,
  descripcion VARCHAR(200) NULL,
  archivo VARCHAR(260) NULL,
  aplicar_a VARCHAR(50) NULL,
  cliente_id INT NULL,
  pordefecto TINYINT NOT NULL DEFAULT 0,
  activo TINYINT NOT NULL DEFAULT 1,
  KEY idx_formatos_ide (ide, activo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

SET FOREIGN_KEY_CHECKS = 1;
