// The planning at its edges: odd texts and numbers, bounds on masses and dates, files that
// are no files, a second planner booking the same deficit, and a server that stops answering.

#include "ScreenFixture.h"
#include "TempDir.h"
#include "frm_PlanificacionMasasProduccion.h"
#include "uDeficit.h"
#include "uExceptions.h"
#include "uPlanRules.h"
#include "uUserInteraction.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSignalBlocker>
#include <QTabWidget>
#include <climits>
#include <csignal>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A fixed day, so the expected codes below do not depend on today's date.
const QDate Dia15(2026, 3, 15);

TEST(BatchCode, TextsAreCutByCharactersNeverInsideOne)
{
    struct Case { QString prefijo; int masa; QString base; QString code; };
    // Lengths count characters, not UTF-16 units: the emoji is one character, so "g🎂" is a
    // two-character prefix with a three-digit tail, "🎂" alone a one-character prefix with the
    // four-digit tail, and "x🎂y🎂" keeps its last three characters, 🎂y🎂, whole.
    const Case cases[] = {
        {QStringLiteral("g🎂"), 1, QStringLiteral("42"), QStringLiteral("G🎂15A042")},
        {QStringLiteral("🎂x"), 1, QStringLiteral("42"), QStringLiteral("🎂X15A042")},
        {QStringLiteral("🎂"), 1, QStringLiteral("42"), QStringLiteral("🎂15A0042")},
        {QStringLiteral("P"), 3, QStringLiteral("x🎂y🎂"), QStringLiteral("P15A0🎂y🎂")},
        {QStringLiteral("P"), 3, QStringLiteral("🎂🎂"), QStringLiteral("P15A0003")},   // two characters: the mass number
    };
    for (const Case& c : cases) EXPECT_EQ(FormatearCodigoLote(c.prefijo, c.masa, Dia15, c.base), c.code) << c.code.toStdString();
    // The eleventh character of this description is the emoji, taken whole as the prefix.
    EXPECT_EQ(PrefijoDeSabor(QString(), QStringLiteral("Panettone 🎂 de fiesta")), QStringLiteral("🎂"));
}

TEST(BatchCode, TheSmallestIntegersAsNumbers)
{
    // The most negative 64-bit and 32-bit values, whose absolute values do not fit their types,
    // still give their last three digits: 808 and, for INT_MIN (-2147483648), 648.
    EXPECT_EQ(FormatearCodigoLote(QStringLiteral("P"), 1, Dia15, QStringLiteral("-9223372036854775808")), QStringLiteral("P15A0808"));
    EXPECT_EQ(FormatearCodigoLote(QStringLiteral("P"), INT_MIN, Dia15, QString()), QStringLiteral("P15A0648"));
}

TEST(Numbers, HugeAndNonFiniteFiguresStayFigures)
{
    // The adjustment moves a figure to a quarter of a mass, 1e12 + 0.1 ending at 1e12 + 0.25, and
    // turns NaN into 0; the text of masses likewise shows NaN as 0.
    EXPECT_DOUBLE_EQ(AjustarCuartoMasaValor(3e9), 3e9) << "no 32-bit overflow";
    EXPECT_DOUBLE_EQ(AjustarCuartoMasaValor(1e12 + 0.1), 1e12 + 0.25);
    EXPECT_DOUBLE_EQ(AjustarCuartoMasaValor(std::nan("")), 0);
    EXPECT_EQ(TextoMasasValor(3e9), QStringLiteral("3000000000 masas"));
    EXPECT_EQ(TextoMasasValor(std::nan("")), QStringLiteral("0 masas"));
    // Non-finite words parse to 0, never to a non-finite value.
    for (const char* text : {"nan", "inf", "-inf", "NaN", "infinity"})
        EXPECT_DOUBLE_EQ(ParseDecimalComma(QString::fromLatin1(text)), 0) << text;
}

TEST(Numbers, BoundsOfMassesAndDates)
{
    // The masses bound is 1000: 1000 passes, 1001 and more are above it even beyond any integer
    // range, and zero, empty or non-numeric text is not reported as above it.
    const std::pair<const char*, bool> cases[] = {{"1000", false}, {"1001", true},   {"999999", true}, {" 1001 ", true},
                                                  {"99999999999999999999", true}, {"0", false}, {"abc", false}, {"", false}};
    for (const auto& [text, above] : cases) EXPECT_EQ(MasasFueraDeLimite(QString::fromLatin1(text)), above) << text;
    EXPECT_EQ(MensajeLimiteMasas(QStringLiteral("5000")), QStringLiteral("Número de masas no válido: 5000. El máximo es 1000 masas por día."));
    // The extra mother-dough bound is 10000 kg with the decimal comma read: 10000,01 and 1e300 are
    // above it, 12,5 and text that is no number are not.
    const std::pair<const char*, bool> extras[] = {{"10000", false}, {"10000,01", true}, {"99999999", true}, {"1e300", true},
                                                   {"0", false}, {"12,5", false}, {"mucho", false}};
    for (const auto& [text, above] : extras) EXPECT_EQ(ExtraFueraDeLimite(QString::fromLatin1(text)), above) << text;
    // A recent date is valid; a 1752 date, a negative year and a null date are not.
    EXPECT_TRUE(FechaLoteValida(QDate(2026, 3, 9)));
    EXPECT_FALSE(FechaLoteValida(QDate(1752, 9, 13)));
    EXPECT_FALSE(FechaLoteValida(QDate(-5, 1, 1)));
    EXPECT_FALSE(FechaLoteValida(QDate()));
}

