// The screen "Trazabilidad de lotes" in the desktop program, in real windows on the private X
// server, over the batch record of TrazabilidadData.h.

#include "QStringPrinter.h"
#include "ReportSupport.h"
#include "ScreenFixture.h"
#include "TempDir.h"
#include "TrazabilidadData.h"
#include "WindowShots.h"
#include "XlsxReader.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "frm_PrintOptions.h"
#include "frm_Principal.h"
#include "frm_TrazabilidadLotes.h"
#include "uEscritorio.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the traceability screen through a real main window. Each test opens the screen with
// Ctrl+6 over the loaded batch record, types into its search box, and checks the tree, the line
// table, the totals label and the print button. SetUp points both user-scope settings paths at a
// temporary folder before the data is loaded. TearDown drops the main window before the
// application windows are released and the base teardown runs. Nodo returns the first item, in
// depth-first order, whose first column contains the given text. Nodos counts every item in the
// tree, including the bold question roots.
QTreeWidgetItem* Nodo(QTreeWidget* tree, const QString& inicio)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).contains(inicio)) return *it;
    return nullptr;
}

int Nodos(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

class PantallaTrazabilidadTest : public ScreenTest<TfrmPrincipal> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Both the native and the INI user-scope paths go to the temporary folder, so the screen
        // never reads or writes the real user settings in either format.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.Path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.Path());
        Exec(QString::fromUtf8(TrazabilidadData));
    }

    void TearDown() override
    {
        // The main window is destroyed first, so no window of this test is left behind when the
        // shared windows are released and the base fixture tears down.
        frm.reset();
        LiberarVentanasDeAplicacion();
        ScreenTest::TearDown();
    }

    // The main window and, by its shortcut, the screen in a tab.
    TfrmTrazabilidadLotes& Abrir()
    {
        frm = std::make_unique<TfrmPrincipal>(*dm);
        frm->EstablecerContexto();
        frm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        // Ctrl+6 opens the traceability screen. The checks below require exactly one tab
        // afterwards, titled with the screen's caption.
        QTest::keyClick(frm.get(), Qt::Key_6, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(frm->pgcPrincipal->count(), 1);
        EXPECT_EQ(frm->pgcPrincipal->tabText(0), QStringLiteral("Trazabilidad de lotes"));
        // The screen may be the tab page itself or a child inside it, so both lookups are tried.
        auto* pantalla = frm->pgcPrincipal->currentWidget()->findChild<TfrmTrazabilidadLotes*>();
        if (!pantalla) pantalla = qobject_cast<TfrmTrazabilidadLotes*>(frm->pgcPrincipal->currentWidget());
        EXPECT_NE(pantalla, nullptr);
        return *pantalla;
    }

    void Buscar(TfrmTrazabilidadLotes& s, const QString& texto)
    {
        // Clearing first makes each search replace the previous text instead of appending to it.
        // Return fires the same handler as the Buscar button.
        s.edtBuscar->clear();
        QTest::keyClicks(s.edtBuscar, texto);
        QTest::keyClick(s.edtBuscar, Qt::Key_Return);
        Settle();
    }

    TempDir settings;
};

}  // namespace

TEST_F(PantallaTrazabilidadTest, OneBoxAnswersEitherQuestionAndADoubleClickOpensTheNodesOrder)
{
    TfrmTrazabilidadLotes& s = Abrir();
    // Print stays disabled until a search has produced at least one result.
    EXPECT_FALSE(s.btnPrint->isEnabled());

    // A batch code: where it came from.
    Buscar(s, QStringLiteral("C9030001"));
    ASSERT_EQ(s.tvTraza->topLevelItemCount(), 1);
    EXPECT_EQ(s.tvTraza->topLevelItem(0)->text(0), QStringLiteral("¿Qué lotes de materia prima entraron en el lote C9030001?"));
    // Nine items: the question root plus eight objects, which match the eight rows the search puts
    // in the line table.
    EXPECT_EQ(Nodos(s.tvTraza), 9);
    EXPECT_EQ(s.mtLineas.RecordCount(), 8);
    // A probable link carries its rule in the node's own text.
    EXPECT_TRUE(Nodo(s.tvTraza, QStringLiteral("❓ PROBABLE (masa madre del mismo día y obrador que el primer empaste)")));
    EXPECT_TRUE(s.lblTotales->text().contains(QStringLiteral("Cantidad usada de Harina de fuerza: 20 kg (y 5 kg probables)")))
        << s.lblTotales->text().toStdString();
    EXPECT_TRUE(s.btnPrint->isEnabled());

    // A weighing opens the order it was weighed into.
    QTreeWidgetItem* harina = Nodo(s.tvTraza, QStringLiteral("entrada 1 del 01/03/2026 · 20 kg"));
    ASSERT_TRUE(harina);
    s.tvTraza->setCurrentItem(harina);
    // The queued mrCancel answers the order editor's modal, so the screen does not search again
    // after the double click.
    ui->Expect(mrCancel);
    s.tvTrazaDblClick();
    ASSERT_TRUE(frmOrdenesFabricacionEditor);
    // The weighing is a child of order 602, so the handler climbs from it to that order.
    EXPECT_EQ(frmOrdenesFabricacionEditor->FElaboracionId, QStringLiteral("602"));
    EXPECT_EQ(ui->Requests().last().Text, frmOrdenesFabricacionEditor->objectName());

    // A supplier lot: where it went, to the possible recipients.
    Buscar(s, QStringLiteral("H-2026-01"));
    ASSERT_EQ(s.tvTraza->topLevelItemCount(), 1);
    EXPECT_TRUE(Nodo(s.tvTraza, QStringLiteral("Albarán A-2: Hotel Luna")));
    EXPECT_TRUE(s.lblTotales->text().contains(QStringLiteral("Clientes (probables): Cafetería Sol, Hotel Luna")));
    // The screen gets a fixed size before the picture is taken.
    s.resize(1366, 768);
    Settle();
    Screenshot(frm.get(), QStringLiteral("trazabilidad-lotes"));

    // Nothing found, and nothing asked.
    Buscar(s, QStringLiteral("NADA"));
    // When nothing is found, the tree holds only the information line, the table is empty and
    // print is disabled again.
    EXPECT_EQ(Nodos(s.tvTraza), 1);
    EXPECT_FALSE(s.btnPrint->isEnabled());
    EXPECT_EQ(s.mtLineas.RecordCount(), 0);
    // mrOk answers the warning that an empty search box raises.
    ui->Expect(mrOk);
    s.edtBuscar->clear();
    s.btnBuscar->click();
    EXPECT_EQ(ui->Requests().last().Text, QStringLiteral("Escriba un código de lote o un lote de proveedor."));
}

