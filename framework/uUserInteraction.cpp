/*
 * UI() hands out one process-wide service, a TQtUserInteraction until SetUserInteraction swaps in
 * another. The base class's shorthands all go through Message with a kind and button set. The Qt
 * service parents each dialog to the active window and maps Qt's results to the TModalResult
 * numbers. The scripted service records each request in FRequests and answers it through Take from
 * the front of its queue, so answers must be queued in the order the code will ask.
 */
#include "uUserInteraction.h"
#include "uDbErrorHandler.h"
#include "uExceptions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QUrl>
#include <QWidget>

namespace {

// Created on first use; it changes only through SetUserInteraction.
std::unique_ptr<TUserInteraction>& Current()
{
    static std::unique_ptr<TUserInteraction> service = std::make_unique<TQtUserInteraction>();
    return service;
}

QString DefaultCaption(const QString& caption)
{
    // An empty caption shows the application's name.
    return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}

// "Archivos CSV (*.csv)|*.csv|Todos los archivos (*.*)|*.*" -> "Archivos CSV (*.csv);;Todos los archivos (*.*)"
QString QtFilter(const QString& filter)
{
    // Parts pair up as description and pattern; "Texto|*.txt" gives "Texto (*.txt)", and an
    // unpaired last part is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return out.join(QStringLiteral(";;"));
}

}  // namespace

TUserInteraction& UI() { return *Current(); }

std::unique_ptr<TUserInteraction> SetUserInteraction(std::unique_ptr<TUserInteraction> service)
{
    std::unique_ptr<TUserInteraction> previous = std::move(Current());
    Current() = std::move(service);
    return previous;
}

void TUserInteraction::ShowInformation(const QString& text, const QString& caption)
{
    Message(TMessageKind::Information, caption, text, TButtons::Ok);
}

void TUserInteraction::ShowWarning(const QString& text, const QString& caption)
{
    Message(TMessageKind::Warning, caption, text, TButtons::Ok);
}

void TUserInteraction::ShowError(const QString& text, const QString& caption)
{
    Message(TMessageKind::Error, caption, text, TButtons::Ok);
}

bool TUserInteraction::Confirm(const QString& text, const QString& caption)
{
    // True only for mrYes; a scripted service with no answer queued gives mrCancel, so false.
    return Message(TMessageKind::Confirmation, caption, text, TButtons::YesNo) == mrYes;
}

// A database error is routed to HandleDbError and any other Exception to an error box; both end
// there. Exceptions of other types are not caught.
void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EDbEngineError& e) {
        HandleDbError(e);   // the server's own text stays behind the details button
    } catch (const Exception& e) {
        UI().ShowError(e.Message());
    }
}

// ---- Qt -----------------------------------------------------------------------------------

TQtUserInteraction::TQtUserInteraction() = default;
TQtUserInteraction::~TQtUserInteraction() = default;

int TQtUserInteraction::Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons)
{
    // The box is modal over whichever window is active; with none it has no parent.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(DefaultCaption(caption));
    box.setText(text);
    switch (kind) {
    case TMessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case TMessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case TMessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case TButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case TButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case TButtons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // Any other result, such as Cancel or closing the box, becomes mrCancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    default: return mrCancel;
    }
}

bool TQtUserInteraction::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    // `value` is the initial text and stays as it was on cancel.
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}

QString TQtUserInteraction::OpenFile(const QString& caption, const QString& filter, const QString& initial)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, initial, QtFilter(filter));
}

QString TQtUserInteraction::SaveFile(const QString& caption, const QString& filter, const QString& defaultExt,
                                     const QString& proposed)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, QString(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The default suffix is appended when the typed name has none.
    dialog.setDefaultSuffix(defaultExt);
    dialog.selectFile(proposed);
    // An empty string means the dialog was cancelled.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

QString TQtUserInteraction::SelectFolder(const QString& caption, const QString& initial)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, initial);
}

int TQtUserInteraction::ShowModal(QWidget* window)
{
    // A "ModalResult" property set on the dialog wins over accept/reject; for example, setting it
    // to 6 returns mrYes even after reject().
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        const int r = dialog->exec();
        const QVariant modal = dialog->property("ModalResult");
        if (modal.isValid()) return modal.toInt();
        return r == QDialog::Accepted ? mrOk : mrCancel;
    }
    // A plain window: modal until it hides itself.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    while (window->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    const QVariant modal = window->property("ModalResult");
    return modal.isValid() ? modal.toInt() : mrCancel;
}

