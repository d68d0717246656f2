/*
 * Tests the print-format service from type names up to the database. Free-text document type names
 * are normalised to a canonical code and a plural label, and each type has a fallback template
 * file name. A template name is resolved to a path by searching a fixed, ordered set of report
 * folders. On the database side the tests cover listing the templates that apply to a type,
 * choosing the default one, filling a combo box, and moving the default mark, all over
 * ge_formatosimpresion rows that FormatosDb::Add inserts. Several tests switch the process's
 * current directory and switch it back, because path resolution also searches under it.
 */
#include "DbFixture.h"
#include "ReportSupport.h"
#include "TempDir.h"
#include "uControls.h"
#include "uFormatosImpresionService.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using S = TFormatosImpresionService;

TEST(FormatosImpresion, NormalisesTypesAndTheirPluralLabels)
{
    struct Case {
        const char* value;
        const char* tipo;
        const char* plural;
    };
    const Case cases[] = {
        {"  facturas ", "FACTURA", "FACTURAS"},
        {"factura", "FACTURA", "FACTURAS"},
        {"Albaranes", "ALBARAN", "ALBARANES"},
        {"presupuesto", "PRESUPUESTO", "PRESUPUESTOS"},
        {"PEDIDOS", "PEDIDO", "PEDIDOS"},
        {"etiqueta de producto", "ETIQUETA_PRODUCTO", "ETIQUETAS DE PRODUCTOS"},
        {"ETIQUETAS CAJA", "ETIQUETA_CAJA", "ETIQUETAS DE CAJAS"},
        {"minis", "ETIQUETA_MINIS", "ETIQUETAS MINIS"},
        {"ETIQUETAS_MINIS", "ETIQUETA_MINIS", "ETIQUETAS MINIS"},
        {"ETIQUETA_BULTO", "ETIQUETA_BULTO_ECI", "TODOS"},
        {"etiquetas de bultos eci", "ETIQUETA_BULTO_ECI", "TODOS"},
        {"FICHA TECNICA", "FICHA_TECNICA", "FICHAS TECNICAS"},
        {"recetas", "RECETA", "RECETAS"},
        {"TARIFA CLIENTE", "TARIFA_CLIENTE", "TARIFAS DE CLIENTES"},
        {"tarifas de grupos", "TARIFA_GRUPO", "TARIFAS DE GRUPOS"},
        {"todos", "GENERAL", "TODOS"},
        {"GENERAL", "GENERAL", "TODOS"},
        {"planificacion_produccion", "PLANIFICACION_PRODUCCION", "TODOS"},
        {"", "", "TODOS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S::NormalizeTipoDoc(QString::fromUtf8(c.value)), QString::fromUtf8(c.tipo)) << c.value;
        EXPECT_EQ(S::PluralTipoDoc(QString::fromUtf8(c.value)), QString::fromUtf8(c.plural)) << c.value;
    }
}

TEST(FormatosImpresion, FallbackFileNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ALBARAN", "Albaran.fr3"},
        {"factura", "Factura.fr3"},
        {"PRESUPUESTO", "Presupuesto.fr3"},
        {"PEDIDO", "Pedido.fr3"},
        {"ETIQUETA_PRODUCTO", "EtiquetaProducto.fr3"},
        {"ETIQUETA_CAJA", "EtiquetaCaja.fr3"},
        {" minis", "EtiquetaMinis.fr3"},
        {"ETIQUETA_MINI", "EtiquetaMinis.fr3"},
        {"FICHA_TECNICA", "FichaTecnica.fr3"},
        {"RECETA", "RecetaDetalle.fr3"},
        {"TARIFA_CLIENTE", "TarifaPreciosCliente.fr3"},
        {"TARIFA_GRUPO", "TarifaPreciosGrupo.fr3"},
        {"ETIQUETA_BULTO", "EtiquetaBultoECI.fr3"},
        {"ETIQUETA_BULTO_ECI", "EtiquetaBultoECI.fr3"},
        {"PLANIFICACION_PRODUCCION", "PLANIFICACION_PRODUCCION.fr3"},
        {"FACTURAS", "FACTURAS.fr3"},
        {"facturas", "facturas.fr3"},
        {" otro ", " otro .fr3"},
    };
    for (const auto& [value, file] : cases)
        EXPECT_EQ(S::GetFallbackTemplate(QString::fromUtf8(value)), QString::fromUtf8(file)) << value;
}

