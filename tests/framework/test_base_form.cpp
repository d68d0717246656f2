// The base editor form on a small descendant: change tracking, toolbar states, the save and
// close protocol, keys in grids and memos, sorting, painting, help and printing.

#include "TempDir.h"
#include "uBaseForm.h"
#include "uControls.h"
#include "uDataSet.h"
#include "uDataSource.h"
#include "uExceptions.h"
#include "uHelpText.h"
#include "uPrintOptionsHook.h"
#include "uUIAutoScaler.h"
#include "uUserInteraction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An editor with one control of every tracked kind, one untracked control, an identity
// property and a LoadData method, as real editors have them.
class TfrmEditorPrueba : public TfrmBase {
    Q_OBJECT
    Q_PROPERTY(int FRecordId MEMBER FRecordId)
public:
    // Identity member read by the base form: 0 makes the record new, and any other value makes it
    // an existing one whose save is confirmed first.
    int FRecordId = 0;
    QCheckBox* chkActivo;
    TComboBox* cbbTipo;
    QDateEdit* dtpFecha;
    QLineEdit* edtNombre;
    QPlainTextEdit* memNotas;
    QLineEdit* edtFiltro;   // Tag 999
    TMemTable mtLineas;
    TDataSource* dsLineas;

    // Saves counts every call to the child save, including failed and raising ones; Loads counts
    // reloads through LoadData.
    int Saves = 0, Loads = 0;
    // SaveSucceeds false makes the save return without a modal result; SaveRaises makes it throw a
    // database error before anything else.
    bool SaveSucceeds = true, SaveRaises = false;

    explicit TfrmEditorPrueba(QWidget* owner = nullptr) : TfrmBase(owner)
    {
        // Every tracked control sits on pnlHeader, the panel the change tests work on.
        chkActivo = Named<QCheckBox>(pnlHeader, QStringLiteral("chkActivo"), QStringLiteral("Activo"));
        chkActivo->move(10, 10);
        cbbTipo = new TComboBox(pnlHeader, QStringLiteral("cbbTipo"));
        cbbTipo->move(10, 40);
        cbbTipo->AddItem(QStringLiteral("Masa"));
        cbbTipo->AddItem(QStringLiteral("Relleno"));
        // Index 0 is the value the snapshot holds, so selecting 1 and then 0 again leaves no
        // change.
        cbbTipo->SetItemIndex(0);
        dtpFecha = Named<QDateEdit>(pnlHeader, QStringLiteral("dtpFecha"));
        dtpFecha->move(200, 10);
        // This date is the snapshot value; the tests move it one day and back.
        dtpFecha->setDate(QDate(2026, 3, 14));
        edtNombre = Named<QLineEdit>(pnlHeader, QStringLiteral("edtNombre"));
        edtNombre->move(200, 40);
        memNotas = Named<QPlainTextEdit>(pnlHeader, QStringLiteral("memNotas"));
        memNotas->setGeometry(400, 10, 200, 100);
        edtFiltro = Named<QLineEdit>(pnlHeader, QStringLiteral("edtFiltro"));
        edtFiltro->move(200, 80);
        // UntrackedTag keeps edtFiltro out of change detection: typing in it never enables
        // Guardar.
        SetTag(edtFiltro, UntrackedTag);

        mtLineas.Name = QStringLiteral("mtLineas");
        mtLineas.AddFieldDef(QStringLiteral("descripcion"), TFieldType::String, 50);
        mtLineas.AddFieldDef(QStringLiteral("cantidad"), TFieldType::Float);
        // The flag column is text of up to five characters; "no", "t" and "N" feed the check box
        // painting, where row 2 ("t") must look different from row 1 ("no").
        mtLineas.AddFieldDef(QStringLiteral("activo"), TFieldType::String, 5);
        mtLineas.CreateDataSet();
        mtLineas.AppendRecord({QStringLiteral("Harina"), 12.5, QStringLiteral("no")});
        mtLineas.AppendRecord({QStringLiteral("Azúcar"), 3.0, QStringLiteral("t")});
        mtLineas.AppendRecord({QStringLiteral("Agua"), 8.25, QStringLiteral("N")});
        // The cursor starts on Harina, the value the cancel test expects after a reload.
        mtLineas.First();
        dsLineas = new TDataSource(this, QStringLiteral("dsLineas"), &mtLineas);
        // With the grid bound to this dataset, dataset state changes reach the toolbar.
        dbgItems->SetDataSource(dsLineas);
        dbgItems->SetColumns({{QStringLiteral("descripcion"), QStringLiteral("Descripción"), 200},
                              {QStringLiteral("cantidad"), QStringLiteral("Cantidad"), 100},
                              {QStringLiteral("activo"), QStringLiteral("Activo"), 60}});

        // The button keeps the base form's SaveButtonClick as its handler; this lambda becomes the
        // child save, which the base calls after its own checks, as the UnassignedOptionalButtons
        // test shows.
        btnGuardar->SetOnClick([this](QObject*) { btnGuardarClick(); }, QStringLiteral("btnGuardarClick"));
    }

