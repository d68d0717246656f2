// The base editor form's behaviour: the show sequence, change tracking against a snapshot, the
// toolbar's handlers, the guarded save, cancel and close, data-bound controls and the form's keys.
// Its widgets are built in uBaseForm_Construccion.cpp, its line grid lives in uBaseForm_Rejilla.cpp.

#include "uBaseForm.h"
#include "uAppTheme.h"
#include "uBaseFormRules.h"
#include "uControls.h"
#include "uDataSet.h"
#include "uDataSource.h"
#include "uGridCellPaint.h"
#include "uHelpText.h"
#include "uPrintOptionsHook.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>

using uBaseForm::TDBGrid;

// ---- form ----------------------------------------------------------------------------------------------

namespace {

// The line edit inside a spin box, date picker or combo box is part of that control.
QWidget* CompoundControl(const QObject* o)
{
    // Only a line edit can be part of a compound control. The result is its direct parent when
    // that parent is a spin box (date pickers included, as QDateTimeEdit derives from
    // QAbstractSpinBox) or a combo box; otherwise it is null.
    QObject* p = qobject_cast<const QLineEdit*>(o) ? o->parent() : nullptr;
    return qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ? static_cast<QWidget*>(p) : nullptr;
}

// Date pickers and combo boxes count by their value against the snapshot, so typing into
// their line edit is no edit of its own.
bool IsEditControl(const QObject* o)
{
    // The inner line edit of a plain numeric spin box still counts as an edit control. Only
    // date-time and combo-box line edits are excluded, since those are tracked by value in the
    // snapshot.
    if (qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o)) return true;
    if (!qobject_cast<const QLineEdit*>(o)) return false;
    const QWidget* compound = CompoundControl(o);
    return !qobject_cast<const QDateTimeEdit*>(compound) && !qobject_cast<const QComboBox*>(compound);
}

bool EditModified(const QObject* o)
{
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->isModified();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(o)) return m->document()->isModified();
    if (auto* t = qobject_cast<const QTextEdit*>(o)) return t->document()->isModified();
    return false;
}

void ClearEditModified(QObject* o)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) e->setModified(false);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) m->document()->setModified(false);
    else if (auto* t = qobject_cast<QTextEdit*>(o)) t->document()->setModified(false);
}

// Delphi-style day number of a date and time: days since 30/12/1899 and the fraction of the day.
QString DayNumber(const QDateTime& dt)
{
    // Example: 31/12/1899 at 12:00 is 1 day plus 43200000 / 86400000, giving "1.5". With 15
    // significant digits, changes of a millisecond still show up in the snapshot comparison.
    static const QDate epoch(1899, 12, 30);
    const double days = epoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days, 'g', 15);
}

// A line edit whose validator rewrites what is typed (the upper-case entry rule) loses its
// modified flag in the rewrite; typing must still count as a change.
void KeepModifiedOnTyping(QLineEdit* edit)
{
    // The dynamic property marks an edit already hooked, so WireControls can run on every showing
    // and still connect this lambda once. The lambda lives in the edit's context and goes with it.
    if (edit->property("KeepsModified").toBool()) return;
    edit->setProperty("KeepsModified", true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
}

bool InEditOrInsert(const TDataSet* ds)
{
    return ds && ds->Active() && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

// The text of a data-bound control, and the field it is bound to ("DataSource"/"DataField").
QString ControlText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

}  // namespace

void TfrmBase::FormCreate()
{
    // A form with tabs always opens on its first page. The auto-scaler registration happens here,
    // while ScaleForm runs on each showing in DoShow.
    if (pgcDetails && pgcDetails->count() > 0) pgcDetails->setCurrentIndex(0);
    FSavedAnyChanges = false;
    TUIAutoScaler::RegisterForm(this);
}

// ---- showing ---------------------------------------------------------------------------------------

void TfrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a top-level form is fitted to the screen; a form embedded in another window keeps the
    // size its host gives it.
    if (isWindow()) FitWindowToScreen(this);
    // Once per opening: a window restored from the task bar, or a page switched back to, is
    // not shown anew, and the snapshot must survive it.
    if (event->spontaneous() || FOpened) return;
    FOpened = true;
    RunHandler([this] { DoShow(); });
}

