/*
 * Builds and runs the modal database-error dialog. The constructor lays out a header, a message
 * pane, a button bar and a hidden details pane, and FormCreate then sets the collapsed state and
 * fits the buttons. LoadDetails stores a TDbErrorDetails record and fills the message and details
 * text. On each non-spontaneous show, ApplyHeaderStyle picks the caption and colour from the
 * record's error type, and the dialog is centred on its owner window. The details button switches
 * between the collapsed and expanded fixed heights. ShowError creates a parentless dialog, loads
 * it and shows it modally, and a unique_ptr destroys it afterwards.
 */
#include "frm_DbErrorDialog.h"
#include "uAppTheme.h"
#include "uControls.h"
#include "uUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

// Colours are kept as the 0x00BBGGRR values the screens were designed with.
QColor FromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

constexpr int RedHeader = 2960289;      // R161 G43 B45
constexpr int OrangeHeader = 33023;     // R255 G128 B0
constexpr int DarkRedHeader = 1381811;  // R179 G21 B21
constexpr int OliveHeader = 2062970;    // R122 G122 B31
constexpr int ButtonBar = 15066598;     // R230 G229 B229

// A borderless frame painted in its own Window colour. autoFillBackground is what makes the
// palette colour show; without it the parent's background shows through.
QFrame* Panel(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* panel = Named<QFrame>(parent, name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
    return panel;
}

// Goes through TAppTheme, so the colour that is set may come out lighter or darker than the one
// asked for when its lightness is too close to the widget's background.
void SetTextColour(QWidget* w, const QColor& colour) { TAppTheme::SetTextColor(w, colour); }

// With auto-default off, a button does not become the dialog's default when it takes focus. Enter
// therefore keeps triggering btnAccept, the only button made default.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* button = Named<QPushButton>(parent, name, caption);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

const QString ShowDetailsCaption = QStringLiteral("Ver detalles técnicos >>");
const QString HideDetailsCaption = QStringLiteral("<< Ocultar detalles técnicos");

}  // namespace

// Data truncation, structure errors and other errors have no caption of their own. They break out
// of the switch and share the generic system-error caption returned after it.
QString DbErrorHeaderCaption(TDbErrorType type)
{
    switch (type) {
    case detDuplicateKey: return QStringLiteral("📝 Registro Duplicado / Ya Existente");
    case detForeignKey: return QStringLiteral("🔗 Conflicto de Relación de Datos");
    case detNotNull: return QStringLiteral("⚠️ Campo Obligatorio Requerido");
    case detConnectionLost: return QStringLiteral("🔌 Error de Conexión a Base de Datos");
    case detDeadlock: return QStringLiteral("⏳ Conflicto de Concurrencia (Bloqueo)");
    case detPermissionDenied: return QStringLiteral("🚫 Permisos Insuficientes");
    case detDataTruncation:
    case detStructureError:
    case detOther: break;
    }
    return QStringLiteral("❌ Error del Sistema de Base de Datos");
}

// Foreign-key and not-null errors share the orange header, connection loss and permission denial
// share the dark red, and deadlock gets the olive. Every other type, duplicate keys included,
// falls to the default red, which is also the colour the header is built with.
QColor DbErrorHeaderColor(TDbErrorType type)
{
    switch (type) {
    case detForeignKey:
    case detNotNull: return FromBgr(OrangeHeader);
    case detConnectionLost:
    case detPermissionDenied: return FromBgr(DarkRedHeader);
    case detDeadlock: return FromBgr(OliveHeader);
    default: return FromBgr(RedHeader);
    }
}