TEST_F(PantallaTrazabilidadTest, PrintOptionsGiveTheReportAsPdfAndTheObjectsAsASpreadsheet)
{
    TfrmTrazabilidadLotes& s = Abrir();
    Buscar(s, QStringLiteral("M-77"));
    TempDir dir;
    const QString pdf = dir.Path(QStringLiteral("traza.pdf")), xlsx = dir.Path(QStringLiteral("traza.xlsx"));
    // Messages are acknowledged automatically. When the print options dialog opens, OnShowModal
    // asks it for a PDF and then a spreadsheet. The first two queued answers give the two file
    // names in that order, and a third mrOk is queued for the request that follows them.
    ui->AutoAcknowledgeMessages = true;
    ui->OnShowModal = [](QWidget* w) {
        auto* opciones = qobject_cast<TfrmPrintOptions*>(w);
        ASSERT_NE(opciones, nullptr);
        opciones->btnPDFClick();
        opciones->btnExcelClick();
    };
    ui->Expect(mrOk, pdf);
    ui->Expect(mrOk, xlsx);
    ui->Expect(mrOk);
    s.btnPrint->click();
    // Cleared so that later modals are not routed into the options handler.
    ui->OnShowModal = nullptr;

    const QString texto = PdfPages(pdf).join(QLatin1Char('\n')).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Pregunta: ¿Adónde fue todo lo elaborado con el lote de proveedor M-77?")));
    EXPECT_TRUE(texto.contains(QStringLiteral("- Stock 805: Panettone Clásico 1 kg · Almacén Central · PENDIENTE · 50 uds")))
        << texto.toStdString();
    const TXlsxSheet hoja = ReadXlsx(xlsx);
    EXPECT_EQ(hoja.Cells.value("A1").Value, "tipo");
    // Row 1 holds the headers. Row 2 is the first object, the raw material of lot M-77, and its id
    // in B2 is a numeric cell.
    EXPECT_EQ(hoja.Cells.value("A2").Value, "materia_prima");
    EXPECT_EQ(hoja.Cells.value("B2").Kind, "n");
}

TEST_F(PantallaTrazabilidadTest, SurvivesMinimisingRestoringResizingAndClosing)
{
    TfrmTrazabilidadLotes& s = Abrir();
    Buscar(s, QStringLiteral("C9020001"));
    const int nodos = Nodos(s.tvTraza);
    // The QPointer turns null once the screen is destroyed, which closing the main window must
    // cause.
    const QPointer<QWidget> guarded(&s);
    frm->showMinimized();
    Settle();
    frm->showNormal();
    Settle();
    for (const QSize size : {QSize(900, 600), QSize(1366, 768), QSize(640, 480)}) {
        frm->resize(size);
        Settle();
        EXPECT_TRUE(s.isVisible());
        EXPECT_TRUE(s.tvTraza->isVisible());
        EXPECT_TRUE(s.lblTotales->isVisible());
    }
    // The node count taken before minimising must be unchanged after restoring and resizing.
    EXPECT_EQ(Nodos(s.tvTraza), nodos) << "restoring rebuilds nothing";
    EXPECT_TRUE(frm->close());
    Settle();
    EXPECT_TRUE(guarded.isNull());
}