void TfrmBase::DoShow()
{
    // A reused editor starts each opening clean: a result left from the last opening would
    // let Esc or the window's close skip the unsaved-changes question.
    FModalResult = mrNone;
    // Order matters here. The descendant's FormShow loads the values first, then validators and
    // the save hook are attached, and only then are the flags cleared and the snapshot taken. As a
    // result, what FormShow loaded is the starting state, not a change.
    TUIAutoScaler::ScaleForm(this);
    FormShow();
    TAppTheme::ApplyUpperCaseToEdits(this);
    // The descendant's save handler is captured and the button redirected to SaveButtonClick. The
    // OnClickName test stops a later showing from capturing the redirect itself, which would make
    // SaveButtonClick call itself.
    if (btnGuardar && btnGuardar->HasOnClick() && btnGuardar->OnClickName != QLatin1String("SaveButtonClick")) {
        FChildSaveClick = btnGuardar->OnClick;
        btnGuardar->SetOnClick([this](QObject* s) { SaveButtonClick(s); }, QStringLiteral("SaveButtonClick"));
    }
    ClearEditModifiedFlags();
    FSavedAnyChanges = false;
    SaveInitialControlStates();
    WireControls();
    // Optional toolbar buttons with no click handler are hidden; null pointers are skipped.
    for (TButton* b : {btnIA.data(), btnRect.data(), btnExcel.data(), btnBuscar.data()})
        if (b && !b->HasOnClick()) b->hide();
    UpdateButtonStates();
}

bool TfrmBase::IsTracked(QObject* component) const
{
    auto* w = qobject_cast<QWidget*>(component);
    // The inner line edit of a spin or combo box is judged by the Tag of that outer control, so
    // tagging the outer control UntrackedTag leaves out both.
    if (QWidget* compound = CompoundControl(component)) w = compound;
    return !(w && Tag(w) == UntrackedTag);
}

void TfrmBase::WireControls()
{
    for (QObject* o : findChildren<QObject*>()) {
        if (!IsTracked(o)) continue;
        // Our own handler only recomputes the toolbar, so it goes beside any handler the
        // descendant has; each is connected once however often the form is shown.
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            // A person's choice (which a silent selection from code still raises) and any change.
            connect(c, &QComboBox::activated, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
            connect(c, &QComboBox::currentIndexChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* k = qobject_cast<QCheckBox*>(o)) {
            connect(k, &QCheckBox::toggled, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
            // Inner line edits of compound controls are not connected; the compound control's own
            // value signal stands for them.
            if (!CompoundControl(e)) {
                KeepModifiedOnTyping(e);
                connect(e, &QLineEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
            }
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
            connect(m, &QPlainTextEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* t = qobject_cast<QTextEdit*>(o)) {
            connect(t, &QTextEdit::textChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(o)) {
            connect(d, &QDateTimeEdit::dateTimeChanged, this, &TfrmBase::EditorControlChange, Qt::UniqueConnection);
        } else if (auto* g = qobject_cast<TDBGrid*>(o)) {
            // Title-click sorting is installed only on grids with no title-click handler of their
            // own, so a descendant's handler is never replaced.
            if (!g->OnTitleClick) g->OnTitleClick = [this](TDBGrid& grid, int c) { GridTitleClick(grid, c); };
            g->horizontalHeader()->setSectionsClickable(true);
            g->horizontalHeader()->setHighlightSections(true);
        }
    }
    WatchDataSources();
}

void TfrmBase::WatchDataSources()
{
    // Dataset state changes (edit, insert, post, cancel) move the toolbar with them.
    QList<TDataSource*> sources = findChildren<TDataSource*>();
    // The dataset source of dbgItems need not be a child of the form, so it is added explicitly
    // when findChildren did not find it.
    if (dbgItems && dbgItems->DataSource() && !sources.contains(dbgItems->DataSource())) sources << dbgItems->DataSource();
    for (TDataSource* s : sources)
        connect(s, &TDataSource::StateChange, this, &TfrmBase::UpdateButtonStates, Qt::UniqueConnection);
}

// ---- snapshot and change detection ---------------------------------------------------------------------

QString TfrmBase::SnapshotValue(QWidget* control) const
{
    // Snapshot values: a check box gives "True" or "False", a combo box its index, a date picker
    // its DayNumber. Other widgets give an empty string.
    if (auto* k = qobject_cast<QCheckBox*>(control)) return k->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto* c = qobject_cast<QComboBox*>(control)) return QString::number(c->currentIndex());
    if (auto* d = qobject_cast<QDateTimeEdit*>(control)) return DayNumber(d->dateTime());
    return {};
}

void TfrmBase::SaveInitialControlStates()
{
    // The list is created lazily. Until the first snapshot exists, HasUnsavedChanges skips the
    // control comparison altogether.
    if (!FInitialControlStates) FInitialControlStates = std::make_unique<QStringList>();
    FInitialControlStates->clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!IsTracked(w) || w->objectName().isEmpty()) continue;
        // Only named, tracked check boxes, combo boxes and date pickers are recorded, as
        // "name=value", for example "cbxTipo=2".
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateTimeEdit*>(w))
            *FInitialControlStates << w->objectName() + QLatin1Char('=') + SnapshotValue(w);
    }
}

bool TfrmBase::HasUnsavedChanges()
{
    for (TDataSource* s : findChildren<TDataSource*>()) {
        const TDataSet* ds = s->DataSet();
        // An inserting dataset counts as unsaved even when untouched, while an editing dataset
        // counts only once a field is modified.
        if (ds && ds->Active() && (ds->State() == TDataSetState::Insert || (ds->State() == TDataSetState::Edit && ds->Modified())))
            return true;
    }
    // Our datasets keep no cached updates: every change is in edit state or already written.
    for (QObject* o : findChildren<QObject*>())
        if (IsEditControl(o) && IsTracked(o) && EditModified(o)) return true;
    if (!FInitialControlStates) return false;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!IsTracked(w) || w->objectName().isEmpty()) continue;
        if (!qobject_cast<QCheckBox*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QDateTimeEdit*>(w)) continue;
        const QString prefix = w->objectName() + QLatin1Char('=');
        // The prefix ends in '=', so "cbxTipo=" cannot match an entry "cbxTipoIva=3". The first
        // matching entry decides. A control absent from the snapshot, or one stored with an empty
        // value, never counts as changed.
        for (const QString& entry : *FInitialControlStates) {
            if (!entry.startsWith(prefix)) continue;
            const QString stored = entry.mid(prefix.size());
            if (!stored.isEmpty() && stored != SnapshotValue(w)) return true;
            break;
        }
    }
    return false;
}