// Two recipes with deficits in warehouse 1: Alfa (articles 201, 202) and Gamma (204).
const char* const Datos = R"SQL(
INSERT INTO ge_almacenes (id, descripcion) VALUES (1, 'Central'), (2, 'Tienda');
INSERT INTO ge_obradores (id, nombre) VALUES (1, 'Obrador Uno');
INSERT INTO ob_recetas (id, descripcion, es_masa_base, prefijo_lote) VALUES (5, 'Masa Base', 1, 'MB'), (10, 'Alfa', 0, 'A'),
  (12, 'Gamma', 0, 'G');
INSERT INTO ge_articulos (id, codigo, descripcion) VALUES (201, 'U', 'Art Uno'), (202, 'D', 'Art Dos'), (204, 'C', 'Art Cuatro');
INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (10, 201, 50), (10, 202, 50), (12, 204, 100);
INSERT INTO ge_pedidos (id, estado) VALUES (1, 'PENDIENTE');
INSERT INTO ge_pedidos_lineas (id_pedido, id_articulo, cantidad) VALUES (1, 201, 60), (1, 202, 20), (1, 204, 20);
)SQL";

// Seeds the two-recipe data before each test; Open shows the screen on its manual tab, and
// OpenAutomatic then switches to the order tab, after which mtRecetas holds the calculated recipes
// the generation buttons act on.
class LimitsTest : public ScreenTest<TfrmPlanificacionMasasProduccion> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Exec(QString::fromUtf8(Datos));
    }

    void Open()
    {
        frm = std::make_unique<TfrmPlanificacionMasasProduccion>(nullptr);
        frm->FormShow();
    }

    void OpenAutomatic()
    {
        Open();
        frm->pcModo->setCurrentWidget(frm->tsCalculoPedidos);
    }

    // Generates one recipe's batches as the button does, answering Yes and OK.
    void Generar(const QString& receta)
    {
        // The button works on the current row of mtRecetas, so the recipe's row is located first;
        // a missing recipe stops the helper.
        ASSERT_TRUE(frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), receta));
        ui->Expect(mrYes);
        ui->Expect(mrOk);
        frm->btnGenerarLoteRecetaClick();
    }

    double Pendiente(int articulo)
    {
        // Sums the units still pending fabrication for one article over every warehouse and lot;
        // COALESCE turns no rows into 0.
        return Scalar(QStringLiteral("SELECT COALESCE(SUM(cantidad_unidades), 0) FROM ge_stock_envasado WHERE id_articulo = %1 "
                                     "AND estado_fabricacion = 'PENDIENTE'").arg(articulo)).toDouble();
    }
};

TEST_F(LimitsTest, SlotAccessorsRefuseANumberOutsideTheFourSlots)
{
    Open();
    // Slots are numbered 1 to 4; 0, 5, -1 and INT_MIN each throw from all three accessors.
    for (int slot : {0, 5, -1, INT_MIN}) {
        EXPECT_THROW(frm->SlotPorc(slot), Exception) << slot;
        EXPECT_THROW(frm->SlotReceta(slot), Exception) << slot;
        EXPECT_THROW(frm->SlotLote(slot), Exception) << slot;
    }
    EXPECT_EQ(frm->SlotLote(4), frm->edtSlotLote4);
}

