#pragma once
// A small bakery for the manufacturing-order tests: workshops, recipes, articles and the
// products of the recipes. Each test adds its orders, shares, batches and stock.

inline const char* const OrdersBaseData = R"SQL(
INSERT INTO ge_almacenes (id, descripcion, activo) VALUES (1, 'Almacén Central', 1);
INSERT INTO ge_obradores (id, nombre, activo) VALUES (1, 'Obrador Norte', 1), (2, 'Obrador Sur', 1), (3, 'Antiguo', 0);
INSERT INTO ob_recetas (id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo) VALUES
  (10, 'Panettone Clásico', 0, 0, 'C', 1), (11, 'Pan Dulce', 0, 0, 'D', 1), (12, 'Masa Vacía', 0, 0, 'V', 1);
INSERT INTO ge_articulos (id, codigo, descripcion, activo) VALUES
  (101, 'A', 'Clásico 1 kg', 1), (102, 'B', 'Chocolate 1 kg', 1), (103, 'C', 'Frutas 1 kg', 1), (1234, 'N', 'Especial Navidad', 1);
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base, activo) VALUES
  (10, 101, 189, 1), (10, 102, 100, 1), (10, 103, 50, 1), (10, 1234, 10, 0), (11, 1234, 20, 0);
)SQL";