bool TfrmBase::IsNewRecord()
{
    // Scans the form's Qt properties whose names IsIdentityMemberName accepts. Any one holding a
    // set value makes the record existing, so a form with no such property, or with all of them
    // unset, counts as new.
    const QMetaObject* mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (!IsIdentityMemberName(name)) continue;
        if (IsIdValueSet(p.read(this), p.userType())) return false;
    }
    return true;
}

void TfrmBase::ClearEditModifiedFlags()
{
    for (QObject* o : findChildren<QObject*>())
        if (IsEditControl(o)) ClearEditModified(o);
}

void TfrmBase::MarkAsSaved()
{
    // Records that something was written in this opening, then rebases both the edit flags and the
    // snapshot, so the saved values become the new starting state.
    FSavedAnyChanges = true;
    ClearEditModifiedFlags();
    SaveInitialControlStates();
}

// ---- buttons -------------------------------------------------------------------------------------------

void TfrmBase::UpdateButtonStates()
{
    // Save and cancel are enabled only while there is something to save, and the navigation,
    // search, print, duplicate and exit buttons only when there is not. On a new record, exit
    // therefore stays disabled and cancel is the way out.
    const bool busy = IsNewRecord() || HasUnsavedChanges();
    for (TButton* b : {btnGuardar.data(), btnCancelar.data()})
        if (b) b->setEnabled(busy);
    for (TButton* b : {btnAnadir.data(), btnModificar.data(), btnEliminar.data(), btnPrimero.data(), btnAnterior.data(),
                       btnSiguiente.data(), btnUltimo.data(), btnBuscar.data(), btnImprimir.data(), btnDuplicar.data(),
                       btnSalir.data()})
        if (b) b->setEnabled(!busy);
}

void TfrmBase::EditorControlChange() { UpdateButtonStates(); }

void TfrmBase::btnAnadirClick(QObject*) { AddRecord(); }
void TfrmBase::btnModificarClick(QObject*) { ModifyRecord(); }
void TfrmBase::btnEliminarClick(QObject*) { DeleteRecord(); }
void TfrmBase::DuplicateButtonClick(QObject*) { DuplicateRecord(); }

