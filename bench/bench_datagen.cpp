// Generates the benchmark's data set: recipes, articles, recipe products, pending orders and
// their lines, packaged stock and earlier batches, as tab-separated files plus load.sql, which
// loads them with LOAD DATA into the current database (schema already created).
//
//   bench_datagen S|M|L OUTDIR [SEED]
//
// S = 100 recipes, 2,000 articles, 30,000 order lines, 10,000 manufacturing orders; M = 1,000
// recipes, 20,000 articles, 300,000 order lines, 50,000 manufacturing orders; L = M with
// 1,500,000 order lines and 200,000 manufacturing orders. Manufacturing orders come with one
// to three flavour shares, each with a batch of its own and that batch's packaged stock, and
// weighings when finished; a delivery note for every four orders, with one to five lines. The
// same seed gives the same files.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Row counts for each size: orders are Lineas / 10, earlier batches are Recetas * 5, and delivery
// notes are Elaboraciones / 4.
struct TSize {
    int Recetas, Articulos, Lineas, Elaboraciones;
};

// The word pool for generated names; some entries are UTF-8, which load.sql reads as utf8mb4.
const char* const Palabras[] = {"Croissant", "Napolitana", "Brioche", "Ensaimada", "Rosquilla", "Magdalena", "Bizcocho",
                                "Trenza",    "Palmera",    "Caracola", "Berlina",   "Cañada",    "Milhoja",   "Tarta",
                                "Chocolate", "Crema",      "Nata",     "Pistacho",  "Avellana",  "Limón",     "Fresa",
                                "Almendra",  "Canela",     "Yema",     "Manzana",   "Frambuesa", "Coco",      "Turrón"};
constexpr int NumPalabras = sizeof Palabras / sizeof Palabras[0];

// Opens DIR/TABLE.tsv for writing, or prints the reason and exits the process with status 1. The
// destructor closes the file, so each brace block below finishes its files when it ends.
class TWriter {
public:
    TWriter(const std::string& dir, const char* table) : FName(table)
    {
        const std::string path = dir + "/" + table + ".tsv";
        FFile = std::fopen(path.c_str(), "w");
        if (!FFile) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    ~TWriter() { std::fclose(FFile); }
    std::FILE* File() { return FFile; }

private:
    std::string FName;
    std::FILE* FFile;
};

}  // namespace

