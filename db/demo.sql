-- Demo data: an artisan panettone maker. Loads into a database that holds db/schema.sql.
-- Dates are relative to the day it is loaded, so "today" always has work on it.

INSERT INTO ge_empresas (id, nombre, cif_nif, activo) VALUES
  (1, 'Hornos La Espiga S.L.', 'B12345678', 1),
  (2, 'Espiga Distribución S.L.', 'B87654321', 1);

INSERT INTO ge_series (empresa_id, serie, activo, por_defecto, fecha_inicio, fecha_fin,
                       sig_numero_albaran, sig_numero_factura, sig_numero_presupuesto) VALUES
  (1, 'A', 1, 1, NULL, NULL, 1250, 845, 97),
  (1, 'R', 1, 0, DATE_SUB(CURDATE(), INTERVAL 60 DAY), DATE_ADD(CURDATE(), INTERVAL 30 DAY), 15, 8, 1),
  (2, 'D', 1, 1, NULL, NULL, 310, 122, 5);

INSERT INTO ge_obradores (id, nombre, activo) VALUES
  (1, 'Obrador Principal', 1),
  (2, 'Obrador Pastelería', 1),
  (3, 'Obrador Antiguo', 0);

INSERT INTO ge_almacenes (id, descripcion, activo) VALUES
  (1, 'Almacén Central', 1),
  (2, 'Tienda Plaza Mayor', 1),
  (3, 'Almacén Temporal', 0);

INSERT INTO ge_materias_primas (id, descripcion) VALUES
  (1001, 'Harina de fuerza W380'),
  (1002, 'Azúcar blanco'),
  (1003, 'Mantequilla 82%'),
  (1004, 'Yema de huevo pasteurizada'),
  (1005, 'Levadura fresca'),
  (1006, 'Chocolate negro 70%'),
  (1007, 'Pistacho tostado'),
  (1008, 'Naranja confitada'),
  (1009, 'Sal fina'),
  (1010, 'Agua'),
  (1011, 'Miel de azahar'),
  (1012, 'Vainilla Bourbon'),
  (3084, 'Masa Madre');

INSERT INTO ge_articulos (id, codigo, descripcion, precio, activo) VALUES
  (101, 'PAN-CLA-1K', 'Panettone Clásico 1 kg', 18.50, 1),
  (102, 'PAN-CLA-500', 'Panettone Clásico 500 g', 10.90, 1),
  (103, 'PAN-CHO-1K', 'Panettone Chocolate 1 kg', 21.00, 1),
  (104, 'PAN-PIS-1K', 'Panettone Pistacho 1 kg', 26.00, 1),
  (105, 'PDR-VAI-1K', 'Pandoro Vainilla 1 kg', 17.00, 1),
  (106, 'GAL-MAN-250', 'Galletas de Mantequilla 250 g', 4.80, 1),
  (107, 'BIZ-YOG-600', 'Bizcocho de Yogur 600 g', 6.20, 1),
  (108, 'COL-PAS-750', 'Colomba Pascual 750 g', 19.00, 0);

-- Recipes: 3 mother dough, 22 first paste, 5 and 6 base doughs, flavours and ordinary ones.
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (3, 'Masa Madre', 0, 1, 'MM', 1),
  (5, 'Masa Base Panettone', 1, 0, 'MB', 1),
  (6, 'Masa Base Pandoro', 1, 0, 'PD', 1),
  (7, 'Masa Madre Integral', 0, 1, 'MI', 1),
  (10, 'Panettone Clásico', 0, 0, 'C', 1),
  (11, 'Panettone Chocolate', 0, 0, '', 1),
  (12, 'Panettone Pistacho', 0, 0, 'T', 1),
  (13, 'Panettone Naranja Confitada', 0, 0, 'N', 1),
  (14, 'Pandoro Vainilla', 0, 0, 'V', 1),
  (15, 'Galletas de Mantequilla', 0, 0, 'G', 1),
  (16, 'Bizcocho de Yogur', 0, 0, NULL, 1),
  (17, 'Colomba Pascual', 0, 0, 'K', 0),
  (22, '1er Empaste', 0, 0, 'E1', 1);