TEST_F(LimitsTest, MassesAboveTheBoundAreRefusedAndThePlanStays)
{
    Open();
    const int index = frm->cbbRecetaPlan->findData(5);
    frm->cbbRecetaPlan->SetItemIndex(index);
    // Sets the text with signals blocked, so no change handler runs until the test calls one
    // itself.
    const auto type = [](QLineEdit* edit, const char* text) {
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromLatin1(text));
    };
    type(frm->edtCantidadMasas, "3");
    frm->cbbRecetaPlanChange();
    ASSERT_EQ(frm->Plan().Masas.size(), 3u);

    // 999999 is refused on apply with a warning, and the three masses already planned stay.
    type(frm->edtCantidadMasas, "999999");
    ui->Expect(mrOk);
    frm->btnAplicarMasasClick();
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Warning);
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Número de masas no válido: 999999. El máximo es 1000 masas por día."));
    EXPECT_EQ(frm->Plan().Masas.size(), 3u);
    ui->Expect(mrOk);
    // Choosing the recipe again reads the same field, warns again, and keeps the count of 3.
    frm->cbbRecetaPlanChange();
    EXPECT_EQ(frm->Plan().CantidadMasasPrincipal, 3) << "nothing taken from the refused figure";

    type(frm->edtCantidadMasas, "2");
    // The tomorrow field uses the same masses bound and message, and its value stays 0.
    type(frm->edtMasasBaseManana, "123456789012");
    ui->Expect(mrOk);
    frm->edtMasasBaseMananaChange();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Número de masas no válido: 123456789012. El máximo es 1000 masas por día."));
    EXPECT_EQ(frm->Plan().MasasBaseManana, 0);

    const double extraAntes = frm->Plan().MasaMadreExtraKg;
    // The extra kilograms have their own bound, 10000 kg, and a refused figure leaves the earlier
    // extra in place.
    type(frm->edtMasaMadreExtraKg, "99999999");
    ui->Expect(mrOk);
    frm->edtMasaMadreExtraKgChange();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Masa madre extra no válida: 99999999 kg. El máximo es 10000 kg por día."));
    EXPECT_EQ(frm->Plan().MasaMadreExtraKg, extraAntes);

    // With the count back in range, apply also takes the tomorrow figure of 1000.
    type(frm->edtMasasBaseManana, "1000");
    type(frm->edtCantidadMasas, "1000");
    frm->btnAplicarMasasClick();
    EXPECT_EQ(frm->Plan().Masas.size(), 1000u) << "the bound itself is a plan";
    EXPECT_EQ(frm->Plan().MasasBaseManana, 1000);
}

TEST_F(LimitsTest, TheDateControlKeepsToProductionDates)
{
    Open();
    // The date edit's range is set from FechaLoteMinima and FechaLoteMaxima.
    EXPECT_EQ(frm->dtpFechaLote->minimumDate(), FechaLoteMinima());
    EXPECT_EQ(frm->dtpFechaLote->maximumDate(), FechaLoteMaxima());
    EXPECT_TRUE(FechaLoteValida(QDate::currentDate())) << "today is a production date";
}

TEST_F(LimitsTest, TheCsvIsWrittenOnlyToARegularFile)
{
    OpenAutomatic();
    TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("tuberia.csv"));
    // A named pipe stands where the export will write; opening a FIFO for writing blocks until a
    // reader appears, so the export has to refuse it by file type.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // The OK answer carries the chosen file name, as a save dialog would.
    ui->Expect(mrOk, fifo);
    try {
        frm->btnExportarClick();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede escribir el archivo '%1': no es un archivo normal, es una tubería (FIFO)").arg(fifo));
    }
    // stat shows the export did not replace the pipe with a regular file.
    struct stat st {};
    ASSERT_EQ(stat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";

    // A directory named like a CSV file is refused as well.
    ASSERT_TRUE(QDir().mkpath(dir.Path(QStringLiteral("carpeta.csv"))));
    ui->Expect(mrOk, dir.Path(QStringLiteral("carpeta.csv")));
    EXPECT_THROW(frm->btnExportarClick(), Exception) << "a folder";
}

TEST_F(LimitsTest, StockBookedByAnotherPlannerAfterTheCalculationStopsThatRecipe)
{
    OpenAutomatic();
    // Another planner books Art Dos of Alfa after this screen calculated.
    Exec(QStringLiteral("INSERT INTO ge_lotes (codigo) VALUES (1);"
                        "INSERT INTO ge_stock_envasado (id_almacen, id_articulo, id_lote, estado_fabricacion, cantidad_unidades) "
                        "VALUES (1, 202, LAST_INSERT_ID(), 'PENDIENTE', 20)"));
    // The other planner's 20 units already cover Art Dos's deficit of 20, so the button finds the
    // data changed since the calculation, throws, and writes nothing for Alfa.
    ASSERT_TRUE(frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa")));
    ui->Expect(mrYes);
    try {
        frm->btnGenerarLoteRecetaClick();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al generar lotes y stock envasado: Los datos han cambiado desde el cálculo. "
                                              "Pulse Recalcular."));
    }
    EXPECT_DOUBLE_EQ(Pendiente(201), 0) << "the recipe is not written";
    EXPECT_DOUBLE_EQ(Pendiente(202), 20) << "booked once, by the other planner";
    // The failed generation leaves no transaction open on the connection.
    EXPECT_FALSE(dm->dbConn->InTransaction());

    Generar(QStringLiteral("Gamma"));   // untouched by the other planner
    EXPECT_DOUBLE_EQ(Pendiente(204), 20);

    // Recalcular reads the other planner's stock, so Alfa then books only Art Uno's 60 and Art Dos
    // stays at the other planner's 20.
    frm->btnRecalcularClick();
    Generar(QStringLiteral("Alfa"));
    EXPECT_DOUBLE_EQ(Pendiente(201), 60);
    EXPECT_DOUBLE_EQ(Pendiente(202), 20) << "the recalculation saw the other planner's stock";
}