    // Child save: it counts the call, then raises or fails as the flags say; on success a new
    // record gets id 42 and the result is mrOk, which the base form resets to mrNone so the window
    // stays open.
    void btnGuardarClick()
    {
        ++Saves;
        if (SaveRaises) throw EDatabaseError(QStringLiteral("Duplicate entry 'X' for key 'nombre'"));
        if (!SaveSucceeds) return;
        if (FRecordId == 0) FRecordId = 42;
        SetModalResult(mrOk);
    }

    // Invokable through the meta-object system; Cancel on an existing record reaches it this way,
    // and Loads counts those reloads.
    Q_INVOKABLE void LoadData()
    {
        ++Loads;
        // Set in mixed case but read back as "CARGADO" because of the upper-case entry rule.
        edtNombre->setText(QStringLiteral("Cargado"));
    }
};

class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AutoAcknowledgeMessages lets information and error boxes pass unscripted, so only
        // questions need an Expect.
        ui = new TScriptedUserInteraction;
        ui->AutoAcknowledgeMessages = true;
        previous = SetUserInteraction(std::unique_ptr<TUserInteraction>(ui));
        // The form is created after the scripted service is installed, so anything it asks goes to
        // the script.
        frm = std::make_unique<TfrmEditorPrueba>();
    }
    void TearDown() override
    {
        // Unexpected holds requests that had no scripted answer; it is checked before the form is
        // destroyed.
        EXPECT_TRUE(ui->Unexpected().isEmpty()) << ui->Unexpected().join(QStringLiteral("\n")).toStdString();
        frm.reset();
        // The form is destroyed first, so whatever it asks while closing still reaches the
        // scripted service.
        SetUserInteraction(std::move(previous));
    }

    // Opens the editor on an existing record, as a caller does after loading it.
    void ShowExisting(int id = 7)
    {
        // A non-zero id makes the form treat the record as existing.
        frm->FRecordId = id;
        frm->show();
    }
    void Activate()
    {
        frm->activateWindow();
        // Key events only reach the focus widget once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    QStringList Questions() const
    {
        QStringList texts;
        // Only confirmations are collected, so information and error boxes do not show up in
        // Questions.
        for (const TInteractionRequest& r : ui->Requests())
            if (r.MessageKind == TMessageKind::Confirmation) texts << r.Text;
        return texts;
    }
    // Guardar's enabled state is the visible sign of pending changes.
    bool SaveEnabled() const { return frm->btnGuardar->isEnabled(); }

    TScriptedUserInteraction* ui = nullptr;
    std::unique_ptr<TUserInteraction> previous;
    std::unique_ptr<TfrmEditorPrueba> frm;
};

const QString SaveQuestion = QStringLiteral("¿Está seguro de que desea guardar las modificaciones de este registro?");
const QString CloseQuestion = QStringLiteral("Se han detectado modificaciones sin guardar. ¿Desea guardar los cambios antes de salir?");

TEST_F(BaseFormTest, LayoutCarriesTheNamedComponentsAndCaptions)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Base ERP"));
    // Twenty buttons, each checked by object name, caption and icon.
    const QList<std::pair<const char*, const char*>> buttons{
        {"btnAnadir", "Añadir"},   {"btnModificar", "Modifica"}, {"btnGuardar", "Guardar"},   {"btnCancelar", "Cancelar"},
        {"btnEliminar", "Eliminar"}, {"btnPrimero", "Primero"},   {"btnAnterior", "Anterior"}, {"btnSiguiente", "Siguiente"},
        {"btnUltimo", "Ultimo"},   {"btnBuscar", "Buscar"},      {"btnDuplicar", "Duplicar"}, {"btnIA", "IA"},
        {"btnImprimir", "Imp./Exp."}, {"btnRect", "Rect."},      {"btnAyuda", "Ayuda"},       {"btnSalir", "Salir"},
        {"btnNuevoArticulo", "Nuevo Lin."}, {"btnEliminaArticulo", "Elim. Lin."}, {"btnBuscarArticulo", "Buscar Lin."},
        {"btnExcel", "Excel"}};
    for (const auto& [name, caption] : buttons) {
        // findChild also checks the type: each name must be a TButton.
        auto* b = frm->findChild<TButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
        EXPECT_FALSE(b->icon().isNull()) << name << " has a glyph";
    }
    ASSERT_NE(frm->pgcDetails, nullptr);
    EXPECT_EQ(frm->pgcDetails->tabText(0), QStringLiteral("Datos (F10)"));
    EXPECT_EQ(frm->pgcDetails->tabText(1), QStringLiteral("Lista (F11)"));
    EXPECT_EQ(frm->pgcDetails->tabPosition(), QTabWidget::South);
    EXPECT_EQ(frm->pgcDetails->currentIndex(), 0);
    for (const char* name : {"pnlToolbar", "pnlMain", "pnlHeader", "dbgItems", "pnlSideToolbar", "pnlFooter", "tsDatosEnvio", "TsListado"})
        EXPECT_NE(frm->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(BaseFormTest, NewRecordCanOnlyBeSavedOrCancelledAndCancelClosesWithCancel)
{
    frm->show();
    EXPECT_TRUE(frm->IsNewRecord());
    // A new record offers only Guardar and Cancelar; navigation, editing, printing, duplicating
    // and Salir stay disabled.
    for (TButton* b : {frm->btnGuardar.data(), frm->btnCancelar.data()}) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (TButton* b : {frm->btnAnadir.data(), frm->btnModificar.data(), frm->btnEliminar.data(), frm->btnPrimero.data(),
                       frm->btnAnterior.data(), frm->btnSiguiente.data(), frm->btnUltimo.data(), frm->btnImprimir.data(),
                       frm->btnDuplicar.data(), frm->btnSalir.data()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Cancel on a new record closes with mrCancel, asks nothing and does not call LoadData.
    frm->btnCancelar->Click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->ModalResult(), mrCancel);
    EXPECT_EQ(frm->Loads, 0) << "a new record is not reloaded";
    EXPECT_TRUE(Questions().isEmpty());
}

TEST_F(BaseFormTest, NewRecordIsSavedWithoutTheQuestionAndTheFormStaysOpen)
{
    frm->show();
    // A new record saves without the confirmation question.
    frm->btnGuardar->Click();
    EXPECT_EQ(frm->Saves, 1);
    EXPECT_TRUE(Questions().isEmpty());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->ModalResult(), mrNone) << "reset so the window stays open";
    // SavedAnyChanges remembers the save, so the later Salir reports mrOk to the caller.
    EXPECT_TRUE(frm->SavedAnyChanges());
    EXPECT_FALSE(frm->IsNewRecord()) << "the save gave the record its id";
    EXPECT_FALSE(SaveEnabled());
    EXPECT_TRUE(frm->btnSalir->isEnabled());

    frm->btnSalir->Click();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->ModalResult(), mrOk) << "the caller learns that data changed";
}