-- Units of each article from one whole mass; NULL and 0 count as the default.
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES
  (10, 101, 189, 1),
  (10, 102, 378, 1),
  (11, 103, NULL, 1),
  (12, 104, 0, 1),
  (14, 105, 200, 1),
  (15, 106, 480, 1),
  (16, 107, 60, 1),
  (17, 108, 250, 1);

INSERT INTO ob_recetas_procesos (id, receta_id, descripcion, orden) VALUES
  (1, 3, 'Refresco de masa madre', 1),
  (2, 22, 'Primer empaste', 1),
  (3, 5, 'Segundo empaste', 1),
  (4, 5, 'Formado y fermentación', 2),
  (5, 6, 'Amasado pandoro', 1),
  (6, 7, 'Refresco integral', 1),
  (7, 10, 'Inclusiones clásico', 1),
  (8, 11, 'Inclusiones chocolate', 1),
  (9, 12, 'Inclusiones pistacho', 1),
  (10, 14, 'Aromatizado vainilla', 1),
  (11, 15, 'Galletas', 1),
  (12, 16, 'Bizcocho', 1);

INSERT INTO ob_procesos_ingredientes (proceso_id, id_materia_prima, cantidad_base, unidad) VALUES
  (1, 1001, 5, 'kg'), (1, 1010, 2.5, 'kg'), (1, 3084, 2.5, 'kg'),
  (2, 3084, 1200, 'g'), (2, 1001, 10, 'kg'), (2, 1002, 2500, 'gr'), (2, 1010, 4.2, 'kg'),
  (3, 1001, 4, 'kg'), (3, 1003, 3500, 'g'), (3, 1004, 2800, 'g'), (3, 1002, 1500, 'gr'),
  (3, 1011, 300, 'g'), (3, 1009, 80, 'g'),
  (4, 1012, 15, 'g'),
  (5, 3084, 1.5, 'kg'), (5, 1001, 12, 'kg'), (5, 1003, 4, 'kg'), (5, 1004, 3, 'kg'),
  (6, 1001, 5, 'kg'), (6, 1010, 2.6, 'kg'), (6, 3084, 2, 'kg'),
  (7, 1008, 1800, 'g'), (7, 1012, 10, 'g'),
  (8, 1006, 2500, 'g'),
  (9, 1007, 2200, 'gr'),
  (10, 1012, 25, 'g'),
  (11, 1001, 6, 'kg'), (11, 1003, 4, 'kg'), (11, 1002, 2, 'kg'),
  (12, 1001, 3, 'kg'), (12, 1002, 2.5, 'kg'), (12, 1005, 120, 'g');

INSERT INTO ge_clientes_grupos (id, nombre) VALUES (1, 'Distribuidores'), (2, 'Tiendas propias');

INSERT INTO ge_clientes (id, nombre, cif_nif, clientesgrupo_id, activo) VALUES
  (1, 'Gourmet Norte S.A.', 'A11111111', 1, 1),
  (2, 'Cafetería El Reloj', 'B22222222', NULL, 1),
  (3, 'Tienda Plaza Mayor', 'B33333333', 2, 1),
  (4, 'Hotel Miramar', 'B44444444', NULL, 1);

INSERT INTO ge_clientes_grupos_precios (id_cliente_grupo, id_articulo, precio, und_min, und_max,
                                        valido_desde, valido_hasta) VALUES
  (1, 101, 14.90, 10, 50, NULL, NULL),
  (1, 101, 15.90, NULL, NULL, NULL, NULL),
  (1, 103, 17.50, NULL, NULL, DATE_SUB(CURDATE(), INTERVAL 30 DAY), NULL);

INSERT INTO ge_clientes_precios (id_cliente, id_articulo, precio, valido_desde, valido_hasta) VALUES
  (2, 101, 16.75, DATE_SUB(CURDATE(), INTERVAL 1 MONTH), NULL),
  (4, 104, 23.00, NULL, DATE_ADD(CURDATE(), INTERVAL 90 DAY));