TEST_F(LimitsTest, OnePlannerAloneSeesNoChange)
{
    // Art Uno is added to Gamma, so Gamma's generation meets stock this same screen booked for
    // Alfa, which must not count as a change.
    Exec(QStringLiteral("INSERT INTO ob_recetas_productos (receta_id, articulo_id, unidades_base) VALUES (12, 201, 100)"));
    OpenAutomatic();
    Generar(QStringLiteral("Alfa"));
    Generar(QStringLiteral("Gamma"));   // shares Art Uno with Alfa, booked by this screen
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Se han creado 2 lote(s) en ge_lotes y ge_stock_envasado (PENDIENTE) con éxito."))
        << "this screen's own stock does not stop it";
    ASSERT_TRUE(frm->mtRecetas.Locate(QStringLiteral("receta_nombre"), QStringLiteral("Alfa")));
    ui->Expect(mrOk);
    frm->btnGenerarLoteRecetaClick();   // pressed again: refused, nothing booked twice
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Los lotes de la receta \"Alfa\" ya se han creado en esta ventana. Pulse "
                                                         "Recalcular para calcular de nuevo el déficit."));
    // Alfa made two lots (201, 202) and Gamma two (201, 204): four lots with four distinct codes,
    // none booked twice.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT codigo) FROM ge_lotes")).toInt(), 4);
}

// A relay to the test server that this test can freeze (SIGSTOP): to the program the server
// stops answering in the middle of its work.
class FrozenServer {
public:
    // Starts the tcp_relay helper from the test binary's directory with the server port from
    // PASTELERIAS_DB_PORT; the relay's first output line is its own port, read within 10 s. If
    // nothing arrives, Port stays empty and the test stops.
    FrozenServer()
    {
        FRelay.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tcp_relay"),
                     {qEnvironmentVariable("PASTELERIAS_DB_PORT")});
        if (FRelay.waitForReadyRead(10000)) Port = QString::fromLatin1(FRelay.readLine()).trimmed();
    }
    // A relay that never ran needs no clean-up; otherwise it is continued first, in case Freeze
    // stopped it, then killed and waited for up to 5 s.
    ~FrozenServer()
    {
        if (FRelay.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(FRelay.processId()), SIGCONT);
        FRelay.kill();
        FRelay.waitForFinished(5000);
    }
    // SIGSTOP freezes the relay with its sockets still open, so the client sees a peer that stops
    // answering, not a closed connection.
    void Freeze() { ::kill(static_cast<pid_t>(FRelay.processId()), SIGSTOP); }

    QString Port;

private:
    QProcess FRelay;
};

TEST_F(LimitsTest, AServerThatStopsAnsweringFailsTheOperationWithinTheTimeOut)
{
    FrozenServer server;
    ASSERT_FALSE(server.Port.isEmpty()) << "relay did not start";
    // A second data module connects through the relay with 2-second read and write time-outs.
    auto relayed = std::make_unique<TdmgMain>(nullptr);
    relayed->dbConn->SetParam(QStringLiteral("Port"), server.Port);
    relayed->dbConn->SetParam(QStringLiteral("Database"), DatabaseName);
    relayed->dbConn->SetParam(QStringLiteral("ReadTimeout"), QStringLiteral("2"));
    relayed->dbConn->SetParam(QStringLiteral("WriteTimeout"), QStringLiteral("2"));
    relayed->Connect();
    // The screen reaches the database through dmgMain, so pointing it at the relayed module makes
    // the screen's queries pass through the relay.
    dmgMain = relayed.get();
    OpenAutomatic();
    ASSERT_EQ(frm->mtRecetas.RecordCount(), 2) << "calculated through the relay";

    // Freezing after the calculation makes the generation's queries hang until a time-out fails
    // them.
    server.Freeze();
    ui->Expect(mrYes);
    try {
        frm->btnGenerarTodosLotesClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error al generar lotes y stock envasado: "))) << e.Message().toStdString();
    }
    EXPECT_FALSE(relayed->dbConn->InTransaction());
    // The screen goes first and dmgMain returns to the test's own module before the relayed one is
    // destroyed, so dmgMain never points at a destroyed module; the count then runs on the test's
    // own connection.
    frm.reset();
    dmgMain = dm;
    relayed.reset();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ge_lotes")).toInt(), 0) << "nothing half written";
}

}  // namespace