bool TQtUserInteraction::OpenWithDesktop(const QString& path)
{
    // The path is turned into a local file URL first.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TQtUserInteraction::ShowProgress(const QString& caption, const QString& text, int position, int total)
{
    // Built once and reused until HideProgress; with no cancel button and a minimum duration of 0,
    // it appears at once.
    if (!FProgress) {
        FProgress = std::make_unique<QProgressDialog>(QApplication::activeWindow());
        FProgress->setCancelButton(nullptr);
        FProgress->setMinimumDuration(0);
        FProgress->setWindowModality(Qt::WindowModal);
    }
    FProgress->setWindowTitle(DefaultCaption(caption));
    FProgress->setLabelText(text);
    // For "3 of 12", the range is 0 to 12 and the value is 3.
    FProgress->setRange(0, total);
    FProgress->setValue(position);
    // Lets the dialog repaint while the work runs on this thread, without letting user input
    // through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Destroys the dialog; the next ShowProgress builds a new one.
void TQtUserInteraction::HideProgress() { FProgress.reset(); }

// Qt stacks override cursors, so each BeginBusy needs its own EndBusy; TBusyCursor pairs them.
void TQtUserInteraction::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TQtUserInteraction::EndBusy() { QApplication::restoreOverrideCursor(); }

// ---- scripted -----------------------------------------------------------------------------

namespace {
TInteractionRequest Request(TRequestKind kind, const QString& caption, const QString& text, const QString& value = {})
{
    TInteractionRequest r;
    r.Kind = kind;
    r.Caption = caption;
    r.Text = text;
    r.Value = value;
    return r;
}
}  // namespace

// The request is recorded before the answer check, so Requests also holds the unanswered ones;
// those are logged as "caption: text".
bool TScriptedUserInteraction::Take(const TInteractionRequest& r, TAnswer* answer)
{
    FRequests << r;
    if (FAnswers.empty()) {
        FUnexpected << QStringLiteral("%1: %2").arg(r.Caption, r.Text);
        return false;
    }
    *answer = FAnswers.front();
    FAnswers.pop_front();
    return true;
}

int TScriptedUserInteraction::Message(TMessageKind kind, const QString& caption, const QString& text, TButtons buttons)
{
    TInteractionRequest r = Request(TRequestKind::Message, caption, text);
    r.MessageKind = kind;
    r.Buttons = buttons;
    // An Ok-only message is recorded but takes no queued answer; Yes/No boxes still take one.
    if (AutoAcknowledgeMessages && buttons == TButtons::Ok) {
        FRequests << r;
        return mrOk;
    }
    TAnswer a;
    // No answer queued: Ok for an Ok-only box, Cancel for the rest.
    if (!Take(r, &a)) return buttons == TButtons::Ok ? mrOk : mrCancel;
    return a.Result;
}

bool TScriptedUserInteraction::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TAnswer a;
    // Any result other than mrOk counts as a cancel and leaves `value` unchanged.
    if (!Take(Request(TRequestKind::InputQuery, caption, prompt, value), &a) || a.Result != mrOk) return false;
    value = a.Value;
    return true;
}

QString TScriptedUserInteraction::OpenFile(const QString& caption, const QString& filter, const QString& initial)
{
    TAnswer a;
    // The filter is recorded as Text and the initial path as Value.
    return Take(Request(TRequestKind::OpenFile, caption, filter, initial), &a) && a.Result == mrOk ? a.Value : QString();
}

QString TScriptedUserInteraction::SaveFile(const QString& caption, const QString& filter, const QString& defaultExt,
                                           const QString& proposed)
{
    TAnswer a;
    if (!Take(Request(TRequestKind::SaveFile, caption, filter, proposed), &a) || a.Result != mrOk) return {};
    QString path = a.Value;
    // Mirrors the Qt dialog's default suffix: "informe" with "csv" gives "informe.csv", while
    // "informe.txt" is kept.
    if (!defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + defaultExt;
    return path;
}

QString TScriptedUserInteraction::SelectFolder(const QString& caption, const QString& initial)
{
    TAnswer a;
    return Take(Request(TRequestKind::Folder, caption, QString(), initial), &a) && a.Result == mrOk ? a.Value : QString();
}

int TScriptedUserInteraction::ShowModal(QWidget* window)
{
    // The hook runs before an answer is taken, so a test sees the window while it counts as open.
    // The request records the window's title and object name.
    if (OnShowModal && window) OnShowModal(window);
    TAnswer a;
    const bool answered = Take(Request(TRequestKind::ShowModal, window ? window->windowTitle() : QString(),
                                       window ? window->objectName() : QString()),
                               &a);
    // A null window still takes a queued answer.
    return answered ? a.Result : mrCancel;
}

bool TScriptedUserInteraction::OpenWithDesktop(const QString& path)
{
    TAnswer a;
    // True only when the queued answer is mrOk.
    return Take(Request(TRequestKind::OpenWithDesktop, QString(), path), &a) && a.Result == mrOk;
}

void TScriptedUserInteraction::ShowProgress(const QString&, const QString& text, int position, int total)
{
    FProgressShown = true;
    // Position 3 of 12 with text "Copying" logs "3/12 Copying".
    FProgressLog << QStringLiteral("%1/%2 %3").arg(position).arg(total).arg(text);
}