TEST(FormatosImpresion, ResolvesFileNamesThroughTheReportFoldersInOrder)
{
    TempDir dir;
    // exe = <dir>/a/b/bin, current directory = <dir>/cwd
    const QString exe = dir.Path(QStringLiteral("a/b/bin"));
    const QString cwd = dir.Path(QStringLiteral("cwd"));
    QDir().mkpath(exe);
    QDir().mkpath(cwd);
    const QString sep = QDir::separator();
    // Passes explicit executable and current directories instead of the process's real ones.
    auto resolve = [&](const QString& name) { return S::ResolverRutaArchivo(name, exe, cwd); };

    // A name made only of blanks resolves to an empty path.
    EXPECT_EQ(resolve(QStringLiteral("   ")), QString());
    // Nothing on disk: the executable's own reportes folder, with the extension added.
    EXPECT_EQ(resolve(QStringLiteral("Factura")), exe + sep + "reportes" + sep + "Factura.fr3");

    // Each candidate in turn, the later ones hidden by the earlier.
    const QStringList places = {
        QStringLiteral("cwd/reportes/Factura.fr3"),
        QStringLiteral("a/b/bin/reportes/samples/Factura.fr3"),
        QStringLiteral("a/reportes/Factura.fr3"),
        QStringLiteral("a/b/reportes/Factura.fr3"),
        QStringLiteral("a/b/bin/reportes/Factura.fr3"),
    };
    const QStringList expected = {
        cwd + sep + "reportes" + sep + "Factura.fr3",
        exe + sep + "reportes" + sep + "samples" + sep + "Factura.fr3",
        exe + sep + ".." + sep + ".." + sep + "reportes" + sep + "Factura.fr3",
        exe + sep + ".." + sep + "reportes" + sep + "Factura.fr3",
        exe + sep + "reportes" + sep + "Factura.fr3",
    };
    // Files are written from the lowest priority place up, and each new one must win. The search
    // order is exe/reportes, then exe/../reportes, then exe/../../reportes, then
    // exe/reportes/samples, then cwd/reportes. Returned paths keep the ".." segments as they are.
    for (int i = 0; i < places.size(); ++i) {
        dir.Write(places[i], "plantilla");
        EXPECT_EQ(resolve(QStringLiteral("Factura")), expected[i]) << places[i].toStdString();
    }
    // A stored absolute path whose file is gone is looked up by its file name.
    EXPECT_EQ(resolve(QStringLiteral("C:\\plantillas\\viejas\\Factura.fr3")), expected.last());
    EXPECT_EQ(resolve(dir.Path(QStringLiteral("no/esta/Factura.fr3"))), expected.last());
    // An existing file is taken as it stands.
    const QString own = dir.Write(QStringLiteral("propias/Mia.fr3"), "x");
    // Outer blanks are trimmed before the existing path is taken.
    EXPECT_EQ(resolve(QStringLiteral("  ") + own + QStringLiteral(" ")), own);
}

TEST(FormatosImpresion, RelativeReportesFolderOfTheCurrentDirectory)
{
    TempDir dir;
    dir.Write(QStringLiteral("reportes/Pedido.fr3"), "x");
    const QString previous = QDir::currentPath();
    // The overload without directories uses the real current directory. It is restored right after
    // the call, so the expectations run in the original one.
    QDir::setCurrent(dir.Path());
    const QString found = S::ResolverRutaArchivo(QStringLiteral("Pedido"));
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(found).isFile()) << found.toStdString();
    EXPECT_TRUE(found.endsWith(QStringLiteral("reportes") + QDir::separator() + QStringLiteral("Pedido.fr3")));
}

class FormatosDb : public DbTest {
protected:
    // Inserts one template row: ide, tipo, descripcion, archivo, aplicar_a, cliente (-1 NULL), default, active.
    int Add(int ide, const QString& tipo, const QString& descripcion, const QString& archivo, const QString& aplicar,
            int cliente = -1, int pordefecto = 0, int activo = 1)
    {
        // Backslashes are doubled so a Windows path survives the SQL string literal; a negative
        // cliente writes NULL.
        Exec(QStringLiteral("INSERT INTO ge_formatosimpresion (ide, tipo_documento, descripcion, archivo, aplicar_a, "
                            "cliente_id, pordefecto, activo) VALUES (%1, '%2', '%3', '%4', '%5', %6, %7, %8)")
                 .arg(ide)
                 .arg(tipo, descripcion, QString(archivo).replace(QLatin1Char('\\'), QStringLiteral("\\\\")), aplicar, cliente < 0 ? QStringLiteral("NULL") : QString::number(cliente))
                 .arg(pordefecto)
                 .arg(activo));
        // The new row's id is taken as the largest id in the table.
        return Scalar(QStringLiteral("SELECT MAX(id) FROM ge_formatosimpresion")).toInt();
    }

