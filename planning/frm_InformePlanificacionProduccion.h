#pragma once
// The production sheet's window: shows the report text and lets the user copy it, save it as
// a text file or print it. Its handlers run with the window never shown.

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmInformePlanificacionProduccion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInformePlanificacionProduccion(QWidget* AOwner = nullptr);
    ~TfrmInformePlanificacionProduccion() override;

    // Creates the window, fills it, shows it modally and destroys it when it closes.
    static void MostrarInforme(QWidget* AOwner, const QString& ATextoInforme, const QDate& AFecha, const QString& AObrador);
    // What MostrarInforme puts in: the subtitle with date and workshop, and the text.
    void CargarInforme(const QString& ATextoInforme, const QDate& AFecha, const QString& AObrador);

    // ---- components -----------------------------------------------------------------------
    QWidget* pnlTop;
    QLabel *lblTitle, *lblSubtitle;
    QPlainTextEdit* mmoInforme;
    QWidget* pnlBottom;
    QPushButton *btnCopiar, *btnGuardarArchivo, *btnImprimir, *btnCerrar;

    // ---- handlers -------------------------------------------------------------------------
    void btnCopiarClick();
    void btnGuardarArchivoClick();
    void btnImprimirClick();
    void btnCerrarClick();

    // The memo's lines and its whole text (each line ending in CR LF).
    QStringList Lineas() const;
    QString Texto() const;

private:
    void CreateComponents();
    void ConnectHandlers();
};