void TfrmBase::btnPrimeroClick(QObject*)
{
    GoFirst();
    // Each move is followed by a rebase of the flags and snapshot, so the values of the record
    // just reached do not count as edits.
    AfterNavigate();
}
void TfrmBase::btnAnteriorClick(QObject*)
{
    GoPrior();
    AfterNavigate();
}
void TfrmBase::btnSiguienteClick(QObject*)
{
    GoNext();
    AfterNavigate();
}
void TfrmBase::btnUltimoClick(QObject*)
{
    GoLast();
    AfterNavigate();
}

void TfrmBase::AfterNavigate()
{
    ClearEditModifiedFlags();
    SaveInitialControlStates();
    UpdateButtonStates();
}

void TfrmBase::btnSalirClick(QObject*) { Close(); }

void TfrmBase::btnAyudaClick(QObject*)
{
    QString text;
    GetHelpText(text);
    UI().ShowInformation(text);
}

void TfrmBase::GetHelpText(QString& AText)
{
    // The help text is looked up with an empty first argument, the form's class name and its
    // window title.
    AText = LookupHelpText(QString(), QString::fromLatin1(metaObject()->className()), windowTitle());
}

void TfrmBase::btnImprimirClick(QObject*)
{
    TPrintOptionsRequest request;
    request.Owner = this;
    request.Grid = dbgItems;
    request.ReportName = windowTitle();
    OpenPrintOptions(request);
}

// ---- save, cancel, close -----------------------------------------------------------------------------------

void TfrmBase::SaveButtonClick(QObject* Sender)
{
    // Only an existing record asks for confirmation, and only when the save is not the automatic
    // save of CloseQuery, which has already asked its own question. Any answer but Yes drops the
    // save.
    if (!FIsAutoSaving && !IsNewRecord()) {
        const int answer = UI().Message(TMessageKind::Confirmation, QString(),
                                        QStringLiteral("¿Está seguro de que desea guardar las modificaciones de este registro?"),
                                        TButtons::YesNo);
        if (answer != mrYes) return;
    }
    if (FChildSaveClick) FChildSaveClick(Sender);
    // Success is judged by the descendant's handler leaving FModalResult at mrOk. A save from the
    // button then resets it to mrNone so the form stays open and a later close asks again. An
    // automatic save leaves mrOk for CloseQuery to read.
    if (FModalResult == mrOk) {
        MarkAsSaved();
        if (!FIsAutoSaving) FModalResult = mrNone;
    }
    UpdateButtonStates();
}

void TfrmBase::CancelButtonClick(QObject*) { CancelChanges(); }

void TfrmBase::CancelChanges()
{
    // Every dataset in edit or insert is cancelled, including the one behind dbgItems. A new
    // record then closes the form with mrCancel. An existing one is reloaded through a no-argument
    // LoadData method, when the class declares one as invokable, and rebased.
    for (TDataSource* s : findChildren<TDataSource*>())
        if (InEditOrInsert(s->DataSet())) s->DataSet()->Cancel();
    if (dbgItems && InEditOrInsert(dbgItems->DataSet())) dbgItems->DataSet()->Cancel();
    if (IsNewRecord()) {
        FModalResult = mrCancel;
        Close();
        return;
    }
    if (metaObject()->indexOfMethod("LoadData()") >= 0) QMetaObject::invokeMethod(this, "LoadData", Qt::DirectConnection);
    MarkAsSaved();
    UpdateButtonStates();
}

bool TfrmBase::Close()
{
    // close() delivers closeEvent at once, and closeEvent sets FClosing only when it accepts. The
    // return value therefore tells whether the form really closed.
    FClosing = false;
    close();
    return FClosing;
}

bool TfrmBase::CloseQuery()
{
    UpdateButtonStates();
    bool allowed = true;
    // A result of mrOk skips the question, as it follows a successful save. Cancel keeps the form
    // open and No lets it close without saving.
    if (FModalResult != mrOk && HasUnsavedChanges()) {
        const int answer =
            UI().Message(TMessageKind::Confirmation, QString(),
                         QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?"),
                         TButtons::YesNoCancel);
        if (answer == mrYes) {
            if (btnGuardar && btnGuardar->HasOnClick()) {
                btnGuardar->setEnabled(true);
                // The flag makes SaveButtonClick skip its confirmation and keep mrOk. It is reset
                // on an exception before rethrowing, so a failed save does not leave later saves
                // silent.
                FIsAutoSaving = true;
                try {
                    btnGuardar->Click();
                } catch (...) {
                    FIsAutoSaving = false;
                    throw;
                }
                FIsAutoSaving = false;
                allowed = FModalResult == mrOk;
            }
        } else {
            allowed = answer == mrNo;
        }
    }
    // A form that saved anything during this opening closes with mrOk, whatever way it is finally
    // closed, so its result reports that data was written.
    if (allowed && FSavedAnyChanges) FModalResult = mrOk;
    return allowed;
}