-- Orders: pending and confirmed ones count for the deficit; delivered and cancelled do not.
INSERT INTO ge_pedidos (id, cliente_id, fecha, fecha_entrega, estado) VALUES
  (1, 1, DATE_SUB(CURDATE(), INTERVAL 3 DAY), DATE_ADD(CURDATE(), INTERVAL 7 DAY), 'PENDIENTE'),
  (2, 3, DATE_SUB(CURDATE(), INTERVAL 2 DAY), DATE_ADD(CURDATE(), INTERVAL 5 DAY), 'CONFIRMADO'),
  (3, 2, DATE_SUB(CURDATE(), INTERVAL 20 DAY), DATE_SUB(CURDATE(), INTERVAL 10 DAY), 'ENTREGADO'),
  (4, 4, DATE_SUB(CURDATE(), INTERVAL 1 DAY), DATE_ADD(CURDATE(), INTERVAL 10 DAY), 'PENDIENTE'),
  (5, 2, DATE_SUB(CURDATE(), INTERVAL 5 DAY), NULL, 'CANCELADO');

INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES
  (1, 101, 250), (1, 103, 120),
  (2, 101, 60), (2, 104, 40), (2, 105, 90),
  (3, 101, 500), (3, 106, 300),
  (4, 104, 30), (4, 106, 200), (4, 107, 45),
  (5, 103, 1000);

-- Batches: yesterday's production and today's first masses.
INSERT INTO ge_lotes (id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones,
                      activo, id_user_creator, id_user_update) VALUES
  (1, 118, '118', 3, NULL, 1, DATE_SUB(CURDATE(), INTERVAL 1 DAY), 'Masa madre para hoy', 1, 1, 1),
  (2, 119, '119', 5, NULL, 1, DATE_SUB(CURDATE(), INTERVAL 1 DAY), NULL, 1, 1, 1),
  (3, 119, 'C1011911', 10, 101, 1, DATE_SUB(CURDATE(), INTERVAL 1 DAY), NULL, 1, 1, 1),
  (4, 120, '120', 3, NULL, 1, CURDATE(), 'Masa madre', 1, 1, 1),
  (5, 121, '121', 22, NULL, 1, CURDATE(), '1er empaste', 1, 1, 1),
  (6, 122, '122', 5, NULL, 1, CURDATE(), 'Masa 1', 1, 1, 1),
  (7, 122, 'C1120122', 10, 101, 1, CURDATE(), NULL, 1, 1, 1),
  (8, 117, '117', 15, 106, 2, DATE_SUB(CURDATE(), INTERVAL 2 DAY), 'Lote anulado', 0, 1, 1);

INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, id_formato_presentacion, estado_fabricacion,
                               cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator) VALUES
  (1, 101, 3, 1, 'PRODUCIDO', 189, 189, 40, NOW(), 1),
  (1, 101, 7, 1, 'PENDIENTE', 189, 0, 0, NOW(), 1),
  (1, 104, NULL, 1, 'PRODUCIDO', 25, 25, NULL, NOW(), 1),
  (2, 106, NULL, 1, 'PRODUCIDO', 120, 120, 0, NOW(), 1),
  (1, 105, NULL, 1, 'CANCELADO', 100, 0, 0, NOW(), 1);

INSERT INTO ob_elaboraciones (id, tipo, fecha, id_obrador, id_receta, lote_id, multiplicador, numero_masas,
                              elaboracion_origen_id, reparto_modo, observaciones, hora_inicio, hora_fin,
                              temp_obrador, temp_masa_final, tiempo_real_minutos, ok_visual, id_user_creator) VALUES
  (1, 'primer_empaste', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 1, 3, 1, 1, 1, NULL, NULL, 'Masa madre', '06:00:00', '06:40:00', 24.5, 26.0, 40, 1, 1),
  (2, 'segundo_empaste', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 1, 5, 2, 1, 1, 1, 'porcentaje', 'Masa 1', '07:00:00', '08:10:00', 25.0, 27.5, 70, 1, 1),
  (3, 'primer_empaste', CURDATE(), 1, 3, 4, 1, 1, NULL, NULL, 'Masa madre', '05:45:00', NULL, 24.0, NULL, NULL, 0, 1),
  (4, 'primer_empaste', CURDATE(), 1, 22, 5, 1, 1, NULL, NULL, '1er empaste', NULL, NULL, NULL, NULL, NULL, 0, 1),
  (5, 'segundo_empaste', CURDATE(), 1, 5, 6, 1, 1, 4, 'porcentaje', 'Masa 1', NULL, NULL, NULL, NULL, NULL, 0, 1);

INSERT INTO ob_elaboraciones_reparto (elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id, id_user_creator) VALUES
  (2, 'Panettone Clásico 1 kg', 100, 189, 3, 1),
  (5, 'Panettone Clásico 1 kg', 100, 189, 7, 1);

INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, descripcion, lote, fecha) VALUES
  (1, 1001, 'Harina de fuerza W380', 'HF-2611-07', DATE_SUB(CURDATE(), INTERVAL 12 DAY)),
  (2, 1003, 'Mantequilla 82%', 'MT-2611-21', DATE_SUB(CURDATE(), INTERVAL 6 DAY)),
  (3, 1004, 'Yema de huevo pasteurizada', 'YH-2612-02', DATE_SUB(CURDATE(), INTERVAL 4 DAY));

INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES
  (2, 1, 4, 'kg'), (2, 2, 3.5, 'kg'), (2, 3, 2.8, 'kg');

-- Sending profile for the demo: a mail server on this machine.
INSERT INTO ge_config_envio (empresa_id, nombre_perfil, smtp_host, smtp_puerto, smtp_ssl, smtp_usuario,
                             smtp_password, smtp_nombre, smtp_probado, wa_modo, wa_telefono, wa_apikey,
                             tpl_email_asunto, tpl_email_cuerpo, tpl_wa_mensaje, firma_html, activo,
                             id_user_creator, id_user_update) VALUES
  (1, 'Correo local de pruebas', '127.0.0.1', 2525, 0, 'planificacion@laespiga.test', 'demo-no-secreto',
   'Planificación La Espiga', 0, 0, '', '',
   'Planificación de producción {fecha}', 'Adjuntamos la planificación de producción.',
   'Planificación de producción adjunta', '<p>Hornos La Espiga</p>', 1, 1, 1);

INSERT INTO ge_formatosimpresion (ide, tipo_documento, descripcion, archivo, aplicar_a, cliente_id, pordefecto, activo) VALUES
  (1, 'PLANIFICACION', 'Planificación de producción', 'planificacion_produccion.fr3', 'PLANIFICACIONES', NULL, 1, 1),
  (1, 'ORDEN_FABRICACION', 'Orden de fabricación', 'orden_fabricacion.fr3', 'ORDENES_FABRICACION', NULL, 1, 1),
  (1, 'GENERAL', 'Listado general', 'listado_general.fr3', 'TODOS', 0, 0, 1),
  (1, 'ALBARAN', 'Albarán valorado', 'albaran_valorado.fr3', 'ALBARANES', NULL, 1, 1);

-- Traceability: the flour lot of yesterday's kneadings also went into today's, and yesterday's
-- Panettone Clásico left on two delivery notes (their lines carry no batch).
INSERT INTO ge_entradas_materias_primas (id, id_materia_prima, descripcion, lote, fecha) VALUES
  (4, 1001, 'Harina de fuerza W380', 'HF-2611-07', DATE_SUB(CURDATE(), INTERVAL 3 DAY)),
  (5, 1005, 'Levadura fresca', 'LV-2612-09', DATE_SUB(CURDATE(), INTERVAL 2 DAY));

INSERT INTO ob_lotes_consumidos (elaboracion_id, lote_consumido_id, cantidad, unidad) VALUES
  (1, 1, 6, 'kg'), (3, 4, 6, 'kg'), (4, 4, 12, 'kg'), (4, 5, 0.4, 'kg'), (5, 2, 3.5, 'kg'), (5, 3, 2.8, 'kg');

INSERT INTO ge_albaranes (id, empresa_id, serie, numero, cliente_id, fecha) VALUES
  (1, 1, 'A', 1248, 2, CURDATE()), (2, 1, 'A', 1249, 4, CURDATE());

INSERT INTO ge_albaranes_lineas (albaran_id, id_articulo, cantidad, precio) VALUES
  (1, 101, 24, 18.5), (2, 101, 12, 18.5), (2, 104, 5, 9.9);

-- Shelf life printed on the labels (best-before); the Easter colomba has none yet.
UPDATE ge_articulos SET vida_util_dias = 180, vida_util_caducidad = 0 WHERE id IN (101, 102, 103, 104);
UPDATE ge_articulos SET vida_util_dias = 150, vida_util_caducidad = 0 WHERE id = 105;
UPDATE ge_articulos SET vida_util_dias = 270, vida_util_caducidad = 0 WHERE id = 106;
UPDATE ge_articulos SET vida_util_dias = 30, vida_util_caducidad = 0 WHERE id = 107;