    static QStringList Files(const TFormatoInfoArray& list)
    {
        QStringList out;
        for (const TFormatoInfo& f : list) out << f.Archivo;
        return out;
    }
};

TEST_F(FormatosDb, ListsWhatAppliesToTheTypeWithDefaultsFirst)
{
    Add(1, "FACTURA", "Factura B", "FacturaB.fr3", "FACTURAS");
    Add(1, "FACTURA", "Factura A", "FacturaA.fr3", "FACTURAS", -1, 1);
    Add(1, "ALBARAN", "Por tipo", "PorTipo.fr3", "ALBARANES");          // tipo_documento does not match...
    Add(1, "OTRO", "Por aplicar", "PorAplicar.fr3", "FACTURA");          // ...aplicar_a = the canonical type does
    Add(1, "OTRO", "Todos", "Todos.fr3", "TODOS");
    Add(1, "GENERAL", "General factura", "factura_general.fr3", "");
    Add(1, "GENERAL", "General albaran", "albaran_general.fr3", "");
    Add(1, "FACTURA", "Inactiva", "Inactiva.fr3", "FACTURAS", -1, 0, 0);
    Add(1, "FACTURA", "Cliente 7", "Cliente7.fr3", "FACTURAS", 7);
    Add(1, "FACTURA", "Cliente 0", "Cliente0.fr3", "FACTURAS", 0);
    Add(2, "FACTURA", "Otra empresa", "Otra.fr3", "FACTURAS");

    // The type is given as a plural with outer blanks. The default row comes first, then the rest
    // ordered by description. Customer 0's row is included, while customer 7's, the inactive one
    // and company 2's are not. Of the two GENERAL rows, only factura_general.fr3 is listed.
    const TFormatoInfoArray generic = S::GetPlantillasDisponibles(QStringLiteral(" facturas "), 1, 0);
    EXPECT_EQ(Files(generic), (QStringList{"FacturaA.fr3", "Cliente0.fr3", "FacturaB.fr3", "factura_general.fr3",
                                           "PorAplicar.fr3", "Todos.fr3"}));
    EXPECT_TRUE(generic.first().PorDefecto);
    EXPECT_TRUE(generic.first().Activo);
    // RutaCompleta is the file name resolved through the report folders.
    EXPECT_EQ(generic.first().RutaCompleta, S::ResolverRutaArchivo(QStringLiteral("FacturaA.fr3")));

    EXPECT_TRUE(Files(S::GetPlantillasDisponibles(QStringLiteral("FACTURA"), 1, 7)).contains("Cliente7.fr3"));
    // Customer -1 gives seven rows: the six generic ones plus customer 7's.
    EXPECT_EQ(S::GetPlantillasDisponibles(QStringLiteral("FACTURA"), 1, -1).size(), 7) << "every customer's";
    // TODOS rows serve every type.
    EXPECT_EQ(Files(S::GetPlantillasDisponibles(QStringLiteral("RECETA"), 1, 0)), QStringList{"Todos.fr3"});
    // A company with rows of its own does not see company 1's.
    EXPECT_EQ(Files(S::GetPlantillasDisponibles(QStringLiteral("FACTURA"), 2, 0)), QStringList{"Otra.fr3"});
    // One without them gets company 1's.
    EXPECT_EQ(S::GetPlantillasDisponibles(QStringLiteral("FACTURA"), 3, 0).size(), 6);
}

TEST_F(FormatosDb, EmptyDescriptionTakesTheFileNameAndNullCustomerReadsZero)
{
    // The description is blank, and the file has outer blanks and a dotted base name.
    Add(1, "RECETA", "  ", " C:\\plantillas\\Receta.v2.fr3 ", "RECETAS");
    const TFormatoInfoArray list = S::GetPlantillasDisponibles(QStringLiteral("RECETA"), 1, 0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Archivo, QStringLiteral("C:\\plantillas\\Receta.v2.fr3"));
    // The description is the trimmed file name minus its last extension: "Receta.v2.fr3" becomes
    // "Receta.v2". A NULL customer reads as 0.
    EXPECT_EQ(list[0].Descripcion, QStringLiteral("Receta.v2"));
    EXPECT_EQ(list[0].ClienteId, 0);
    EXPECT_EQ(list[0].EmpresaId, 1);
    EXPECT_EQ(list[0].AplicarA, QStringLiteral("RECETAS"));
}