void TfrmBase::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    RunHandler([&] { allowed = CloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    FClosing = true;
    // Clearing FOpened lets the next show of a reused form run DoShow again. done() ends exec with
    // FModalResult.
    FOpened = false;
    QDialog::done(FModalResult);
}

void TfrmBase::reject()
{
    // Esc and the window's close go through the close protocol like Salir.
    Close();
}

// ---- data-bound controls ------------------------------------------------------------------------------------

void TfrmBase::DataControlChange(QWidget* Sender)
{
    // The binding is read from the dynamic properties "DataSource", an object pointer, and
    // "DataField".
    auto* source = Sender ? qobject_cast<TDataSource*>(Sender->property("DataSource").value<QObject*>()) : nullptr;
    const QString fieldName = Sender ? Sender->property("DataField").toString() : QString();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* field = ds && !fieldName.isEmpty() ? ds->FindField(fieldName) : nullptr;
    // Only the focused control writes to the field, and only when the texts differ. Text set from
    // code while loading therefore never puts the dataset into edit. Example: a field holding
    // "ABC" and a control showing "ABCD" triggers Edit and then "ABCD" is stored.
    if (Sender && Sender == ActiveControl() && field && ds->Active() && field->AsString() != ControlText(Sender)) {
        ds->Edit();
        field->SetAsString(ControlText(Sender));
    }
    EditorControlChange();
}

// ---- keys -----------------------------------------------------------------------------------------------------------

QWidget* TfrmBase::ActiveControl() const
{
    QWidget* w = focusWidget();
    // A focus widget counts only when it lies inside this form, which matters when the form is
    // embedded in a host window.
    return w && isAncestorOf(w) ? w : nullptr;
}

QTableView* TfrmBase::GridContext() const
{
    // Walks up from the focus, so a cell editor inside a grid still finds its table view.
    for (QWidget* w = ActiveControl(); w && w != this; w = w->parentWidget())
        if (auto* grid = qobject_cast<QTableView*>(w)) return grid;
    return nullptr;
}

bool TfrmBase::KeyPress(QChar& AKey)
{
    QTableView* grid = GridContext();
    auto* dbGrid = qobject_cast<TDBGrid*>(grid);
    if (grid && (AKey == QLatin1Char('.') || AKey == QLatin1Char(','))) {
        const TField* field = nullptr;
        if (dbGrid) {
            field = dbGrid->SelectedField();
        } else if (auto* m = qobject_cast<TDataSetTableModel*>(grid->model()); m && m->DataSet()) {
            const int c = grid->currentIndex().column();
            if (c >= 0 && c < static_cast<int>(m->Columns().size())) field = m->DataSet()->FindField(m->Columns()[c].FieldName);
        }
        // In a numeric column, both '.' and ',' are passed to ExchangeDecimalKey along with the
        // locale's decimal point. The possibly exchanged character goes back through AKey.
        if (uBaseForm::IsNumericField(field)) AKey = ExchangeDecimalKey(AKey, QLocale().decimalPoint().at(0));
    }
    if (AKey != QChar(13)) return false;
    if (grid) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        const int selected = dbGrid ? dbGrid->SelectedIndex() : grid->currentIndex().column();
        // Enter in a grid moves one column right. On the last column it commits the cell, posts a
        // dataset in edit or insert and returns to column 0 of the same row. With 4 columns,
        // column 1 goes to 2, while column 3 posts and goes to 0.
        if (selected < columns - 1) {
            if (dbGrid) dbGrid->SetSelectedIndex(selected + 1);
            else grid->setCurrentIndex(grid->model()->index(std::max(0, grid->currentIndex().row()), selected + 1));
        } else {
            TDataSet* ds = nullptr;
            if (dbGrid) {
                dbGrid->CommitEdit();
                ds = dbGrid->DataSet();
            } else if (auto* m = qobject_cast<TDataSetTableModel*>(grid->model())) {
                ds = m->DataSet();
            }
            if (InEditOrInsert(ds)) ds->Post();
            if (dbGrid) dbGrid->SetSelectedIndex(0);
            else if (columns > 0) grid->setCurrentIndex(grid->model()->index(std::max(0, grid->currentIndex().row()), 0));
        }
        return true;
    }
    QWidget* active = ActiveControl();
    // Elsewhere Enter moves focus like Tab, except on buttons, multi-line editors and item views,
    // where Enter keeps its own meaning.
    if (qobject_cast<QAbstractButton*>(active) || qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active) ||
        qobject_cast<QAbstractItemView*>(active))
        return false;
    focusNextChild();
    return true;
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event)
{
    // FForwardingKey keeps the re-sent exchanged key from being filtered a second time.
    if (event->type() != QEvent::KeyPress || FForwardingKey) return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Each key once, at the control that has the focus in this form (which may be embedded in
    // a host window: belonging to it goes by ancestry).
    if (!w || (w != this && !isAncestorOf(w)) || (w != ActiveControl() && !(w == this && !ActiveControl())))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that carry no text or several characters, such as arrows and function keys, pass
    // through unfiltered.
    if (key->text().size() != 1) return false;
    QChar c = key->text().at(0);
    const QChar typed = c;
    bool consumed = false;
    RunHandler([&] { consumed = KeyPress(c); });
    if (consumed) return true;
    if (c != typed) {
        // The exchanged character goes on to the control in place of the typed one.
        QKeyEvent exchanged(QEvent::KeyPress, key->key(), key->modifiers(), QString(c));
        FForwardingKey = true;
        QCoreApplication::sendEvent(watched, &exchanged);
        FForwardingKey = false;
        return true;
    }
    return false;
}

// ---- grids ------------------------------------------------------------------------------------------------------

void TfrmBase::ItemsGridDrawColumnCell(TDBGrid& AGrid, QPainter& APainter, const QRect& ARect, int AColumn, int ARow,
                                       bool ASelected)
{
    // A column index beyond the grid's columns falls back to default, which draws left-aligned.
    const TColumnAlignment a = AColumn < AGrid.ColumnCount() ? AGrid.Column(AColumn).Alignment : TColumnAlignment::Default;
    const Qt::Alignment h = a == TColumnAlignment::Right ? Qt::AlignRight : a == TColumnAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    // The grid draws its own default only when PaintDataSetCell did not paint the cell and the
    // cell is not selected.
    if (!PaintDataSetCell(APainter, ARect, &AGrid, AGrid.DataSet(), ARow, AGrid.ColumnField(AColumn), h, ASelected,
                          EditorCheckBoxWords()) &&
        !ASelected)
        AGrid.DefaultDrawColumnCell(APainter, ARect, AColumn, ARow, ASelected);
}

void TfrmBase::GridTitleClick(TDBGrid& AGrid, int AColumn)
{
    TDataSet* ds = AGrid.DataSet();
    const QString field = AGrid.ColumnFieldName(AColumn);
    if (!ds || !ds->Active() || field.isEmpty()) return;
    // NextIndexFieldNames derives the new sort from the current index fields and the clicked
    // column. Inactive datasets and columns without a field are ignored.
    ds->SetIndexFieldNames(NextIndexFieldNames(ds->IndexFieldNames(), field));
}

void TfrmBase::AdjustFormWidthToGrid(TDBGrid* AGrid)
{
    // The form is not widened while the grid or the form is hidden, nor for the class named
    // TfrmOrdenesFabricacionEditor (compared without case).
    if (!AGrid || !AGrid->isVisible() || !isVisible() ||
        QString::fromLatin1(metaObject()->className()).compare(QLatin1String("TfrmOrdenesFabricacionEditor"), Qt::CaseInsensitive) == 0)
        return;
    TWidenInput in;
    in.VisibleColumnsWidth = AGrid->VisibleColumnsWidth();
    in.ShowsIndicator = AGrid->ShowsIndicator();
    in.GridClientWidth = AGrid->viewport()->width();
    in.FormClientWidth = width();
    QScreen* s = screen();
    // Without a screen, the form's own width stands in as the work area, so it can never grow
    // beyond its current width.
    in.WorkAreaWidth = s ? s->availableGeometry().width() : in.FormClientWidth;
    // The form is resized only when WidenedClientWidth returns a width; the height is kept.
    if (const auto w = WidenedClientWidth(in)) resize(*w, height());
}