TEST_F(BaseFormTest, ExistingRecordAsksBeforeSavingAndOnlyYesSaves)
{
    ShowExisting();
    EXPECT_FALSE(SaveEnabled());
    frm->chkActivo->setChecked(true);
    EXPECT_TRUE(SaveEnabled());

    // Answering No to the save question skips the child save and keeps the change pending.
    ui->Expect(mrNo);
    frm->btnGuardar->Click();
    EXPECT_EQ(frm->Saves, 0);
    EXPECT_TRUE(SaveEnabled()) << "still pending";

    ui->Expect(mrYes);
    frm->btnGuardar->Click();
    EXPECT_EQ(frm->Saves, 1);
    // One question per click, so two in all.
    EXPECT_EQ(Questions(), (QStringList{SaveQuestion, SaveQuestion}));
    EXPECT_EQ(ui->Requests().last().Buttons, TButtons::YesNo);
    EXPECT_FALSE(SaveEnabled()) << "the snapshot was retaken";
    EXPECT_EQ(frm->ModalResult(), mrNone);
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(BaseFormTest, ChangeDetectionFollowsTheControlsRules)
{
    ShowExisting();
    Activate();
    EXPECT_FALSE(frm->HasUnsavedChanges());

    // A check box toggled and toggled back equals its snapshot.
    frm->chkActivo->setChecked(true);
    EXPECT_TRUE(frm->HasUnsavedChanges());
    frm->chkActivo->setChecked(false);
    EXPECT_FALSE(frm->HasUnsavedChanges());
    EXPECT_FALSE(SaveEnabled());

    // Combo box and date picker likewise compare with the snapshot.
    frm->cbbTipo->UserSelect(1);
    // UserSelect fires the change event that recomputes the toolbar.
    EXPECT_TRUE(SaveEnabled()) << "the change event moved the toolbar";
    frm->cbbTipo->UserSelect(0);
    EXPECT_FALSE(SaveEnabled());
    frm->dtpFecha->setDate(QDate(2026, 3, 15));
    EXPECT_TRUE(SaveEnabled());
    frm->dtpFecha->setDate(QDate(2026, 3, 14));
    EXPECT_FALSE(SaveEnabled());

    // The untracked control never enables Guardar, even when typed into.
    frm->edtFiltro->setFocus();
    QTest::keyClicks(frm->edtFiltro, QStringLiteral("abc"));
    // The upper-case rule applies to the untracked edit as well.
    EXPECT_EQ(frm->edtFiltro->text(), QStringLiteral("ABC")) << "the upper-case entry rule applies when shown";
    EXPECT_FALSE(frm->HasUnsavedChanges());
    EXPECT_FALSE(SaveEnabled());

    // An edit typed into and restored still counts: its modified flag stays set.
    frm->edtNombre->setFocus();
    QTest::keyClicks(frm->edtNombre, QStringLiteral("x"));
    EXPECT_TRUE(SaveEnabled());
    QTest::keyClick(frm->edtNombre, Qt::Key_Backspace);
    EXPECT_EQ(frm->edtNombre->text(), QString());
    // An edit is compared by its modified flag and not by its text, so restoring the text leaves
    // it changed.
    EXPECT_TRUE(frm->HasUnsavedChanges());
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(BaseFormTest, MemoTypingCountsAndEnterInAMemoBreaksTheLine)
{
    ShowExisting();
    Activate();
    frm->memNotas->setFocus();
    QTest::keyClicks(frm->memNotas, QStringLiteral("uno"));
    // In a memo Return inserts a line break, unlike in an edit where it moves the focus.
    QTest::keyClick(frm->memNotas, Qt::Key_Return);
    QTest::keyClicks(frm->memNotas, QStringLiteral("dos"));
    EXPECT_EQ(frm->memNotas->toPlainText(), QStringLiteral("uno\ndos"));
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(BaseFormTest, EnterInAnEditMovesToTheNextControl)
{
    ShowExisting();
    Activate();
    frm->edtNombre->setFocus();
    // The expected target is the first widget after edtNombre in the focus chain that takes Tab
    // focus.
    QWidget* next = frm->edtNombre->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    QTest::keyClick(frm->edtNombre, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(frm->edtNombre));
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(BaseFormTest, TheToolbarFollowsEveryPathWithoutPolling)
{
    // Show.
    ShowExisting();
    EXPECT_FALSE(SaveEnabled());
    // Dataset state: an edited line enables Guardar, cancelling it disables it again.
    frm->mtLineas.Edit();
    // Edit state with no field changed does not count as a change.
    EXPECT_FALSE(SaveEnabled()) << "edit state without a change is not a change";
    frm->mtLineas.FieldByName(QStringLiteral("cantidad")).SetAsFloat(13.0);
    EXPECT_TRUE(SaveEnabled());
    frm->mtLineas.Cancel();
    EXPECT_FALSE(SaveEnabled());
    frm->mtLineas.Append();
    // Insert state counts as a change even with no values entered.
    EXPECT_TRUE(SaveEnabled()) << "insert state";
    frm->mtLineas.Post();
    // After Post the dataset is back in browse state and the line no longer counts as pending.
    EXPECT_FALSE(SaveEnabled());
    // Change event, then save.
    frm->edtNombre->setText(QStringLiteral("Nuevo"));
    // setText from code does not set the modified flag, so the test sets it and fires the change
    // event by hand, as typing would.
    frm->edtNombre->setModified(true);
    frm->EditorControlChange();
    EXPECT_TRUE(SaveEnabled());
    ui->Expect(mrYes);
    frm->btnGuardar->Click();
    EXPECT_FALSE(SaveEnabled());
    // Navigation retakes the snapshot.
    frm->chkActivo->setChecked(true);
    EXPECT_TRUE(SaveEnabled());
    frm->btnSiguiente->Click();
    // Moving to the next record retakes the snapshot, so the check box change is no longer
    // pending.
    EXPECT_FALSE(SaveEnabled());
    // Cancel reloads and marks saved.
    frm->chkActivo->setChecked(false);
    EXPECT_TRUE(SaveEnabled());
    frm->btnCancelar->Click();
    // Cancel reloads the record and marks it saved, which clears the pending state.
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(BaseFormTest, CancelOnAnExistingRecordReloadsItThroughLoadData)
{
    ShowExisting();
    frm->mtLineas.Edit();
    frm->mtLineas.FieldByName(QStringLiteral("descripcion")).SetAsString(QStringLiteral("Sal"));
    frm->chkActivo->setChecked(true);
    // One Cancel discards both the dataset edit and the control change.
    frm->btnCancelar->Click();
    EXPECT_EQ(frm->Loads, 1);
    EXPECT_EQ(frm->mtLineas.State(), TDataSetState::Browse) << "the pending line edit was cancelled";
    EXPECT_EQ(frm->mtLineas.FieldByName(QStringLiteral("descripcion")).AsString(), QStringLiteral("Harina"));
    EXPECT_EQ(frm->edtNombre->text(), QStringLiteral("CARGADO")) << "upper-case entry, as for any text";
    EXPECT_FALSE(frm->HasUnsavedChanges());
    // Cancel counts as a save for SavedAnyChanges.
    EXPECT_TRUE(frm->SavedAnyChanges());
    EXPECT_TRUE(frm->isVisible());
}

// One close scenario: the answer to the close question, whether the child save succeeds, whether
// an earlier confirmed save happened, and the expected outcome.
struct CloseCase {
    const char* Name;
    int Answer;
    bool SaveSucceeds;
    bool SavedBefore;
    bool ExpectClosed;
    int ExpectResult;
    int ExpectSaves;
};

TEST_F(BaseFormTest, CloseQuestionYesNoAndCancel)
{
    // Yes with a working save closes with mrOk; Yes with a failing save stays open; No closes,
    // with mrOk only after an earlier save; Cancel stays open. ExpectSaves includes the earlier
    // save.
    const CloseCase cases[] = {
        {"Yes, save succeeds", mrYes, true, false, true, mrOk, 1},
        {"Yes, save fails", mrYes, false, false, false, mrNone, 1},
        {"No", mrNo, true, false, true, mrNone, 0},
        {"No after an earlier save", mrNo, true, true, true, mrOk, 1},
        {"Cancel", mrCancel, true, false, false, mrNone, 0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh form for each case, so no saved flag or snapshot carries over.
        frm = std::make_unique<TfrmEditorPrueba>();
        // The previous case's requests are dropped, so Questions().last() and Requests().last()
        // refer to this case.
        ui->Clear();
        ShowExisting();
        frm->SaveSucceeds = c.SaveSucceeds;
        if (c.SavedBefore) {
            frm->chkActivo->setChecked(true);
            ui->Expect(mrYes);
            frm->btnGuardar->Click();
        }
        frm->edtNombre->setText(QStringLiteral("Pendiente"));
        frm->edtNombre->setModified(true);
        ui->Expect(c.Answer);
        frm->btnSalir->setEnabled(true);
        const bool closed = frm->Close();
        EXPECT_EQ(closed, c.ExpectClosed);
        EXPECT_EQ(frm->isVisible(), !c.ExpectClosed);
        EXPECT_EQ(frm->ModalResult(), c.ExpectResult);
        EXPECT_EQ(frm->Saves, c.ExpectSaves);
        EXPECT_EQ(Questions().last(), CloseQuestion);
        EXPECT_EQ(ui->Requests().last().Buttons, TButtons::YesNoCancel);
        // The auto-save flag is clear afterwards in every case, the failed save included.
        EXPECT_FALSE(frm->IsAutoSaving());
        EXPECT_TRUE(ui->Unexpected().isEmpty());
    }
}

TEST_F(BaseFormTest, ASaveThatRaisesKeepsTheWindowOpenAndClearsTheAutoSaveFlag)
{
    ShowExisting();
    frm->SaveRaises = true;
    frm->edtNombre->setText(QStringLiteral("Duplicado"));
    frm->edtNombre->setModified(true);

    ui->Expect(mrYes);
    // CloseQuery lets the save's exception escape, and must still clear the auto-save flag on the
    // way out.
    EXPECT_THROW(frm->CloseQuery(), EDatabaseError);
    EXPECT_FALSE(frm->IsAutoSaving());

    // The window's close shows the error and stays open.
    ui->Expect(mrYes);
    // Close catches the same exception, shows it as an error and refuses to close.
    EXPECT_FALSE(frm->Close());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_FALSE(frm->IsAutoSaving());
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Error);
    EXPECT_TRUE(frm->HasUnsavedChanges()) << "no MarkAsSaved after a failed save";

    // A person's click on Guardar: the error is shown, changes stay.
    ui->Expect(mrYes);
    // click() is the plain Qt click a person makes; on that path the error is shown, not thrown.
    frm->btnGuardar->click();
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Error);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(BaseFormTest, EscapeGoesThroughTheCloseQuestion)
{
    ShowExisting();
    Activate();
    frm->edtNombre->setFocus();
    QTest::keyClicks(frm->edtNombre, QStringLiteral("z"));
    ui->Expect(mrCancel);
    // Escape goes through the close question; Cancel keeps the window open.
    QTest::keyClick(frm->edtNombre, Qt::Key_Escape);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(Questions(), QStringList{CloseQuestion});
}

TEST_F(BaseFormTest, UnassignedOptionalButtonsAreHiddenWhenShown)
{
    // A descendant keeps a button by showing it and giving it a handler.
    for (TButton* b : {frm->btnIA.data(), frm->btnRect.data(), frm->btnExcel.data(), frm->btnBuscar.data()}) b->show();
    frm->btnIA->SetOnClick([](QObject*) {});
    frm->show();
    EXPECT_TRUE(frm->btnIA->isVisible());
    // The buttons that were shown without a handler are hidden when the form shows.
    for (TButton* b : {frm->btnRect.data(), frm->btnExcel.data(), frm->btnBuscar.data()}) EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(frm->btnGuardar->OnClickName, QStringLiteral("SaveButtonClick"));
    // The child's own Guardar handler is kept apart as ChildSaveClick.
    EXPECT_TRUE(static_cast<bool>(frm->ChildSaveClick()));
}

TEST_F(BaseFormTest, AMissingControlIsNoError)
{
    // Showing, tracking changes and closing must all still work after these children are
    // destroyed.
    delete frm->btnGuardar.data();
    delete frm->btnEliminar.data();
    delete frm->dbgItems.data();
    ShowExisting();
    frm->chkActivo->setChecked(true);
    EXPECT_TRUE(frm->btnCancelar->isEnabled());
    ui->Expect(mrNo);
    EXPECT_TRUE(frm->Close());
}

// ---- grid keys ------------------------------------------------------------------------------

class GridKeysTest : public BaseFormTest {
protected:
    // Types as a person does: each key goes to whatever has the focus (the grid, then its
    // cell editor once the first key opened it).
    static void Type(const QString& text)
    {
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void SetUp() override
    {
        BaseFormTest::SetUp();
        ShowExisting();
        Activate();
        grid = frm->dbgItems;
        grid->setFocus();
        // The current cell starts on row 0, column 0 (descripcion).
        grid->setCurrentIndex(grid->model()->index(0, 0));
    }
    uBaseForm::TDBGrid* grid = nullptr;
};

TEST_F(GridKeysTest, EnterMovesAlongTheRowAndOnTheLastColumnPostsAndReturns)
{
    // Return without typing moves along the row from column 0 to column 1.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    // The first key opens the cell editor on cantidad and the rest go to that editor.
    Type(QStringLiteral("7.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(frm->mtLineas.State(), TDataSetState::Edit);
    EXPECT_TRUE(SaveEnabled()) << "the line edit is a pending change";
    // Return on the last column posts the line and goes back to column 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(frm->mtLineas.State(), TDataSetState::Browse) << "posted";
    EXPECT_DOUBLE_EQ(frm->mtLineas.FieldByName(QStringLiteral("cantidad")).AsFloat(), 7.5);
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(GridKeysTest, TheDecimalKeyFollowsTheLocaleInNumericCellsOnly)
{
    // The test expects a default locale whose decimal point is a comma; below, the default is set
    // back to Spanish (Spain) after the C-locale check.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // Numeric cell: "." is typed as ",".
    grid->SetSelectedIndex(1);
    Type(QStringLiteral("2.5"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("2,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(frm->mtLineas.FieldByName(QStringLiteral("cantidad")).AsFloat(), 2.5);

    // Text cell: "." stays.
    grid->SetSelectedIndex(0);
    Type(QStringLiteral("a.b"));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a.b"));

    // The form's rule in the other locale: "," becomes ".".
    QLocale::setDefault(QLocale::c());
    QChar key = QLatin1Char(',');
    grid->SetSelectedIndex(1);
    grid->setFocus();
    // KeyPress rewrites the key in place: with a dot as the decimal point, ',' becomes '.'.
    frm->KeyPress(key);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(key, QLatin1Char('.'));
}

// ---- sorting, painting, widening ------------------------------------------------------------------

TEST_F(BaseFormTest, TitleClicksAlternateAscendingAndDescending)
{
    frm->show();
    auto* header = frm->dbgItems->horizontalHeader();
    const auto order = [&] { return frm->mtLineas.IndexFieldNames(); };
    // The first click on a column sorts it ascending.
    emit header->sectionClicked(0);
    EXPECT_EQ(order(), QStringLiteral("descripcion:A"));
    EXPECT_EQ(frm->mtLineas.FieldByName(QStringLiteral("descripcion")).AsString(), QStringLiteral("Harina"));
    // A second click on the same column flips to descending, and a third flips back.
    emit header->sectionClicked(0);
    EXPECT_EQ(order(), QStringLiteral("descripcion:D"));
    emit header->sectionClicked(0);
    EXPECT_EQ(order(), QStringLiteral("descripcion:A"));
    // A different column starts ascending.
    emit header->sectionClicked(1);
    EXPECT_EQ(order(), QStringLiteral("cantidad:A"));
    frm->mtLineas.First();
    // Ascending by cantidad, the first record is the smallest amount, 3.0 (Azúcar).
    EXPECT_EQ(frm->mtLineas.FieldByName(QStringLiteral("descripcion")).AsString(), QStringLiteral("Azúcar"));

    // The grid's own memory, when it has no title handler.
    frm->dbgItems->OnTitleClick = nullptr;
    emit header->sectionClicked(2);
    EXPECT_EQ(order(), QStringLiteral("activo:A"));
    emit header->sectionClicked(2);
    EXPECT_EQ(order(), QStringLiteral("activo:D"));
    // A new column starts ascending and becomes the remembered one.
    emit header->sectionClicked(0);
    EXPECT_EQ(order(), QStringLiteral("descripcion:A"));
    EXPECT_EQ(frm->dbgItems->FLastSortColumn, QStringLiteral("descripcion"));

    // An inactive dataset keeps its order.
    frm->dbgItems->OnTitleClick = [this](uBaseForm::TDBGrid& g, int c) { frm->GridTitleClick(g, c); };
    // With the dataset closed the click changes nothing.
    frm->mtLineas.Close();
    emit header->sectionClicked(1);
    EXPECT_EQ(order(), QStringLiteral("descripcion:A"));
}

TEST_F(BaseFormTest, RowsAreStripedAndFlagColumnsDrawnAsCheckBoxes)
{
    frm->resize(899, 720);
    frm->show();
    frm->pgcDetails->setCurrentIndex(0);
    frm->dbgItems->clearSelection();
    frm->dbgItems->setCurrentIndex(QModelIndex());
    const QImage shot = frm->grab().toImage();
    shot.save(QStringLiteral("/tmp/base_form_editor.png"));
    const QImage grid = frm->dbgItems->viewport()->grab().toImage();
    // Three pixels into each row, clear of the grid lines.
    const int y0 = frm->dbgItems->rowViewportPosition(0) + 3;
    const int y1 = frm->dbgItems->rowViewportPosition(1) + 3;
    const int x = frm->dbgItems->columnViewportPosition(0) + 150;
    // The stripe colour is on row 0 and row 1 is white.
    EXPECT_EQ(QColor(grid.pixel(x, y0)), QColor(235, 240, 245)) << "record 1 is odd: striped";
    EXPECT_EQ(QColor(grid.pixel(x, y1)), QColor(Qt::white));
    // The check box of row 2 ("t") differs from row 1's ("no") at its centre.
    const int cx = frm->dbgItems->columnViewportPosition(2) + frm->dbgItems->columnWidth(2) / 2;
    const int h = frm->dbgItems->rowHeight(0);
    EXPECT_NE(grid.copy(cx - 5, y0 - 3 + h / 2 - 5, 10, 10), grid.copy(cx - 5, y1 - 3 + h / 2 - 5, 10, 10));
}

TEST_F(BaseFormTest, WideningFollowsTheGridWithinTheWorkArea)
{
    frm->show();
    auto* grid = frm->dbgItems.data();
    const int workArea = frm->screen()->availableGeometry().width();
    grid->setColumnWidth(0, 1000);
    // The limit is 1060 when the work area is wider than that, otherwise the work area minus 50,
    // and the window keeps at least 800; with a 1024-wide work area the 1000-pixel column widens
    // the window to 974.
    EXPECT_EQ(frm->width(), std::min(workArea > 1060 ? 1060 : workArea - 50, std::max(800, frm->width())))
        << "widened to fit, within the work area";
    const int before = frm->width();
    grid->setColumnWidth(0, 30);
    grid->setColumnWidth(1, 30);
    grid->setColumnWidth(2, 30);
    // The three columns total 90, under the 150 the message names.
    EXPECT_EQ(frm->width(), before) << "columns summing under 150 leave the window alone";
}

// ---- identity, help, print, data-bound controls ------------------------------------------------------

class TfrmVariantIds : public TfrmBase {
    Q_OBJECT
    Q_PROPERTY(QVariant ClienteId MEMBER ClienteId)
    Q_PROPERTY(QString FCodigoId MEMBER FCodigoId)
    Q_PROPERTY(double FImporteId MEMBER FImporteId)
    Q_PROPERTY(qlonglong FGrandeId MEMBER FGrandeId)
public:
    // Identity members of four different types, to test how each is judged.
    QVariant ClienteId;
    QString FCodigoId;
    double FImporteId = 0;
    qlonglong FGrandeId = 0;
};

TEST_F(BaseFormTest, IdentityMembersDecideWhetherTheRecordIsNew)
{
    TfrmBase bare;
    EXPECT_TRUE(bare.IsNewRecord()) << "a form without identity members";
    TfrmVariantIds f;
    EXPECT_TRUE(f.IsNewRecord());
    struct Case {
        const char* Name;
        std::function<void(TfrmVariantIds&)> Set;
        bool New;
    };
    // An empty text, the text "0" and 0 keep the record new; 15, "A1", 0.5 and 5000000000, a value
    // beyond 32 bits, make it existing.
    const Case cases[] = {
        {"variant empty text", [](TfrmVariantIds& x) { x.ClienteId = QString(); }, true},
        {"variant text 0", [](TfrmVariantIds& x) { x.ClienteId = QStringLiteral("0"); }, true},
        {"variant 0", [](TfrmVariantIds& x) { x.ClienteId = 0; }, true},
        {"variant 15", [](TfrmVariantIds& x) { x.ClienteId = 15; }, false},
        {"string", [](TfrmVariantIds& x) { x.FCodigoId = QStringLiteral("A1"); }, false},
        {"float", [](TfrmVariantIds& x) { x.FImporteId = 0.5; }, false},
        {"int64", [](TfrmVariantIds& x) { x.FGrandeId = 5000000000LL; }, false},
    };
    for (const Case& c : cases) {
        TfrmVariantIds x;
        c.Set(x);
        EXPECT_EQ(x.IsNewRecord(), c.New) << c.Name;
    }
}

TEST_F(BaseFormTest, HelpComesFromTheNetworkFolderThenTheLocalFoldersThenTheNotice)
{
    TempDir dir;
    // The program folder is nested three levels deep, so the lookup has parent folders to climb.
    const QString exe = dir.Path(QStringLiteral("a/b/c/bin"));
    QDir().mkpath(exe);
    const QString cls = QStringLiteral("TfrmEditorPrueba");
    const auto help = [&] {
        QString text;
        frm->GetHelpText(text);
        return text;
    };
    // The form looks beside the program; point the lookup at the test folder.
    EXPECT_EQ(LookupHelpText(exe, cls, QStringLiteral("Editor")),
              QStringLiteral("Manual de ayuda para Editor.\r\nNo se encontró un archivo de ayuda específico para TfrmEditorPrueba.\r\n"
                             "Por favor, póngase en contacto con soporte técnico si requiere asistencia."));
    // a/help is three levels above bin and is the farthest candidate.
    dir.Write(QStringLiteral("a/help/TfrmEditorPrueba.txt"), "tres arriba");
    EXPECT_EQ(LookupHelpText(exe, cls, {}), QStringLiteral("tres arriba"));
    // A file one level above bin wins over the one three levels up.
    dir.Write(QStringLiteral("a/b/c/help/TfrmEditorPrueba.txt"), "uno arriba");
    EXPECT_EQ(LookupHelpText(exe, cls, {}), QStringLiteral("uno arriba"));
    // The help folder beside the program wins over its parents.
    dir.Write(QStringLiteral("a/b/c/bin/help/TfrmEditorPrueba.txt"), "ayuda local ñ");
    EXPECT_EQ(LookupHelpText(exe, cls, {}), QStringLiteral("ayuda local ñ"));
    dir.Write(QStringLiteral("red/TfrmEditorPrueba.txt"), "ayuda de red");
    // A NetworkPath in the [Help] section of db_config.ini beside the program wins over every
    // local folder.
    dir.Write(QStringLiteral("a/b/c/bin/db_config.ini"), ("[Help]\r\nNetworkPath=" + dir.Path(QStringLiteral("red"))).toUtf8());
    EXPECT_EQ(LookupHelpText(exe, cls, {}), QStringLiteral("ayuda de red"));
    dir.Write(QStringLiteral("a/b/c/bin/db_config.ini"), "[Help]\r\nNetworkPath=/no/existe\r\n");
    // A network folder that does not exist falls back to the local lookup.
    EXPECT_EQ(LookupHelpText(exe, cls, {}), QStringLiteral("ayuda local ñ"));
    // The local lookup for lists only tries help/ under the given folder and does not climb, so
    // a/help is not found and the notice is returned; its first 22 characters end with the
    // caption.
    EXPECT_EQ(LookupLocalHelpText(dir.Path(QStringLiteral("a/b")), cls, QStringLiteral("L")).left(22),
              QStringLiteral("Manual de ayuda para L")) << "lists look in help/ only";

    // The button shows the text in an information box.
    frm->setWindowTitle(QStringLiteral("Editor de prueba"));
    // The help button shows the same text GetHelpText returns, in an information box.
    frm->btnAyuda->Click();
    EXPECT_EQ(ui->Requests().last().MessageKind, TMessageKind::Information);
    EXPECT_EQ(ui->Requests().last().Text, help());
}

TEST_F(BaseFormTest, PrintButtonHandsTheGridToTheInstalledDialog)
{
    frm->setWindowTitle(QStringLiteral("Ordenes"));
    frm->btnImprimir->Click();   // nothing installed: nothing happens
    TPrintOptionsRequest seen;
    int calls = 0;
    // SetPrintOptionsOpener returns the opener it replaces, restored right after the click.
    auto previousOpener = SetPrintOptionsOpener([&](const TPrintOptionsRequest& r) {
        seen = r;
        ++calls;
    });
    frm->btnImprimir->Click();
    SetPrintOptionsOpener(previousOpener);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.Owner, frm.get());
    EXPECT_EQ(seen.Grid, frm->dbgItems.data());
    EXPECT_EQ(seen.ReportName, QStringLiteral("Ordenes"));
    // Besides owner, grid and caption, the request carries one document, company 1, no customer,
    // no document type and no email.
    EXPECT_EQ(seen.DocCount, 1);
    EXPECT_EQ(seen.EmpresaId, 1);
    EXPECT_EQ(seen.ClienteId, 0);
    EXPECT_TRUE(seen.TipoDoc.isEmpty());
    EXPECT_TRUE(seen.Email.isEmpty());
}

TEST_F(BaseFormTest, ADataBoundEditWritesItsTextIntoTheFieldWhenFocused)
{
    ShowExisting();
    Activate();
    auto* edt = Named<QLineEdit>(frm->pnlHeader, QStringLiteral("edtDescripcion"));
    edt->show();
    // The data binding is given through dynamic properties: a data source object and a field name.
    edt->setProperty("DataSource", QVariant::fromValue<QObject*>(frm->dsLineas));
    edt->setProperty("DataField", QStringLiteral("descripcion"));
    edt->setText(QStringLiteral("Levadura"));
    frm->DataControlChange(edt);
    // The field is only written while the edit has the focus.
    EXPECT_EQ(frm->mtLineas.State(), TDataSetState::Browse) << "not focused: nothing written";
    edt->setFocus();
    frm->DataControlChange(edt);
    // Writing the field puts the dataset into edit state, which in turn enables Guardar.
    EXPECT_EQ(frm->mtLineas.State(), TDataSetState::Edit);
    EXPECT_EQ(frm->mtLineas.FieldByName(QStringLiteral("descripcion")).AsString(), QStringLiteral("Levadura"));
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(BaseFormTest, RegistersWithTheScreenRegistryWhileItLives)
{
    const QWidget* form = frm.get();
    EXPECT_TRUE(TUIAutoScaler::IsRegistered(form));
    // Registered at construction with the form's initial width of 899 and unregistered when it is
    // destroyed.
    EXPECT_EQ(TUIAutoScaler::ScaleInfo(form).InitialWidth, 899);
    frm.reset();
    EXPECT_FALSE(TUIAutoScaler::IsRegistered(form));
    // A new form is made so TearDown has one to check and destroy.
    frm = std::make_unique<TfrmEditorPrueba>();
}

TEST_F(BaseFormTest, SurvivesShowMinimiseRestoreResizeAndClose)
{
    ShowExisting();
    frm->chkActivo->setChecked(true);
    frm->showMinimized();
    frm->showNormal();
    frm->resize(1000, 760);
    // Minimising, restoring and resizing do not retake the snapshot.
    EXPECT_TRUE(frm->HasUnsavedChanges()) << "restoring keeps the pending change";
    ui->Expect(mrNo);
    // Answering No to the close question closes without saving.
    EXPECT_TRUE(frm->Close());
    frm->show();
    // Showing the form again takes a fresh snapshot.
    EXPECT_FALSE(frm->HasUnsavedChanges()) << "a new showing starts from a new snapshot";
}

}  // namespace

#include "test_base_form.moc"