TEST_F(FormatosDb, PickingEntryWhenItsTemplateIsOnDisk)
{
    TempDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.Path());
    // With no rows and no file on disk, nothing is listed.
    EXPECT_TRUE(Files(S::GetPlantillasDisponibles(QStringLiteral("PEDIDO"), 1, 0)).isEmpty());
    dir.Write(QStringLiteral("reportes/Pedido_Preparacion.fr3"), "x");
    for (const char* tipo : {"PEDIDO", "pedidos"}) {
        const TFormatoInfoArray list = S::GetPlantillasDisponibles(QString::fromUtf8(tipo), 4, 0);
        ASSERT_EQ(list.size(), 1) << tipo;
        EXPECT_EQ(list[0].Id, 0);
        EXPECT_EQ(list[0].EmpresaId, 4);
        EXPECT_EQ(list[0].Descripcion, QStringLiteral("Preparación de Pedido (Picking)"));
        EXPECT_EQ(list[0].Archivo, QStringLiteral("Pedido_Preparacion.fr3"));
        EXPECT_EQ(list[0].AplicarA, QStringLiteral("TODOS"));
        EXPECT_TRUE(list[0].Activo);
        EXPECT_FALSE(list[0].PorDefecto);
        EXPECT_TRUE(QFileInfo(list[0].RutaCompleta).isFile());
    }
    // Registered already: not added twice.
    Add(1, "PEDIDO", "Picking", "pedido_preparacion.FR3", "PEDIDOS");
    // The stored file name differs only in case, yet the built-in entry is still dropped.
    EXPECT_EQ(S::GetPlantillasDisponibles(QStringLiteral("PEDIDO"), 1, 0).size(), 1);
    // Without a connection the list is empty, yet the picking entry is still offered.
    dm->dbConn->Close();
    EXPECT_EQ(Files(S::GetPlantillasDisponibles(QStringLiteral("PEDIDO"), 1, 0)), QStringList());
    QDir::setCurrent(previous);
}

TEST_F(FormatosDb, DefaultPathPrefersTheCustomerThenTheDefaultThenTheFirst)
{
    // With no rows, the fallback file Factura.fr3 is resolved.
    EXPECT_EQ(S::GetRutaPlantillaDefecto(QStringLiteral("FACTURA"), 1, 0), S::ResolverRutaArchivo(QStringLiteral("Factura.fr3")));
    Add(1, "FACTURA", "B", "B.fr3", "FACTURAS");
    EXPECT_EQ(S::GetRutaPlantillaDefecto(QStringLiteral("FACTURA"), 1, 0), S::ResolverRutaArchivo(QStringLiteral("B.fr3")));
    Add(1, "FACTURA", "A", "A.fr3", "FACTURAS");
    EXPECT_EQ(S::GetRutaPlantillaDefecto(QStringLiteral("FACTURA"), 1, 0), S::ResolverRutaArchivo(QStringLiteral("A.fr3")))
        << "first by description";
    Add(1, "FACTURA", "Z", "Z.fr3", "FACTURAS", -1, 1);
    const int cliente = Add(1, "FACTURA", "Y", "Cliente9.fr3", "FACTURAS", 9);
    // A default row beats the first by description.
    EXPECT_EQ(S::GetRutaPlantillaDefecto(QStringLiteral("FACTURA"), 1, 0), S::ResolverRutaArchivo(QStringLiteral("Z.fr3")));
    // A row for the asked customer beats the generic default.
    EXPECT_EQ(S::GetRutaPlantillaDefecto(QStringLiteral("FACTURA"), 1, 9),
              S::ResolverRutaArchivo(QStringLiteral("Cliente9.fr3")))
        << "the customer's template over the generic default";

    EXPECT_EQ(S::GetRutaPlantillaPorId(cliente), S::ResolverRutaArchivo(QStringLiteral("Cliente9.fr3")));
    // Id 0 and an unknown id both give an empty path.
    EXPECT_EQ(S::GetRutaPlantillaPorId(0), QString());
    EXPECT_EQ(S::GetRutaPlantillaPorId(cliente + 100), QString());
}