int main(int argc, char** argv)
{
    // The strlen check is needed because strchr also matches the terminating null, so an empty
    // first argument would otherwise pass.
    if (argc < 3 || std::strlen(argv[1]) != 1 || !std::strchr("SML", argv[1][0])) {
        std::fprintf(stderr, "usage: %s S|M|L OUTDIR [SEED]\n", argv[0]);
        return 2;
    }
    // L keeps M's recipes and articles and grows only the order lines and manufacturing orders.
    const TSize size = argv[1][0] == 'S' ? TSize{100, 2000, 30000, 10000}
                     : argv[1][0] == 'M' ? TSize{1000, 20000, 300000, 50000}
                                         : TSize{1000, 20000, 1500000, 200000};
    const std::string dir = argv[2];
    // strtoull turns a non-numeric seed into 0. Every value below is drawn from this one engine in
    // program order, so adding or moving a draw changes all later rows.
    std::mt19937_64 rnd(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261213);
    // Both bounds are inclusive: uniform(1, 3) gives 1, 2 or 3.
    const auto uniform = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const auto chance = [&rnd](double p) { return std::uniform_real_distribution<double>(0, 1)(rnd) < p; };
    const auto palabra = [&] { return Palabras[uniform(0, NumPalabras - 1)]; };

    {
        // Warehouse ids 1 to 3 are the range the stock rows draw with uniform(1, 3).
        TWriter w(dir, "ge_almacenes");
        std::fputs("1\tAlmacén Central\t1\n2\tTienda Norte\t1\n3\tTienda Sur\t1\n", w.File());
    }
    {
        // Workshop ids 1 and 2 are the range the manufacturing orders draw with uniform(1, 2).
        TWriter w(dir, "ge_obradores");
        std::fputs("1\tObrador Principal\t1\n2\tObrador Pastelería\t1\n", w.File());
    }
    {
        // Raw material 3084 is the only ingredient written for the base recipes below.
        TWriter w(dir, "ge_materias_primas");
        std::fputs("3084\tMASA MADRE\t1\n3085\tHarina de fuerza\t1\n", w.File());
    }

    // Recipes: 3 mother dough, 22 first paste, 5 and one in fifty more are base doughs.
    {
        TWriter w(dir, "ob_recetas");
        for (int id = 1; id <= size.Recetas; ++id) {
            // For S (100 recipes), the base doughs are recipes 5, 50 and 100.
            const bool madre = id == 3, base = id == 5 || id % 50 == 0;
            // \N is the null marker LOAD DATA reads; about one in five recipes has no prefix, and
            // the rest get two random capital letters.
            std::string prefijo = chance(0.2) ? std::string("\\N") : std::string(1, char('A' + uniform(0, 25))) + char('A' + uniform(0, 25));
            std::fprintf(w.File(), "%d\t%s %s %04d\t%d\t%d\t%s\t1\n", id,
                         madre ? "MASA MADRE" : id == 22 ? "1er EMPASTE" : base ? "MASA BASE" : palabra(), palabra(), id,
                         base ? 1 : 0, madre ? 1 : 0, prefijo.c_str());
        }
    }
    {
        TWriter procesos(dir, "ob_recetas_procesos"), ingredientes(dir, "ob_procesos_ingredientes");
        for (int id = 1; id <= size.Recetas; ++id) {
            // Only the mother dough and the base doughs get a process and an ingredient, each with
            // the recipe's own id.
            if (id != 3 && id != 5 && id % 50 != 0) continue;
            std::fprintf(procesos.File(), "%d\t%d\tAmasado\t1\n", id, id);
            // Amount is between 1.00 and 2.00 kg, in steps of 0.01.
            std::fprintf(ingredientes.File(), "%d\t%d\t3084\t%.3f\tkg\n", id, id, 1.0 + uniform(0, 100) / 100.0);
        }
    }

    {
        TWriter w(dir, "ge_articulos");
        // Code is A plus six digits of the id, price is 0.50 to 9.00, and about 97 in 100 articles
        // are active.
        for (int id = 1; id <= size.Articulos; ++id)
            std::fprintf(w.File(), "%d\tA%06d\t%s %s %s %d\t%.2f\t%d\n", id, id, palabra(), palabra(), palabra(), id,
                         uniform(50, 900) / 100.0, chance(0.97) ? 1 : 0);
    }
    // Every article belongs to one ordinary recipe; one in twenty to a second one.
    {
        TWriter w(dir, "ob_recetas_productos");
        int rp = 0;
        // Maps an article to a recipe in 1..Recetas while avoiding 3 and 22. With 100 recipes,
        // article 221 gives 221 % 100 + 1 = 22, which becomes recipe 1.
        const auto receta = [&](int articulo) {
            int r = articulo % size.Recetas + 1;
            if (r == 3 || r == 22) r = 1;
            return r;
        };
        for (int a = 1; a <= size.Articulos; ++a) {
            // About one article in twenty gets a second row, using the recipe of another random
            // article.
            const int extra = chance(0.05) ? 1 : 0;
            for (int k = 0; k <= extra; ++k) {
                const int r = k == 0 ? receta(a) : receta(uniform(1, size.Articulos));
                const char* activo = chance(0.98) ? "1" : "0";
                // unidades_base is null one time in ten; otherwise it is zero about once in 51 and
                // between 40 and 300 the rest of the time.
                if (chance(0.1)) std::fprintf(w.File(), "%d\t%d\t%d\t\\N\t%s\n", ++rp, r, a, activo);
                else std::fprintf(w.File(), "%d\t%d\t%d\t%d\t%s\n", ++rp, r, a, uniform(0, 50) == 0 ? 0 : uniform(40, 300), activo);
            }
        }
    }

    // Orders of every state; about seven in ten lines are still to serve.
    const int pedidos = size.Lineas / 10;
    {
        TWriter w(dir, "ge_pedidos");
        // Drawing an index from 0 to 9 gives pending half the time, confirmed and served two in
        // ten each, and annulled one in ten.
        const char* estados[] = {"PENDIENTE", "PENDIENTE", "PENDIENTE", "PENDIENTE", "PENDIENTE",
                                 "CONFIRMADO", "CONFIRMADO", "SERVIDO", "SERVIDO", "ANULADO"};
        // Customer ids 1 to 500 match the customers written further down; the delivery day is
        // between 1 and 28 of the twelfth month.
        for (int id = 1; id <= pedidos; ++id)
            std::fprintf(w.File(), "%d\t%d\t2026-%02d-%02d\t2026-12-%02d\t%s\n", id, uniform(1, 500), uniform(1, 12), uniform(1, 28),
                         uniform(1, 28), estados[uniform(0, 9)]);
    }
    {
        TWriter w(dir, "ge_pedidos_lineas");
        // Quantity is a whole 1 to 40, with .500 added one time in ten.
        for (int id = 1; id <= size.Lineas; ++id)
            std::fprintf(w.File(), "%d\t%d\t%d\t%d.%03d\n", id, uniform(1, pedidos), uniform(1, size.Articulos), uniform(1, 40),
                         chance(0.1) ? 500 : 0);
    }
    // Packaged stock: about one row per article, spread over the warehouses and states.
    {
        TWriter w(dir, "ge_stock_envasado");
        const char* estados[] = {"PENDIENTE", "EN AMASADO", "FINALIZADO"};
        // Ids run from 1 to Articulos, but the article is random, so some articles have several
        // rows and some none. The batch is always null, and the reserved quantity is null half the
        // time.
        for (int id = 1; id <= size.Articulos; ++id) {
            const int articulo = uniform(1, size.Articulos);
            std::fprintf(w.File(), "%d\t%d\t%d\t\\N\t1\t%s\t%d\t0\t%s\t2026-11-30 08:00:00\t1\n", id, uniform(1, 3), articulo,
                         estados[uniform(0, 2)], uniform(0, 400), chance(0.5) ? "\\N" : std::to_string(uniform(0, 40)).c_str());
        }
    }
    // Earlier batches, so that the next code and today's count have rows to look at.
    {
        TWriter w(dir, "ge_lotes");
        // The codigo column receives the plain id and codigo_antiguo receives L followed by seven
        // digits; the article is null.
        for (int id = 1; id <= size.Recetas * 5; ++id)
            std::fprintf(w.File(), "%d\t%d\tL%07d\t%d\t\\N\t1\t2026-%02d-%02d\t\\N\t1\t1\t1\n", id, id, id, uniform(1, size.Recetas),
                         uniform(1, 12), uniform(1, 28));
    }

    // Manufacturing orders of a year, in every state; their shares' batches follow the earlier ones.
    {
        TWriter ordenes(dir, "ob_elaboraciones"), repartos(dir, "ob_elaboraciones_reparto"), lotes(dir, "ge_lotes_repartos"),
            pesadas(dir, "ob_lotes_consumidos"), stock(dir, "ge_stock_repartos");
        // Counters start past the earlier rows because the share batches also go into ge_lotes and
        // the share stock into ge_stock_envasado, so the ids must not overlap.
        int lote = size.Recetas * 5, reparto = 0, pesada = 0, existencia = size.Articulos;
        // Indexed by min(state, 4): states 0 to 2 are pending, 3 is being kneaded, and 4 to 9 are
        // all finished.
        const char* const estadosStock[] = {"PENDIENTE", "PENDIENTE", "PENDIENTE", "EN AMASADO", "FINALIZADO"};
        for (int id = 1; id <= size.Elaboraciones; ++id) {
            const int receta = uniform(1, size.Recetas), mes = uniform(1, 12), dia = uniform(1, 28), masas = uniform(1, 4);
            const int estado = uniform(0, 9);   // 0-2 waiting, 3 being kneaded, the rest finished
            // These fields stay \N (null) unless the order's state reaches the point that fills
            // them.
            char inicio[16] = "\\N", fin[16] = "\\N", temp[16] = "\\N", minutos[16] = "\\N";
            if (estado >= 3) std::snprintf(inicio, sizeof inicio, "%02d:%02d:00", uniform(4, 9), uniform(0, 59));
            if (estado >= 4) {
                std::snprintf(fin, sizeof fin, "%02d:%02d:00", uniform(10, 14), uniform(0, 59));
                std::snprintf(temp, sizeof temp, "%d.%d", uniform(24, 28), uniform(0, 9));
                std::snprintf(minutos, sizeof minutos, "%d", uniform(60, 300));
            }
            // Every order is of type segundo_empaste with multiplier 1; about one in ten carries a
            // note.
            std::fprintf(ordenes.File(), "%d\tsegundo_empaste\t2026-%02d-%02d\t%d\t%d\t%d\t1\t%s\t%s\t%s\t%s\t%s\n", id, mes, dia,
                         uniform(1, 2), receta, masas, inicio, fin, temp, minutos,
                         chance(0.1) ? "Turno de noche" : "\\N");
            const int sabores = uniform(1, 3);
            for (int k = 0; k < sabores; ++k) {
                const int articulo = uniform(1, size.Articulos);
                ++lote;
                // Batch code is a recipe letter, the day, a month letter and the last four digits
                // of the id. Recipe 28, day 7, month 3 and batch 1234 give C07C1234, and two
                // batches whose ids differ by 10000 can share a code.
                std::fprintf(lotes.File(), "%d\t%d\t%c%02d%c%04d\t%d\t%d\t1\t2026-%02d-%02d\t\\N\t1\t1\t1\n", lote, lote,
                             'A' + receta % 26, dia, 'A' + mes - 1, lote % 10000, receta, articulo, mes, dia);
                const int unidades = uniform(20, 400);
                // Each flavour takes an equal share, so three flavours get 33.333 each;
                // lote_inclusion_id points to the share's own batch.
                std::fprintf(repartos.File(), "%d\t%d\t%s\t%.3f\t%d\t%d\n", ++reparto, id, palabra(), 100.0 / sabores,
                             unidades, lote);
                // The share's packaged stock, in the state of its order.
                std::fprintf(stock.File(), "%d\t%d\t%d\t%d\t%d\t1\t%s\t%d\t%d\t0\t2026-%02d-%02d 08:00:00\t1\n", ++existencia,
                             uniform(1, 3), articulo, lote, reparto, estadosStock[std::min(estado, 4)], unidades,
                             estado >= 4 ? unidades : 0, mes, dia);
            }
            // Only finished orders get a weighing, and it consumes a random batch among the
            // earlier ones, 1 to Recetas * 5.
            if (estado >= 4)
                std::fprintf(pesadas.File(), "%d\t%d\t%d\t%d.%03d\tkg\n", ++pesada, id, uniform(1, size.Recetas * 5),
                             uniform(1, 30), uniform(0, 999));
        }
    }

    // Customers and a year of delivery notes, one for every four orders, with one to five lines
    // of the articles the orders make.
    {
        TWriter empresas(dir, "ge_empresas"), clientes(dir, "ge_clientes"), albaranes(dir, "ge_albaranes"),
            lineas(dir, "ge_albaranes_lineas");
        // One company and 500 customers, matching the company and customer ids drawn for the
        // orders and delivery notes.
        std::fputs("1\tObrador Central S.L.\tB00000001\t1\n", empresas.File());
        for (int id = 1; id <= 500; ++id) std::fprintf(clientes.File(), "%d\tCliente %d\tC%08d\t1\n", id, id, id);
        int linea = 0;
        // S gives 10,000 / 4 = 2,500 delivery notes, each numbered with its own id in series A.
        for (int id = 1; id <= size.Elaboraciones / 4; ++id) {
            std::fprintf(albaranes.File(), "%d\t1\tA\t%d\t%d\t2026-%02d-%02d\n", id, id, uniform(1, 500), uniform(1, 12), uniform(1, 28));
            // Each note has one to five lines, with quantity 1 to 60 and price 0.50 to 9.00.
            for (int k = uniform(1, 5); k > 0; --k)
                std::fprintf(lineas.File(), "%d\t%d\t%d\t%d\t%.4f\n", ++linea, id, uniform(1, size.Articulos), uniform(1, 60),
                             uniform(50, 900) / 100.0);
        }
    }

    // load.sql holds each file path exactly as OUTDIR was given; with LOCAL, the client reads
    // those files.
    std::FILE* load = std::fopen((dir + "/load.sql").c_str(), "w");
    if (!load) {
        std::perror("load.sql");
        return 1;
    }
    struct TLoad {
        const char* Table;
        const char* Columns;
    };
    // Each column list must follow the field order of the matching fprintf above; a mismatch loads
    // values into the wrong columns without any error.
    const TLoad loads[] = {
        {"ge_almacenes", "id, descripcion, activo"},
        {"ge_obradores", "id, nombre, activo"},
        {"ge_materias_primas", "id, descripcion, activo"},
        {"ob_recetas", "id, descripcion, es_masa_base, es_masa_madre, prefijo_lote, activo"},
        {"ob_recetas_procesos", "id, receta_id, descripcion, orden"},
        {"ob_procesos_ingredientes", "id, proceso_id, id_materia_prima, cantidad_base, unidad"},
        {"ge_articulos", "id, codigo, descripcion, precio, activo"},
        {"ob_recetas_productos", "id, receta_id, articulo_id, unidades_base, activo"},
        {"ge_pedidos", "id, cliente_id, fecha, fecha_entrega, estado"},
        {"ge_pedidos_lineas", "id, id_pedido, id_articulo, cantidad"},
        {"ge_stock_envasado", "id, id_almacen, id_articulo, id_lote, id_formato_presentacion, estado_fabricacion, "
                              "cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator"},
        {"ge_lotes", "id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
                     "id_user_creator, id_user_update"},
        {"ob_elaboraciones", "id, tipo, fecha, id_obrador, id_receta, numero_masas, multiplicador, hora_inicio, hora_fin, "
                             "temp_masa_final, tiempo_real_minutos, observaciones"},
        {"ob_elaboraciones_reparto", "id, elaboracion_id, sabor, porcentaje, cantidad, lote_inclusion_id"},
        {"ge_lotes_repartos", "id, codigo, codigo_antiguo, id_receta, id_articulo, id_obrador, fecha, observaciones, activo, "
                              "id_user_creator, id_user_update"},
        {"ob_lotes_consumidos", "id, elaboracion_id, lote_consumido_id, cantidad, unidad"},
        {"ge_stock_repartos", "id, id_almacen, id_articulo, id_lote, id_reparto, id_formato_presentacion, estado_fabricacion, "
                              "cantidad_unidades, cantidad_producida, cantidad_reservada, created_at, id_user_creator"},
        {"ge_empresas", "id, nombre, cif_nif, activo"},
        {"ge_clientes", "id, nombre, cif_nif, activo"},
        {"ge_albaranes", "id, empresa_id, serie, numero, cliente_id, fecha"},
        {"ge_albaranes_lineas", "id, albaran_id, id_articulo, cantidad, precio"},
    };
    // Foreign key and unique checks are turned off so that the tables can load in this order even
    // though rows refer to each other.
    std::fputs("SET FOREIGN_KEY_CHECKS = 0;\nSET UNIQUE_CHECKS = 0;\n", load);
    // ge_lotes_repartos and ge_stock_repartos are not tables; their files load into ge_lotes and
    // ge_stock_envasado.
    for (const TLoad& l : loads) {
        // The shares' batches go into the batch table from a file of their own.
        const std::string table = std::strcmp(l.Table, "ge_lotes_repartos") == 0   ? "ge_lotes"
                                : std::strcmp(l.Table, "ge_stock_repartos") == 0 ? "ge_stock_envasado"
                                                                                 : l.Table;
        std::fprintf(load, "LOAD DATA LOCAL INFILE '%s/%s.tsv' INTO TABLE %s CHARACTER SET utf8mb4 (%s);\n", dir.c_str(), l.Table,
                     table.c_str(), l.Columns);
    }
    // Refreshes the index statistics of the loaded tables, so that plans are chosen on the new row
    // counts.
    std::fputs("ANALYZE TABLE ob_recetas, ob_recetas_productos, ge_articulos, ge_pedidos, ge_pedidos_lineas, ge_stock_envasado, "
               "ge_lotes, ob_elaboraciones, ob_elaboraciones_reparto, ob_lotes_consumidos, ge_albaranes, ge_albaranes_lineas;\n",
               load);
    std::fclose(load);
    return 0;
}