TfrmDbErrorDialog::TfrmDbErrorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDbErrorDialog"));
    setWindowTitle(QStringLiteral("Error del Sistema"));
    QFont base(QStringLiteral("Segoe UI"));
    base.setPointSize(9);
    setFont(base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlHeader = Panel(this, QStringLiteral("pnlHeader"), FromBgr(RedHeader));
    pnlHeader->setFixedHeight(50);
    lblErrorTitle = Named<QLabel>(pnlHeader, QStringLiteral("lblErrorTitle"), QStringLiteral("Error de Base de Datos"));
    lblErrorTitle->setGeometry(16, 14, 498, 22);
    lblErrorTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    pnlClient = Panel(this, QStringLiteral("pnlClient"), Qt::white);
    lblFriendlyMessage = Named<QLabel>(pnlClient, QStringLiteral("lblFriendlyMessage"),
                                       QStringLiteral("Descripción del problema en lenguaje natural."));
    lblFriendlyMessage->setWordWrap(true);
    lblFriendlyMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblFriendlyMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(16, 8, 16, 8);
    clientLayout->addWidget(lblFriendlyMessage);

    pnlButtons = Panel(this, QStringLiteral("pnlButtons"), FromBgr(ButtonBar));
    pnlButtons->setFixedHeight(50);
    btnAccept = Button(pnlButtons, QStringLiteral("btnAccept"), QStringLiteral("Aceptar"), QRect(429, 11, 85, 28));
    btnAccept->setDefault(true);
    btnDetails = Button(pnlButtons, QStringLiteral("btnDetails"), ShowDetailsCaption, QRect(16, 11, 170, 28));
    btnCopy = Button(pnlButtons, QStringLiteral("btnCopy"), QStringLiteral("Copiar al portapapeles"), QRect(192, 11, 150, 28));

    pnlDetails = Panel(this, QStringLiteral("pnlDetails"), Qt::white);
    pnlDetails->setFixedHeight(180);
    memDetails = Named<QPlainTextEdit>(pnlDetails, QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Consolas"));
    mono.setPointSize(9);
    memDetails->setFont(mono);
    auto* detailsLayout = new QVBoxLayout(pnlDetails);
    detailsLayout->setContentsMargins(16, 6, 16, 10);
    detailsLayout->addWidget(memDetails);

    layout->addWidget(pnlHeader);
    // Only pnlClient takes stretch; the other panels have fixed heights. Collapsed, the client
    // gets 195 - 50 - 50 = 95 px. Expanded, with pnlDetails visible, it gets 380 - 50 - 50 - 180 =
    // 100 px.
    layout->addWidget(pnlClient, 1);
    layout->addWidget(pnlButtons);
    layout->addWidget(pnlDetails);

    // Besides closing through accept(), the button stores mrOk in the dynamic property
    // "ModalResult", which stays readable on the dialog object after it closes.
    connect(btnAccept, &QPushButton::clicked, this, [this] {
        setProperty("ModalResult", mrOk);
        accept();
    });
    connect(btnDetails, &QPushButton::clicked, this, &TfrmDbErrorDialog::btnDetailsClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmDbErrorDialog::btnCopyClick);
    // FormCreate runs last because it hides pnlDetails and btnCopy and measures btnDetails, all of
    // which must already exist.
    FormCreate();
}

void TfrmDbErrorDialog::FormCreate()
{
    FIsExpanded = false;
    pnlDetails->setVisible(false);
    btnCopy->setVisible(false);
    SetClientHeight(CollapsedHeight);
    // The theme maps the Windows font names to installed families and sets the form font before
    // FitTextWidth measures captions, so the widths follow the font actually drawn.
    TAppTheme::ApplyToForm(this);
    // Both captions of the details button, and the copy button beside it, whole in the installed font.
    FitTextWidth(btnDetails, {HideDetailsCaption});
    // btnCopy is placed 7 px right of btnDetails only after btnDetails has been fitted. It is then
    // fitted itself, so a wider details caption pushes it along instead of overlapping it.
    btnCopy->move(btnDetails->geometry().right() + 7, btnCopy->y());
    FitTextWidth(btnCopy);
}

void TfrmDbErrorDialog::SetClientHeight(int height)
{
    // setFixedSize pins both dimensions, so the user cannot resize the dialog, and the width stays
    // 530 at both heights.
    setFixedSize(DialogWidth, height);
}

void TfrmDbErrorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised dialog is no new showing: it stays where the user put it.
    if (!event->spontaneous()) FormShow();
}

void TfrmDbErrorDialog::FormShow()
{
    ApplyHeaderStyle();
    // Centred on the window the error happened in.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // The owner != this test covers a parentless dialog that is itself the active window. The move
    // aligns the two centres: an owner centred at (960,540) and a 530x195 dialog, whose rect
    // centre is (264,97), give a top-left of (696,443).
    if (owner && owner != this) move(owner->geometry().center() - rect().center());
}

void TfrmDbErrorDialog::LoadDetails(const TDbErrorDetails& ADetails)
{
    // The record is kept because ApplyHeaderStyle reads its ErrorType at show time. LoadDetails
    // must therefore run before the dialog is shown, or the header keeps the default caption and
    // colour.
    FDetails = ADetails;
    lblFriendlyMessage->setText(FDetails.FriendlyMessage);
    // The details text is stamped with the date and time of loading, not of showing or copying.
    memDetails->setPlainText(DbErrorDetailsText(FDetails, QDateTime::currentDateTime()));
}

void TfrmDbErrorDialog::ApplyHeaderStyle()
{
    lblErrorTitle->setText(DbErrorHeaderCaption(FDetails.ErrorType));
    QPalette p = pnlHeader->palette();
    p.setColor(QPalette::Window, DbErrorHeaderColor(FDetails.ErrorType));
    pnlHeader->setPalette(p);

    QFont title(QStringLiteral("Segoe UI Semibold"));
    title.setPointSize(13);
    title.setBold(true);
    lblErrorTitle->setFont(title);
    SetTextColour(lblErrorTitle, Qt::white);

    QFont message(QStringLiteral("Segoe UI"));
    message.setPointSize(10);
    lblFriendlyMessage->setFont(message);
    SetTextColour(lblFriendlyMessage, QColor(51, 51, 51));
}

void TfrmDbErrorDialog::ToggleDetails()
{
    // Pane, copy button, caption and height switch together, so the copy button is visible only
    // while the details it copies are.
    FIsExpanded = !FIsExpanded;
    pnlDetails->setVisible(FIsExpanded);
    btnCopy->setVisible(FIsExpanded);
    btnDetails->setText(FIsExpanded ? HideDetailsCaption : ShowDetailsCaption);
    SetClientHeight(FIsExpanded ? ExpandedHeight : CollapsedHeight);
}

void TfrmDbErrorDialog::btnDetailsClick() { ToggleDetails(); }

void TfrmDbErrorDialog::btnCopyClick()
{
    // Copies the whole details text exactly as formatted at load time, then confirms through the
    // user-interaction service.
    QApplication::clipboard()->setText(memDetails->toPlainText());
    UI().ShowInformation(
        QStringLiteral("Los detalles técnicos se han copiado al portapapeles. Puede pegarlos en un correo o chat de soporte."));
}

void TfrmDbErrorDialog::ShowError(const TDbErrorDetails& ADetails)
{
    // No parent: the dialog belongs to the application, not to the screen that failed.
    const auto dialog = std::make_unique<TfrmDbErrorDialog>();
    dialog->LoadDetails(ADetails);
    // ShowModal blocks until the dialog closes. The unique_ptr then deletes it when ShowError
    // returns, or when an exception leaves it.
    UI().ShowModal(dialog.get());
}
