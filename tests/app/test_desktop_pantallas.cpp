// Screens at the sizes and palettes planners use: the orders list in the default 1280-pixel
// window with every grid column reachable, and the sending editor readable under a dark
// palette. Screenshots go to the test output folder.

#include "DemoWindowsTest.h"
#include "QStringPrinter.h"
#include "ScreenFixture.h"
#include "WindowShots.h"
#include "frm_ConfigEnvioEditor.h"
#include "frm_ConfigConexion.h"
#include "frm_MonitorFabricacion.h"
#include "frm_OrdenesFabricacion.h"
#include "frm_OrdenesFabricacionEditor.h"
#include "frm_Principal.h"
#include "uEscritorio.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The titles of the grid's columns a user cannot scroll into view, or whose title the
// column cuts.
QStringList UnreachableColumns(QTableView* grid)
{
    QStringList out;
    const QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        const QModelIndex cell = grid->model()->index(0, c);
        grid->scrollTo(cell);
        const QRect shown = grid->visualRect(cell);
        if (shown.left() < 0 || (shown.right() >= grid->viewport()->width() && shown.width() <= grid->viewport()->width()))
            out << title + QStringLiteral(" (out of reach)");
        else if (header->sectionSize(c) < header->fontMetrics().horizontalAdvance(title))
            out << title + QStringLiteral(" (cut: %1 < %2)").arg(header->sectionSize(c)).arg(header->fontMetrics().horizontalAdvance(title));
    }
    grid->scrollTo(grid->model()->index(0, 0));
    return out;
}

// A desktop palette of light text on dark panels.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(37, 37, 38));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 50, 52));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

// How far apart in lightness a shown label's text and the panel behind it are, read from
// what the window paints: the commonest colour is the panel, the farthest from it the text.
int PaintedContrast(QLabel* label)
{
    const QImage window = label->window()->grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    const QRect area(label->mapTo(label->window(), QPoint(0, 0)) * ratio, label->size() * ratio);
    const QImage shown = window.copy(area);
    QHash<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++counts[shown.pixel(x, y)];
    QRgb panel = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(panel)) panel = it.key();
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, std::abs(QColor(it.key()).lightness() - QColor(panel).lightness()));
    return contrast;
}

}  // namespace

using ScreensFitTest = DemoWindowsTest;

TEST_F(ScreensFitTest, OrdersListAt1280ReachesEveryColumn)
{
    frm = std::make_unique<TfrmPrincipal>(*dm);
    frm->EstablecerContexto();
    frm->resize(1280, 800);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    TfrmOrdenesFabricacion* ordenes = frm->miOrdenesFabricacionClick();
    ASSERT_NE(ordenes, nullptr);
    Settle();
    Screenshot(frm.get(), QStringLiteral("ordenes-1280"));
    EXPECT_TRUE(UnreachableColumns(ordenes->dbGridMain).isEmpty())
        << UnreachableColumns(ordenes->dbGridMain).join(QStringLiteral(", ")).toStdString();
    // The preview gives way when the user drags the splitter towards it.
    const QList<int> sizes = ordenes->splPreview->sizes();
    ordenes->splPreview->setSizes({sizes[0] + sizes[1] - 200, 200});
    Settle();
    EXPECT_GT(ordenes->splPreview->sizes()[0], sizes[0]);
    EXPECT_TRUE(UnreachableColumns(ordenes->dbGridMain).isEmpty());
}

TEST_F(ScreensFitTest, TheSendingEditorReadsUnderADarkPalette)
{
    QApplication::setPalette(DarkPalette());

    const int id = Scalar(QStringLiteral("SELECT MIN(id) FROM ge_config_envio")).toInt();
    TfrmConfigEnvioEditor* editor = ConfigEnvioEditor();
    editor->SetConfigEnvioId(id);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    Settle();
    Screenshot(editor, QStringLiteral("perfil-envio-oscuro"));
    // Every label's text stands out from the panel behind it.
    for (QLabel* label : editor->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const int text = label->palette().color(label->foregroundRole()).lightness();
        const int back = label->palette().color(label->backgroundRole()).lightness();
        EXPECT_GE(std::abs(text - back), 90) << label->objectName().toStdString();
    }
    ui->Expect(mrNo);
    editor->close();
}

TEST_F(ScreensFitTest, AccentTextsReadUnderADarkPalette)
{
    QApplication::setPalette(DarkPalette());

    TfrmConfigConexion conexion(*dm);
    conexion.MostrarError(QStringLiteral("No se puede conectar al servidor"));
    TfrmOrdenesFabricacionEditor editor;
    editor.FElaboracionId = QString::number(Scalar(QStringLiteral("SELECT MIN(id) FROM ob_elaboraciones")).toInt());
    TfrmMonitorFabricacion monitor(nullptr);
    monitor.chkAutoRefresh->setChecked(false);
    for (QWidget* window : std::initializer_list<QWidget*>{&conexion, &editor, &monitor}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    editor.gbDetalleArticulo->setEnabled(true);
    Settle();
    Screenshot(&conexion, QStringLiteral("conexion-oscuro"));
    Screenshot(&editor, QStringLiteral("orden-oscuro"));
    Screenshot(&monitor, QStringLiteral("monitor-oscuro"));
    for (QLabel* label : {conexion.lblError, editor.lblNotaInfo, monitor.lblFecha, monitor.lblObrador, monitor.lblTitle})
        EXPECT_GE(PaintedContrast(label), 90) << label->objectName().toStdString();
    conexion.close();
    monitor.close();
}