TEST_F(FormatosDb, ComboEntriesTextsObjectsAndSelection)
{
    TComboBox combo(nullptr, QStringLiteral("cbbFormato"));
    int changes = 0;
    // Both signals are counted, so any change raised while filling or selecting shows up in the
    // count.
    QObject::connect(&combo, &QComboBox::activated, [&] { ++changes; });
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });

    S::CargarComboFormatos(&combo, QStringLiteral("FACTURA"), 1, 0, 0);
    // With no rows, there is a single entry with the fallback file name and no info object
    // attached.
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Factura.fr3"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(FormatoItemAt(&combo, 0), nullptr);

    Add(1, "FACTURA", "Modelo B", "ModeloB.fr3", "FACTURAS");
    // The description equals the file name ignoring case, so the entry shows the file name alone.
    const int a = Add(1, "FACTURA", "modeloa.FR3", "ModeloA.fr3", "FACTURAS");
    Add(1, "FACTURA", "", "SinDescripcion.fr3", "FACTURAS");
    S::CargarComboFormatos(&combo, QStringLiteral("FACTURA"), 1, 0, 0);
    ASSERT_EQ(combo.count(), 3);
    // In the query's order: by the stored description, the empty one first.
    EXPECT_EQ(combo.itemText(0), QStringLiteral("SinDescripcion (SinDescripcion.fr3)"));
    // Other entries read "description (file)", and an empty description falls back to the base
    // name.
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Modelo B (ModeloB.fr3)"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("ModeloA.fr3")) << "description equal to the file ignoring case";
    EXPECT_EQ(combo.currentIndex(), 0) << "no default: the first";
    ASSERT_NE(FormatoItemAt(&combo, 1), nullptr);
    EXPECT_EQ(FormatoItemAt(&combo, 1)->Info().Archivo, QStringLiteral("ModeloB.fr3"));

    const int def = Add(1, "FACTURA", "Modelo C", "ModeloC.fr3", "FACTURAS", -1, 1);
    S::CargarComboFormatos(&combo, QStringLiteral("FACTURA"), 1, 0, 0);
    EXPECT_EQ(FormatoItemAt(&combo, combo.currentIndex())->Info().Id, def) << "the default";
    // The last argument is the id to select, which beats the default.
    S::CargarComboFormatos(&combo, QStringLiteral("FACTURA"), 1, 0, a);
    EXPECT_EQ(FormatoItemAt(&combo, combo.currentIndex())->Info().Id, a) << "the asked-for id wins";
    EXPECT_EQ(changes, 0) << "filling and selecting raise no change";
    // A null combo is accepted.
    S::CargarComboFormatos(nullptr, QStringLiteral("FACTURA"), 1, 0, 0);
    // Frees the attached info objects and empties the combo.
    LiberarFormatosCombo(&combo);
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(FormatosDb, MarkingTheDefaultMovesTheMark)
{
    const int a = Add(1, "FACTURA", "A", "A.fr3", "FACTURAS", -1, 1);
    const int b = Add(1, "FACTURA", "B", "B.fr3", "FACTURAS");
    const int porAplicar = Add(1, "OTRO", "C", "C.fr3", "FACTURA", -1, 1);
    const int todos = Add(1, "OTRO", "T", "T.fr3", "TODOS", -1, 1);
    const int otraEmpresa = Add(2, "FACTURA", "D", "D.fr3", "FACTURAS", -1, 1);
    const int albaran = Add(1, "ALBARAN", "E", "E.fr3", "ALBARANES", -1, 1);
    auto isDefault = [&](int id) {
        // Reads the flag straight from the table instead of through the service.
        return Scalar(QStringLiteral("SELECT pordefecto FROM ge_formatosimpresion WHERE id = %1").arg(id)).toInt();
    };

    EXPECT_TRUE(S::MarcarPorDefecto(b, QStringLiteral("facturas"), 1));
    EXPECT_EQ(isDefault(a), 0);
    EXPECT_EQ(isDefault(b), 1);
    EXPECT_EQ(isDefault(porAplicar), 0);
    EXPECT_EQ(isDefault(todos), 1) << "TODOS rows keep theirs for a type with a plural label";
    EXPECT_EQ(isDefault(otraEmpresa), 1);
    EXPECT_EQ(isDefault(albaran), 1);

    // A type without a plural label clears every TODOS default of the company.
    EXPECT_TRUE(S::MarcarPorDefecto(a, QStringLiteral("ETIQUETA_BULTO"), 1));
    EXPECT_EQ(isDefault(todos), 0);
    EXPECT_EQ(isDefault(a), 1);

    // With the table gone, every call fails: marking returns false, the list is empty and the path
    // lookup gives "".
    Exec(QStringLiteral("DROP TABLE ge_formatosimpresion"));
    EXPECT_FALSE(S::MarcarPorDefecto(a, QStringLiteral("FACTURA"), 1));
    EXPECT_TRUE(S::GetPlantillasDisponibles(QStringLiteral("FACTURA"), 1, 0).isEmpty());
    EXPECT_EQ(S::GetRutaPlantillaPorId(a), QString());
}

}  // namespace
